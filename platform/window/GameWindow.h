#pragma once

#include <string>

#include <SDL.h>

#include "platform/math/Math.h"
#include "platform/window/WindowInputMap.h"

namespace host {
class World;
namespace render {
class FrameRenderer;
}
}  // namespace host

namespace host::window {

/// A desktop window that shows the game's pictures and turns the player's mouse and keys into
/// the game's pointer, key, text and axis input. The game's picture fills the window, scaled down
/// when the game's screen is larger than the display; a side panel (a state panel) may take a
/// strip on its right.
class GameWindow {
public:
    /// What an event asks of the caller beyond the game's input.
    enum class Request { None, Quit, ToggleSidePanel };

    GameWindow() = default;
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    /// Opens the window at the world's screen size; false with SDL's reason.
    /// `software`: show pictures without a GL context of SDL's own.
    bool open(World& world, const char* title, bool software, std::string& error);
    SDL_Window* sdlWindow() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }

    /// Gives the side panel a strip of `width` window pixels (at most half the window; 0 hides
    /// it) on the right; the window keeps its size, and the game's picture is fitted, whole and
    /// scaled, into the rest.
    void setSideWidth(const World& world, int width);
    int sideWidth() const { return sideWidth_; }

    /// Applies one event to the world. Keys and text go to the game unless `keyboardTaken` (the
    /// side panel is editing); F1 asks for the side panel, a close for the quit.
    Request handle(const SDL_Event& event, World& world, bool keyboardTaken);
    /// Sets the Horizontal and Vertical axes from the held keys when they changed since the last
    /// call, so an axis set otherwise (a script) holds until the player touches the keys.
    void updateAxes(World& world);

    /// Uploads the renderer's last picture and draws it into the game's part of the window.
    bool drawPicture(const render::FrameRenderer& picture, std::string& error);
    /// Shows what was drawn since drawPicture.
    void present();

private:
    void resized(World& world, int width, int height);
    void syncMap(const World& world);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    // Room left on the display for the window's frame and title bar.
    static constexpr int kDecorationWidth = 16;
    static constexpr int kDecorationHeight = 64;

    int sideWidth_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    // Window pixels per game pixel, fitted to the display when the window opened.
    float scale_ = 1.0f;
    int gameWidth_ = 0;
    int gameHeight_ = 0;
    bool pressed_ = false;
    Vec2 axes_{0.0f};
    WindowInputMap map_;
};

}  // namespace host::window
