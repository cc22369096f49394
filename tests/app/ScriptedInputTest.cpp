/*
 * Exercises the timed input script in two stages: parsing text into a list of actions, then
 * applying the due ones to a test world. The fixture owns the world, the parsed actions and the
 * error text. Each test parses a script into them, builds a ScriptedInput from the actions where
 * it needs one, and calls applyDue as game time moves on. Problems in the text surface at parse
 * time with a line number, while problems that depend on the scene, such as a missing object, go
 * to the diagnostic stream at apply time. Tests that involve GUI drawing must also run a frame
 * before checking the outcome.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "app/GameComponents.h"
#include "app/SceneActions.h"
#include "app/ScriptedInput.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/gui/KeyboardLayout.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/support/TestWorld.h"

namespace {

using Action = ScriptedInput::Action;
using Kind = Action::Kind;

class ScriptedInputTest : public ::testing::Test {
protected:
    // Component types and scenes must be registered before any parse, because the parser checks
    // class names, operations and scene names against them.
    ScriptedInputTest() {
        registerAllComponents(t.world.types());
        // A scene the "load" action may name.
        t.world.scenes().add("Menu", nlohmann::json{{"objects", nlohmann::json::array()}});
    }

    // Returns false and leaves "line N: reason" in error when the text is refused. On success the
    // new actions replace those of an earlier parse, which tests that parse several scripts in
    // turn rely on.
    bool parse(const std::string& text) {
        return ScriptedInput::parse(text, t.world.types(), t.world.scenes(), actions, error);
    }

    // Constructed anew for each test along with the fixture, so game time, preferences, globals
    // and objects do not carry over from one test to the next.
    testing_support::TestWorld t;
    std::vector<Action> actions;
    std::string error;
};

TEST_F(ScriptedInputTest, MalformedLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // Each line is wrong in one respect, and the reason must name that respect. The numeric rows
    // also cover range: 1e39 and 1e40 exceed the largest float, about 3.4e38, and 99999999999 does
    // not fit in 32 bits. Menu is the only scene the fixture registers, so the scene messages list
    // just that name.
    const Case cases[] = {
        {"click GDPRPanel/Age16", "expected \"at SECONDS ACTION\""},
        {"at", "expected \"at SECONDS ACTION\""},
        {"at 1.0", "expected \"at SECONDS ACTION\""},
        {"at soon click A", "'soon' is not a time in seconds"},
        {"at -1 click A", "'-1' is not a time in seconds"},
        {"at 1e40 click A", "'1e40' is not a time in seconds"},
        {"at 1 dance", "unknown action 'dance'"},
        {"at 1 click", "expected \"click PATH\""},
        {"at 1 click A B", "expected \"click PATH\""},
        {"at 1 tap 10", "expected \"tap X Y\""},
        {"at 1 tap x 10", "tap needs two numbers"},
        {"at 1 key Hyper", "unknown key 'Hyper'"},
        {"at 1 type", "expected \"type TEXT\""},
        {"at 1 keyboard-done now", "expected \"keyboard-done\""},
        {"at 1 axis Horizontal", "expected \"axis NAME VALUE\""},
        {"at 1 axis Horizontal 2", "an axis value is a number from -1 to 1"},
        {"at 1 call A NoSuchClass Go", "unknown class 'NoSuchClass'"},
        {"at 1 call A AcceptButton Go", "AcceptButton has no operation 'Go'"},
        {"at 1 call A AcceptButton CallAcceptButton 3",
         "AcceptButton.CallAcceptButton: the operation takes no argument"},
        {"at 1 call A SceneActions LoadScene", "SceneActions.LoadScene takes an argument"},
        {"at 1 call A SceneActions", "expected \"call PATH CLASS OPERATION [ARG]\""},
        {"at 1 global Health lots", "a global variable takes a number"},
        {"at 1 global Health 1e39", "a global variable takes a number"},
        {"at 1 tap 1e39 0", "tap needs two numbers"},
        {"at 1 pref LEVEL three", "a preference value is a 32-bit integer or a string in double quotes"},
        {"at 1 pref LEVEL 99999999999", "a preference value is a 32-bit integer or a string in double quotes"},
        {"at 1 pref CountryCode \"DE", "a double quote is not closed"},
        {"at 1 load Credits", "unknown scene 'Credits'; the scenes are Menu"},
        {"at 1 load ../etc/passwd", "unknown scene '../etc/passwd'; the scenes are Menu"},
    };
    for (const Case& c : cases) {
        // Two good lines and a comment first, so the number must count every line.
        const std::string script = "# comment\nat 0.5 key Tab\n\nat 1 key Return\n" + std::string(c.line) + "\n";
        // The bad line is the fifth: comment, action, blank, action, then the case. Its time of 1
        // equals that of the line before, so the order check cannot hide the reason under test.
        EXPECT_FALSE(parse(script)) << c.line;
        EXPECT_EQ(error, "line 5: " + std::string(c.reason)) << c.line;
        // Refusal is all or nothing: the two good lines before the bad one must not be left in the
        // list.
        EXPECT_TRUE(actions.empty());
    }
}

TEST_F(ScriptedInputTest, LinesOutOfTimeOrderAreRefused) {
    // 1.5 after 2 goes back in time, so the second line is the one named. Only a decrease is
    // refused; equal times pass.
    EXPECT_FALSE(parse("at 2 key Tab\nat 1.5 key Tab\n"));
    EXPECT_EQ(error, "line 2: the lines are not in time order");
    EXPECT_TRUE(parse("at 1 key Tab\nat 1 key Return\n")) << "equal times keep their order";
}

// One script covers the action kinds, quoting and comments. Text after type keeps its inner double
// blank, while the blank and comment that follow it are dropped; inside quotes a # is plain text
// and \" stands for a quote.
TEST_F(ScriptedInputTest, EveryActionParsesWithItsArguments) {
    ASSERT_TRUE(
        parse("at 0 click \"Main Camera/Play Button\"  # a name with blanks\n"
              "at 0.25 tap 10 20.5\n"
              "at 0.5 key a\n"
              "at 0.5 type hello  world # typed\n"
              "at 0.5 type \"# not a comment\"\n"
              "at 1 keyboard-done\n"
              "at 1 axis Vertical -0.5\n"
              "at 1 call Det CountryDetection Locate UK\n"
              "at 2 global Global_Year 2001\n"
              "at 2 global Health 37.5\n"
              "at 2 pref LEVEL 3\n"
              "at 2 pref CountryCode \"D\\\"E\"\n"
              "at 3e0 load Menu\n"))
        << error;
    ASSERT_EQ(actions.size(), 13u);
    EXPECT_EQ(actions[0].kind, Kind::Click);
    EXPECT_EQ(actions[0].path, "Main Camera/Play Button");
    EXPECT_EQ(actions[1].point, host::Vec2(10.0f, 20.5f));
    EXPECT_EQ(actions[1].at, 0.25);
    EXPECT_EQ(actions[2].key, host::KeyCode::A);
    // Both blanks between the words survive, but " # typed" is gone.
    EXPECT_EQ(actions[3].name, "hello  world");
    EXPECT_EQ(actions[4].name, "# not a comment");
    EXPECT_EQ(actions[5].kind, Kind::KeyboardDone);
    EXPECT_EQ(actions[6].axis, -0.5f);
    EXPECT_EQ(actions[7].operation, "Locate");
    EXPECT_EQ(std::get<std::string>(actions[7].value), "UK");
    // std::get throws if the variant holds another alternative, so these lines check the stored
    // type as well as the value: 2001 is kept as an integer, 37.5 as a float.
    EXPECT_EQ(std::get<std::int32_t>(actions[8].value), 2001);
    EXPECT_EQ(std::get<float>(actions[9].value), 37.5f);
    EXPECT_EQ(std::get<std::int32_t>(actions[10].value), 3);
    EXPECT_EQ(std::get<std::string>(actions[11].value), "D\"E");
    EXPECT_EQ(actions[12].at, 3.0);
    EXPECT_EQ(actions[12].line, 13);
}

// Steps game time to 0, 0.5 and 1 and calls applyDue at each stop. Only the actions whose time has
// come may take effect, and an action already applied must not run again: the button's count ends
// at 1.
TEST_F(ScriptedInputTest, ActionsApplyWhenTheirGameTimeHasCome) {
    host::GameObject& panel = t.world.createObject("Panel");
    host::GameObject& box = t.world.createObject("Box", &panel);
    auto& toggle = box.addComponent<host::Toggle>();
    host::GameObject& ok = t.world.createObject("Ok", &panel);
    int clicks = 0;
    ok.addComponent<host::Button>().onClick().addListener([&] { ++clicks; });
    ASSERT_TRUE(
        parse("at 0 pref LEVEL 4\n"
              "at 0.5 click Panel/Box\n"
              "at 1 click Panel/Ok\n"
              "at 1 click Panel/Nowhere\n"
              "at 1 global Health 50\n"
              "at 1 axis Horizontal 1\n"))
        << error;
    ScriptedInput input(actions);
    std::ostringstream diag;

    // At time 0 only the preference is due, so the toggle must still be off.
    input.applyDue(t.world, diag);
    EXPECT_EQ(t.world.prefs().getInt("LEVEL"), 4);
    EXPECT_FALSE(toggle.isOn());
    t.runFor(0.5f);
    input.applyDue(t.world, diag);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(clicks, 0);
    t.runFor(0.5f);
    input.applyDue(t.world, diag);
    EXPECT_EQ(clicks, 1);
    // The missing object is reported with its script line, and the actions after it still run, as
    // the global and axis checks below show.
    EXPECT_EQ(diag.str(), "input line 4: no object at 'Panel/Nowhere'\n");
    EXPECT_EQ(t.world.globals().getFloat("Health"), 50.0f) << "an integer value reads as a float too";
    EXPECT_EQ(t.world.globals().getInt("Health"), 50);
    EXPECT_EQ(t.world.input().getAxis("Horizontal"), 1.0f);
    EXPECT_TRUE(input.finished());
}

// The third argument of createObject makes Hidden inactive. Both clicks are due at once, and the
// first failure must not keep the second from being reported.
TEST_F(ScriptedInputTest, ClicksOnInactiveObjectsAndPlainObjectsAreReported) {
    host::GameObject& hidden = t.world.createObject("Hidden", nullptr, false);
    auto& toggle = hidden.addComponent<host::Toggle>();
    t.world.createObject("Plain");
    ASSERT_TRUE(parse("at 0 click Hidden\nat 0 click Plain\n")) << error;
    ScriptedInput input(actions);
    std::ostringstream diag;
    input.applyDue(t.world, diag);
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(diag.str(),
              "input line 1: 'Hidden' is inactive\ninput line 2: 'Plain' has no button, toggle or input field\n");
}

TEST_F(ScriptedInputTest, PathsInReportsStayOnTheirLine) {
    // The path holds a raw carriage return and an escape byte. Printed as they are, a terminal
    // could move back and erase the line, making the report read as a different one, so the report
    // must show them as the visible text \r and \x1b.
    ASSERT_TRUE(parse("at 0 click \"Lid\rinput line 9: forged\x1b[2K\"\n")) << error;
    ScriptedInput input(actions);
    std::ostringstream diag;
    input.applyDue(t.world, diag);
    EXPECT_EQ(diag.str(), "input line 1: no object at 'Lid\\rinput line 9: forged\\x1b[2K'\n");
}

TEST_F(ScriptedInputTest, TypingGoesToTheOpenKeyboardElseTheFocusedField) {
    host::GameObject& o = t.world.createObject("Field");
    auto& field = o.addComponent<host::InputField>();
    ASSERT_TRUE(parse("at 0 click Field\nat 0 type DE\nat 0 keyboard-done\n")) << error;
    ScriptedInput input(actions);
    std::ostringstream diag;
    // All three actions run in this one call: the click opens a keyboard for the field, the text
    // reaches the field through it, and Done is pressed. The field gives up its focus only during
    // the next frame, hence the frame before that check.
    input.applyDue(t.world, diag);
    EXPECT_EQ(field.text(), "DE") << "typed on the keyboard the field opened";
    EXPECT_EQ(diag.str(), "");
    t.frames(1);
    EXPECT_FALSE(field.isFocused()) << "Done ends the typing";
    EXPECT_EQ(field.text(), "DE");

    // This keyboard is opened directly, not by the field, so FR must land in it and leave the
    // field's DE alone.
    auto keyboard = host::TouchScreenKeyboard::open(t.world.gui(), "");
    ASSERT_TRUE(parse("at 0 type FR\nat 0 keyboard-done\n")) << error;
    ScriptedInput second(actions);
    second.applyDue(t.world, diag);
    EXPECT_EQ(keyboard->text(), "FR");
    EXPECT_TRUE(keyboard->done());
    EXPECT_EQ(field.text(), "DE");
}

TEST_F(ScriptedInputTest, EditingKeysEditAtTheCaretOfTheFieldAndOfTheKeyboard) {
    struct Case {
        const char* script;  // after the field or keyboard has the typing
        const char* text;
        int caret;  // in code points
    };
    // In the second row, two Lefts put the caret between 19 and 90, and Backspace removes the 9
    // before it, giving 190 with the caret at 1. The fifth row uses characters of two and three
    // UTF-8 bytes, so each key must move or delete a whole character. The last row presses keys at
    // both ends of the text, where they must change nothing.
    const Case cases[] = {
        {"at 0 type 13\nat 0 key Backspace\nat 0 key Backspace\nat 0 type 5\n", "5", 1},
        {"at 0 type 1990\nat 0 key Left\nat 0 key Left\nat 0 key Backspace\n", "190", 1},
        {"at 0 type 1990\nat 0 key Home\nat 0 key Delete\n", "990", 0},
        {"at 0 type 1990\nat 0 key Home\nat 0 key Right\nat 0 type x\nat 0 key End\nat 0 type y\n", "1x990y", 6},
        {"at 0 type \"\u00e9\u20ac\"\nat 0 key Left\nat 0 key Backspace\n", "\u20ac", 0},
        {"at 0 type ab\nat 0 key Right\nat 0 key Delete\nat 0 key Home\nat 0 key Left\nat 0 key Backspace\n", "ab", 0},
    };
    host::GameObject& o = t.world.createObject("Field");
    auto& field = o.addComponent<host::InputField>();
    // Runs the same table against both editors, which must behave alike.
    for (const bool onKeyboard : {false, true}) {
        for (const Case& c : cases) {
            field.setText("");
            std::shared_ptr<host::TouchScreenKeyboard> keyboard;
            if (onKeyboard) {
                keyboard = host::TouchScreenKeyboard::open(t.world.gui(), "");
            } else {
                field.activateInputField();
            }
            ASSERT_TRUE(parse(c.script)) << error;
            ScriptedInput input(actions);
            std::ostringstream diag;
            input.applyDue(t.world, diag);
            EXPECT_EQ(diag.str(), "");
            const std::string& text = onKeyboard ? keyboard->text() : field.text();
            const std::size_t caret = onKeyboard ? keyboard->caret() : field.caret();
            EXPECT_EQ(text, c.text) << (onKeyboard ? "keyboard: " : "field: ") << c.script;
            // caret() is a byte offset, so the text before it is measured in code points to
            // compare with the table. After é€ and Left it would be 2 bytes but 1 code point.
            EXPECT_EQ(host::utf8::length(std::string_view(text).substr(0, caret)), static_cast<std::size_t>(c.caret))
                << (onKeyboard ? "keyboard: " : "field: ") << c.script;
            if (onKeyboard) {
                // Put away before the next case, which opens its own keyboard.
                keyboard->close();
                EXPECT_EQ(field.text(), "") << "the keyboard had the typing";
            }
        }
    }
}

/// Counts the clicks of a GUI button that fills the screen, under the on-screen keyboard.
class GuiButtonPanel : public host::Component {
public:
    int clicks = 0;
    void onGui() override {
        // The button reports a click while it is drawn, so the count changes only when a frame
        // runs after the tap.
        if (world().gui().button(host::Rect{0, 0, 1280, 720})) ++clicks;
    }
};

TEST_F(ScriptedInputTest, TapsOnTheKeyboardsKeysTypeAndItsDoneKeyFinishes) {
    auto& panel = t.world.createObject("Panel").addComponent<GuiButtonPanel>();
    auto keyboard = host::TouchScreenKeyboard::open(t.world.gui(), "");
    // Must be built for the same screen size as the world's GUI, or the computed points would miss
    // the keys.
    const host::KeyboardLayout layout(1280, 720);
    // Finds a key's rectangle by its label, or Backspace by its action. An unknown name records a
    // failure and yields an empty rectangle, since a lambda that returns a value cannot use a
    // fatal assertion.
    auto at = [&](std::string_view key) {
        for (const host::KeyboardKey& k : layout.keys()) {
            const bool named =
                k.label == key || (key == "Backspace" && k.action == host::KeyboardKey::Action::Backspace);
            if (named) return k.rect;
        }
        ADD_FAILURE() << "no key " << key;
        return host::Rect{};
    };
    std::string script;
    // The text grows to "NO O", and the two Backspaces then remove the O and the blank, leaving
    // "NO".
    for (const char* key : {"N", "O", "space", "O", "Backspace", "Backspace"}) {
        const host::Rect r = at(key);
        script += "at 0 tap " + std::to_string(static_cast<int>(r.x + r.width / 2)) + " " +
                  std::to_string(static_cast<int>(r.y + r.height / 2)) + "\n";
    }
    ASSERT_TRUE(parse(script)) << error;
    ScriptedInput typing(actions);
    std::ostringstream diag;
    typing.applyDue(t.world, diag);
    EXPECT_EQ(keyboard->text(), "NO");

    // A press that slides off its key types nothing; a press between keys nothing either.
    const host::Rect q = at("Q"), w = at("W");
    // The press starts on Q and is released on W, and neither letter may be typed. The tap after
    // it lands one pixel inside the panel's corner.
    host::pointerDown(t.world, {q.x + 2, q.y + 2});
    host::pointerUp(t.world, {w.x + 2, w.y + 2});
    host::pointerTap(t.world, {layout.panel().x + 1, layout.panel().y + 1});
    EXPECT_EQ(keyboard->text(), "NO");
    t.frames(1);
    EXPECT_EQ(panel.clicks, 0) << "the keyboard's panel takes the taps on it";

    const host::Rect done = at("Done");
    host::pointerTap(t.world, {done.x + done.width / 2, done.y + done.height / 2});
    EXPECT_TRUE(keyboard->done());
    // The same point again: the first tap was taken by the Done key, and this one reaches the
    // full-screen button, so the count is exactly 1.
    host::pointerTap(t.world, {done.x + done.width / 2, done.y + done.height / 2});
    t.frames(1);
    EXPECT_EQ(panel.clicks, 1) << "once the keyboard is put away, the game below takes the taps";
}

/// A GUI text field in the top-left corner.
class GuiFieldPanel : public host::Component {
public:
    std::string text;
    // The text field returns the edited text on each call, so the result has to be stored and
    // passed back in the next frame for typing to accumulate.
    void onGui() override { text = world().gui().textField(host::Rect{0, 0, 100, 20}, text); }
};

// Focus moves from nothing to the input field, to the GUI field and back. "lost" is reported, "a"
// goes to the input field, the tap at 10,10 falls inside the GUI field's 100 by 20 area so "b"
// goes there, and "c" is appended to "a".
TEST_F(ScriptedInputTest, TypingGoesToWhatTookItLastAndIsReportedWhenNothingDid) {
    auto& field = t.world.createObject("Field").addComponent<host::InputField>();
    auto& panel = t.world.createObject("Panel").addComponent<GuiFieldPanel>();
    ASSERT_TRUE(
        parse("at 0 type lost\n"
              "at 1 click Field\nat 1 type a\n"
              "at 2 tap 10 10\nat 3 type b\n"
              "at 4 click Field\nat 4 type c\n"))
        << error;
    ScriptedInput input(actions);
    std::ostringstream diag;
    auto keyboard = host::TouchScreenKeyboard::open(t.world.gui(), "");
    keyboard->close();  // e.g. its owner finished with it
    // A frame runs after each applyDue so that the GUI field can see the tap before the text for
    // it arrives a second later. The time limit ends the loop if the script never finishes.
    while (!input.finished()) {
        input.applyDue(t.world, diag);
        t.frames(1);
        if (t.world.time().time() > 5.0f) break;
    }
    EXPECT_EQ(diag.str(),
              "input line 1: the typed text reaches nothing: no on-screen keyboard is open and no text field has the "
              "focus\n");
    EXPECT_EQ(field.text(), "ac");
    EXPECT_EQ(panel.text, "b");

    auto another = host::TouchScreenKeyboard::open(t.world.gui(), "");
    t.world.findByPath("Field")->getComponent<host::InputField>()->activateInputField();
    EXPECT_TRUE(another->closed()) << "an input field that activates takes the typing from the keyboard";
}

TEST_F(ScriptedInputTest, CallReachesTheNamedComponentOfTheObject) {
    t.world.createObject("Actions").addComponent<SceneActions>();
    // Both lines parse because the class and operation exist; whether the object exists is looked
    // up only when the action is applied. The argument BANDERA=1 carries both the preference's
    // name and its value.
    ASSERT_TRUE(
        parse("at 0 call Actions SceneActions SetPrefInt BANDERA=1\nat 0 call Missing SceneActions SetPrefInt A=1\n"))
        << error;
    ScriptedInput input(actions);
    std::ostringstream diag;
    input.applyDue(t.world, diag);
    EXPECT_EQ(t.world.prefs().getInt("BANDERA"), 1);
    EXPECT_EQ(diag.str(), "input line 2: no SceneActions at 'Missing'\n");
}

}  // namespace
