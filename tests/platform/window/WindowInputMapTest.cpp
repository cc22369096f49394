// The window's mouse and keys in the game's terms: pixel to screen point, key to key event,
// held keys to axes.

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>

#include <SDL_keyboard.h>

#include "platform/window/WindowInputMap.h"

namespace {

using host::KeyCode;
using host::Vec2;
using host::window::Viewport;
using host::window::WindowInputMap;

// One window position and the screen point it should give; an empty game means the position lies
// outside the picture.
struct PointCase {
    const char* what;
    Viewport viewport;
    int screenWidth, screenHeight;
    Vec2 window;
    std::optional<Vec2> game;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const PointCase& c, std::ostream* out) { *out << c.what; }

class WindowPoint : public ::testing::TestWithParam<PointCase> {};

// The viewport is the picture's place in the window, the screen the game's own size. A point loses
// the viewport's offset and is then scaled by screen over viewport: 110, 60 in a picture at 100,
// 50 of equal size gives 10, 10.
TEST_P(WindowPoint, MapsToTheGamesScreenPointOrNone) {
    const PointCase& c = GetParam();
    WindowInputMap map;
    map.setViewport(c.viewport);
    map.setScreen(c.screenWidth, c.screenHeight);
    const auto got = map.gamePoint(c.window.x, c.window.y);
    // This has to be an ASSERT: past it and the return below, both optionals hold a value and can
    // be dereferenced.
    ASSERT_EQ(got.has_value(), c.game.has_value());
    if (!c.game) return;
    EXPECT_FLOAT_EQ(got->x, c.game->x);
    EXPECT_FLOAT_EQ(got->y, c.game->y);
}

// The picture's range is half-open: with a width of 1280, x 1279 is inside and 1280 is not. A
// viewport of zero size must give no point.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPoint,
    ::testing::Values(
        // Both have their origin top-left with y down: no flip.
        PointCase{"OneToOneTopLeft", {0, 0, 1280, 720}, 1280, 720, {0, 0}, Vec2(0, 0)},
        PointCase{"OneToOneNearTheBottom", {0, 0, 1280, 720}, 1280, 720, {640, 700}, Vec2(640, 700)},
        PointCase{"LastPixelInside", {0, 0, 1280, 720}, 1280, 720, {1279, 719}, Vec2(1279, 719)},
        PointCase{"RightOfThePictureIsThePanel", {0, 0, 1280, 720}, 1280, 720, {1280, 10}, std::nullopt},
        PointCase{"BelowThePicture", {0, 0, 1280, 720}, 1280, 720, {10, 720}, std::nullopt},
        PointCase{"LeftOfAnOffsetPicture", {100, 50, 640, 360}, 640, 360, {99, 60}, std::nullopt},
        PointCase{"OffsetPicture", {100, 50, 640, 360}, 640, 360, {110, 60}, Vec2(10, 10)},
        // A picture shown at half its size: a window pixel is two screen points.
        PointCase{"ScaledPicture", {0, 0, 640, 360}, 1280, 720, {320, 90}, Vec2(640, 180)},
        PointCase{"NoPictureYet", {0, 0, 0, 0}, 1280, 720, {0, 0}, std::nullopt}),
    [](const auto& p) { return std::string(p.param.what); });

// Unlike gamePoint, clampedGamePoint returns a plain Vec2, so a position outside still gives a
// point. Each axis is clamped on its own: x 1500 becomes 1280 while y 300 stays.
TEST(WindowPoint, AReleaseOutsideThePictureLandsOnItsNearestEdge) {
    WindowInputMap map;
    map.setViewport({0, 0, 1280, 720});
    map.setScreen(1280, 720);
    // The far edge is the full width, 1280, one more than the last x that gamePoint accepts in the
    // same viewport.
    const Vec2 right = map.clampedGamePoint(1500, 300);
    EXPECT_FLOAT_EQ(right.x, 1280);
    EXPECT_FLOAT_EQ(right.y, 300);
    const Vec2 above = map.clampedGamePoint(-5, -20);
    EXPECT_FLOAT_EQ(above.x, 0);
    EXPECT_FLOAT_EQ(above.y, 0);
}

// An SDL key and the game key it should send; an empty key means that no event is sent.
struct KeyCase {
    SDL_Keycode sdl;
    std::optional<KeyCode> key;
};

// Both Return and the keypad's Enter give Return. The 'm' case expects a letter's key code to
// equal its lower-case character code.
TEST(WindowKey, SendsTheGamesKeyEventOrNone) {
    const KeyCase cases[] = {
        {SDLK_TAB, KeyCode::Tab},
        {SDLK_RETURN, KeyCode::Return},
        {SDLK_KP_ENTER, KeyCode::Return},
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_BACKSPACE, KeyCode::Backspace},
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_m, static_cast<KeyCode>('m')},
        {SDLK_0, KeyCode::Alpha0},
        {SDLK_9, KeyCode::Alpha9},
        {SDLK_UP, KeyCode::UpArrow},
        {SDLK_DOWN, KeyCode::DownArrow},
        {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_RIGHT, KeyCode::RightArrow},
        // The window's own key, and keys the game has no use for.
        {SDLK_F1, std::nullopt},
        {SDLK_LSHIFT, std::nullopt},
        {SDLK_KP_1, std::nullopt},
        {SDLK_MINUS, std::nullopt},
    };
    for (const KeyCase& c : cases) {
        const auto got = WindowInputMap::keyOf(c.sdl);
        // Two empty optionals compare equal, so the keys without an event pass here too; SDL's
        // name for the key tells which case failed.
        EXPECT_EQ(got, c.key) << SDL_GetKeyName(c.sdl);
    }
}

// The list only refers to its elements, which live as long as the array of cases it is initialised
// in; a copy must not outlive that array.
struct AxisCase {
    std::initializer_list<SDL_Scancode> held;
    Vec2 axes;
};

// Up is +1 on the vertical axis, although screen points count y downwards.
TEST(WindowAxes, ArrowsAndWasdDriveHorizontalAndVertical) {
    const AxisCase cases[] = {
        {{}, {0, 0}},
        {{SDL_SCANCODE_RIGHT}, {1, 0}},
        {{SDL_SCANCODE_A}, {-1, 0}},
        {{SDL_SCANCODE_W}, {0, 1}},
        {{SDL_SCANCODE_DOWN}, {0, -1}},
        {{SDL_SCANCODE_W, SDL_SCANCODE_D}, {1, 1}},
        // Opposite keys cancel; the same direction twice is still 1.
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_D}, {0, 0}},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_W}, {0, 1}},
        {{SDL_SCANCODE_Q, SDL_SCANCODE_E}, {0, 0}},
    };
    for (const AxisCase& c : cases) {
        // One byte for each scancode, nonzero while held, the same layout as SDL_GetKeyboardState
        // gives. It starts zeroed for each case, so no key carries over.
        std::array<Uint8, SDL_NUM_SCANCODES> held{};
        std::string names;
        for (SDL_Scancode s : c.held) {
            held[s] = 1;
            names += std::string(SDL_GetScancodeName(s)) + " ";
        }
        // Left with D sums to 0, and Up with W stays at 1 rather than 2, so each axis keeps within
        // -1 to 1.
        const Vec2 got = WindowInputMap::axesOf(held.data());
        EXPECT_EQ(got.x, c.axes.x) << names;
        EXPECT_EQ(got.y, c.axes.y) << names;
    }
}

}  // namespace
