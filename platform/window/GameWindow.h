#pragma once

#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/ui/KeyAxes.h"
#include "platform/window/WindowInputMap.h"

namespace host {
class World;
namespace render {
class FrameRenderer;
}
}  // namespace host

namespace host::window {

class SdlGlContext;

/// A desktop window that shows the game's pictures and turns the player's mouse and keys into
/// the game's pointer, key, text and axis input. It draws with OpenGL ES 3: a gl picture is
/// copied on the GPU, a cairo one uploaded as a texture. The game's picture fills the window,
/// scaled down when the game's screen is larger than the display; a side panel (a state panel)
/// may take a strip on its right.
class GameWindow {
public:
    /// What an event asks of the caller beyond the game's input.
    enum class Request { None, Quit, ToggleSidePanel };

    GameWindow() = default;
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    /// Opens the window and its GL context at the world's screen size; false with the reason.
    bool open(World& world, const char* title, std::string& error);
    SDL_Window* sdlWindow() const { return window_; }
    /// The window's GL context, for the gl renderer and the side panel; it must be let go of
    /// before the window closes.
    const std::shared_ptr<SdlGlContext>& glContext() const { return context_; }
    /// Closes the window; what drew with its context must have been closed first.
    void close();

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

    /// Draws the renderer's last picture into the game's part of the window: copied on the GPU
    /// when it is there, else uploaded.
    bool drawPicture(const render::FrameRenderer& picture, std::string& error);
    /// Shows what was drawn since drawPicture; false with the reason.
    bool present(std::string& error);

private:
    void resized(World& world, int width, int height);
    void syncMap(const World& world);

    bool upload(const render::FrameRenderer& picture, std::string& error);

    SDL_Window* window_ = nullptr;
    std::shared_ptr<SdlGlContext> context_;
    // A picture drawn on the CPU, as a texture read through a framebuffer for the copy.
    unsigned texture_ = 0;
    unsigned textureFramebuffer_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    bool bgraTextures_ = false;
    std::vector<unsigned char> swizzled_;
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
    KeyAxes axes_;
    WindowInputMap map_;
};

}  // namespace host::window
