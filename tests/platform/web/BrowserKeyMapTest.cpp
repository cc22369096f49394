/*
 * Checks the mapping from DOM key codes to the game's keys, and the movement axes worked out from
 * the keys held. The first test is a table of codes looked up without any state; the second drives
 * one map through a sequence of presses and releases, where each step builds on the last.
 */
#include "platform/web/BrowserKeyMap.h"

#include <gtest/gtest.h>

namespace host::web {
namespace {

TEST(BrowserKeyMap, KeysByTheirDomCodes) {
    struct Case {
        const char* code;
        std::optional<KeyCode> key;
    };
    // Both Enter keys give Return, and the KeyM row shows that a letter's key value is its
    // lower-case character.
    const Case cases[] = {
        {"KeyA", KeyCode::A},
        {"KeyZ", KeyCode::Z},
        {"KeyM", static_cast<KeyCode>('m')},
        {"Digit0", KeyCode::Alpha0},
        {"Digit9", KeyCode::Alpha9},
        {"Enter", KeyCode::Return},
        {"NumpadEnter", KeyCode::Return},
        {"Tab", KeyCode::Tab},
        {"Escape", KeyCode::Escape},
        {"Backspace", KeyCode::Backspace},
        {"Space", KeyCode::Space},
        {"ArrowLeft", KeyCode::LeftArrow},
        {"Home", KeyCode::Home},
        // Names that only look like keys the game knows.
        {"Keya", std::nullopt},
        {"KeyAB", std::nullopt},
        {"Key", std::nullopt},
        {"Digit", std::nullopt},
        {"DigitX", std::nullopt},
        {"Numpad1", std::nullopt},
        {"ShiftLeft", std::nullopt},
        {"F1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(BrowserKeyMap::keyOf(c.code), c.key) << c.code;
}

TEST(BrowserKeyMap, AxesFromArrowsAndLetters) {
    BrowserKeyMap map;
    EXPECT_EQ(map.axes(), Vec2(0.0f, 0.0f));
    EXPECT_TRUE(map.setHeld("KeyW", true));
    EXPECT_TRUE(map.setHeld("ArrowLeft", true));
    EXPECT_EQ(map.axes(), Vec2(-1.0f, 1.0f));
    // Both directions held cancel out; the arrow and its letter count as one key.
    EXPECT_TRUE(map.setHeld("KeyD", true));
    // Left gives -1 and D gives +1, so x is 0, while W keeps y at 1.
    EXPECT_EQ(map.axes(), Vec2(0.0f, 1.0f));
    EXPECT_TRUE(map.setHeld("ArrowUp", true));
    EXPECT_TRUE(map.setHeld("KeyW", false));
    // ArrowUp still holds the direction after W is released, and the two together never added up
    // to 2.
    EXPECT_EQ(map.axes(), Vec2(0.0f, 1.0f));
    EXPECT_FALSE(map.setHeld("KeyQ", true));
    map.releaseAll();
    EXPECT_EQ(map.axes(), Vec2(0.0f, 0.0f));
}

}  // namespace
}  // namespace host::web
