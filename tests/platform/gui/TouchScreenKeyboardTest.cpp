/*
 * Drives the on-screen keyboard from code, through opening, typing, finishing and closing. The
 * caller holds the keyboard that open() returns, while the Gui only refers to the current one, so
 * it vanishes from the Gui when its owner lets go. Finishing and closing are separate ends: a
 * finished keyboard reports done, one closed from outside does not, and neither takes further
 * typing.
 */
#include <gtest/gtest.h>

#include "platform/gui/Gui.h"
#include "platform/gui/TouchScreenKeyboard.h"

namespace {

using host::TouchScreenKeyboard;

TEST(TouchScreenKeyboardTest, OpenMakesItTheGuisKeyboardWithTheDefaultOptions) {
    host::Gui gui;
    EXPECT_EQ(gui.keyboard(), nullptr);
    auto first = TouchScreenKeyboard::open(gui, "");
    EXPECT_EQ(gui.keyboard(), first.get());
    EXPECT_EQ(first->options().type, host::TouchScreenKeyboardType::Default);
    EXPECT_FALSE(first->options().autocorrection);
    EXPECT_FALSE(first->options().multiline);
    EXPECT_FALSE(first->options().secure);

    auto second = TouchScreenKeyboard::open(gui, "fr");
    EXPECT_EQ(gui.keyboard(), second.get());
    EXPECT_EQ(second->text(), "fr");
    EXPECT_EQ(first->text(), "");  // the old one keeps its own text
}

TEST(TouchScreenKeyboardTest, NoneOnADeviceWithoutOne) {
    host::Gui gui;
    gui.setTouchScreenKeyboardSupported(false);
    EXPECT_EQ(TouchScreenKeyboard::open(gui, "x"), nullptr);
    EXPECT_EQ(gui.keyboard(), nullptr);
}

TEST(TouchScreenKeyboardTest, ScriptedTypingUntilDone) {
    host::Gui gui;
    auto kb = TouchScreenKeyboard::open(gui, "a\nb");
    EXPECT_EQ(kb->text(), "ab");  // single line
    // The line break is dropped on a single line, giving "abcd", and the backspace then removes
    // the d.
    kb->type("c\r\nd");
    kb->backspace();
    EXPECT_EQ(kb->text(), "abc");
    EXPECT_TRUE(kb->active());
    kb->finish();
    EXPECT_TRUE(kb->done());
    kb->type("zz");
    EXPECT_EQ(kb->text(), "abc");

    // The third option is multiline, which lets the line break typed below stay in the text.
    TouchScreenKeyboard multi("x",
                              TouchScreenKeyboard::Options{host::TouchScreenKeyboardType::Default, false, true, false});
    multi.type("\ny");
    EXPECT_EQ(multi.text(), "x\ny");
}

TEST(TouchScreenKeyboardTest, TypeRefusesMalformedUtf8AndDropsControlCharacters) {
    host::Gui gui;
    auto kb = TouchScreenKeyboard::open(gui, "");
    const struct {
        const char* text;
        bool taken;
    } cases[] = {
        {"\xC0\xAF", false},                                     // overlong "/"
        {"\xED\xA0\x80", false},                                 // surrogate
        {"d\xE2\x82", false},                                    // truncated
        {"\xFF", false},         {"e\t\x01\x7F\xC3\xA9", true},  // controls dropped, the rest kept
    };
    // The cases share one keyboard, so the text checked afterwards also proves that refused input
    // leaves nothing behind, not even the valid "d" before the truncated character.
    for (const auto& c : cases) EXPECT_EQ(kb->type(c.text), c.taken) << c.text;
    EXPECT_EQ(kb->text(), "e\xC3\xA9");
    // Removes a whole character, here the two bytes of é, so the text stays valid UTF-8.
    kb->backspace();
    EXPECT_EQ(kb->text(), "e");
}

TEST(TouchScreenKeyboardTest, AKeyboardIsGoneOnceClosedReplacedOrNoLongerHeld) {
    host::Gui gui;
    auto first = TouchScreenKeyboard::open(gui, "");
    auto second = TouchScreenKeyboard::open(gui, "");
    EXPECT_TRUE(first->closed()) << "opening another closes the old one";
    EXPECT_FALSE(first->type("x"));

    gui.closeKeyboard();
    EXPECT_TRUE(second->closed());
    // Closing is not the same as the user finishing, so callers must check done() before accepting
    // the text.
    EXPECT_FALSE(second->done());
    EXPECT_EQ(gui.keyboard(), nullptr);

    auto third = TouchScreenKeyboard::open(gui, "");
    EXPECT_EQ(gui.keyboard(), third.get());
    third.reset();  // its owner let go
    EXPECT_EQ(gui.keyboard(), nullptr);

    auto claimed = TouchScreenKeyboard::open(gui, "");
    // Claiming the typing returns a non-zero value and closes the keyboard that was open.
    EXPECT_GT(gui.claimTyping(), 0u);
    EXPECT_TRUE(claimed->closed()) << "typing claimed elsewhere";
}

}  // namespace
