/*
 * Maps window positions to the game's screen points, and SDL keys to the game's key codes and axis
 * values. Both point methods depend on the viewport and screen size set beforehand: gamePoint
 * rejects positions outside the picture and passes the rest to clampedGamePoint, which does the
 * scaling. The key methods are static and use none of that state.
 */
#include "platform/window/WindowInputMap.h"

#include <algorithm>

namespace host::window {

std::optional<Vec2> WindowInputMap::gamePoint(float windowX, float windowY) const {
    const float x = windowX - static_cast<float>(viewport_.x);
    const float y = windowY - static_cast<float>(viewport_.y);
    if (viewport_.width <= 0 || viewport_.height <= 0) return std::nullopt;
    // The far edges are exclusive: a picture at x 100, 800 wide, covers 100 up to but not
    // including 900.
    if (x < 0.0f || y < 0.0f || x >= static_cast<float>(viewport_.width) || y >= static_cast<float>(viewport_.height))
        return std::nullopt;
    return clampedGamePoint(windowX, windowY);
}

Vec2 WindowInputMap::clampedGamePoint(float windowX, float windowY) const {
    // Keeps the divisions below from dividing by zero while the viewport is still empty, as it is
    // initially.
    if (viewport_.width <= 0 || viewport_.height <= 0) return Vec2(0.0f);
    const float sx = static_cast<float>(screenWidth_) / static_cast<float>(viewport_.width);
    const float sy = static_cast<float>(screenHeight_) / static_cast<float>(viewport_.height);
    // The upper bound is inclusive, unlike in gamePoint. With that picture and a screen 1600 wide,
    // window x 500 gives 800, while 950 is held at 900 and gives 1600, the screen width itself.
    const float x = std::clamp(windowX - static_cast<float>(viewport_.x), 0.0f, static_cast<float>(viewport_.width));
    const float y = std::clamp(windowY - static_cast<float>(viewport_.y), 0.0f, static_cast<float>(viewport_.height));
    return {x * sx, y * sy};
}

std::optional<KeyCode> WindowInputMap::keyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        default: break;
    }
    // SDL's key codes of letters and digits are their lower-case ASCII, as the engine's are.
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) return static_cast<KeyCode>(key);
    return std::nullopt;
}

Vec2 WindowInputMap::axesOf(const Uint8* held) {
    const auto down = [held](SDL_Scancode a, SDL_Scancode b) { return held[a] != 0 || held[b] != 0; };
    // Opposite keys held together cancel to 0.
    const auto axis = [](bool negative, bool positive) { return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f); };
    return {axis(down(SDL_SCANCODE_LEFT, SDL_SCANCODE_A), down(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D)),
            axis(down(SDL_SCANCODE_DOWN, SDL_SCANCODE_S), down(SDL_SCANCODE_UP, SDL_SCANCODE_W))};
}

}  // namespace host::window
