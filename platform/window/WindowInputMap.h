#pragma once

#include <optional>

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include "platform/input/KeyCode.h"
#include "platform/math/Math.h"

namespace host::window {

/// Where the window shows the game's picture, in window pixels.
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// The window's mouse and keys in the game's terms. Window pixels and the game's screen points
/// both have their origin at the top-left with y down, so a point maps by offset and scale only.
class WindowInputMap {
public:
    void setViewport(Viewport viewport) { viewport_ = viewport; }
    void setScreen(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }
    const Viewport& viewport() const { return viewport_; }

    /// The game's screen point under a window pixel; none outside the game's picture.
    std::optional<Vec2> gamePoint(float windowX, float windowY) const;
    /// As gamePoint, but a point outside is moved to the nearest edge: a release outside the
    /// picture still ends the press that began inside.
    Vec2 clampedGamePoint(float windowX, float windowY) const;

    /// The key event a window key sends: Tab, Return, Escape, Backspace, Space, letters, digits
    /// and the arrows; none for the others.
    static std::optional<KeyCode> keyOf(SDL_Keycode key);
    /// The Horizontal (x) and Vertical (y) axes from the held keys: arrows and W A S D, each
    /// axis -1, 0 or 1; `held` is indexed by scan code, as SDL's keyboard state is.
    static Vec2 axesOf(const Uint8* held);

private:
    Viewport viewport_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

}  // namespace host::window
