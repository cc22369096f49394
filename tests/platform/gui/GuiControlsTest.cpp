/*
 * Exercises the immediate-mode controls by queuing input and then running whole frames through
 * GuiDriver. A frame calls the hook once for layout, once per queued event in order, and once for
 * repaint, so a control returns its result in the pass of the event that caused it, while the draw
 * list shows the state after all the events. Focus, a held press and the draw list live in the Gui
 * and carry over between frames; the matrix does not. The last test compares a frame with an empty
 * hook against emptyFrame, which must leave the same state behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/gui/Gui.h"
#include "platform/math/Math.h"
#include "platform/resources/Texture2D.h"
#include "tests/platform/gui/GuiDriver.h"

namespace {

using host::DrawKind;
using host::GuiEventType;
using host::KeyCode;
using host::Rect;
using host::Vec2;
using host::Vec3;

// Covers x from 100 up to but not including 150, and y from 100 to 120; the pointer positions in
// the tests below are chosen against these bounds.
const Rect kButton{100, 100, 50, 20};

// The fixture is itself a driver, so tests can use gui, frame() and drawn() directly. Table-driven
// tests make a local GuiDriver per case instead, to keep a press or focus from leaking into the
// next case.
class GuiControls : public ::testing::Test, public gui_test::GuiDriver {};

struct PointerCase {
    const char* name;
    Vec2 down;
    Vec2 up;
    // When true, the release is queued only after the frame with the press has ended, which shows
    // that the Gui remembers the pressed control between frames.
    bool upInNextFrame;
    int clicks;
};

TEST_F(GuiControls, ButtonClicksOnPointerUpOverTheControlThatTookTheDown) {
    const PointerCase cases[] = {
        {"down and up inside", {110, 110}, {120, 115}, false, 1},
        {"up in a later frame", {110, 110}, {120, 115}, true, 1},
        {"up outside", {110, 110}, {10, 10}, false, 0},
        {"down outside, up inside", {10, 10}, {110, 110}, false, 0},
        {"right edge is outside", {150, 110}, {150, 110}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuiDriver d;
        int clicks = 0;
        GuiEventType clickPass = GuiEventType::Layout;
        auto hook = [&] {
            if (d.gui.button(kButton, "OK")) {
                ++clicks;
                // Records the pass in which the button reported the click. The starting value
                // Layout cannot be mistaken for the expected MouseUp.
                clickPass = d.gui.current().type;
            }
        };
        d.gui.queueMouseDown(c.down);
        if (!c.upInNextFrame) d.gui.queueMouseUp(c.up);
        d.frame(hook);
        if (c.upInNextFrame) {
            d.gui.queueMouseUp(c.up);
            d.frame(hook);
        }
        d.frame(hook);  // nothing is left over for the next frame
        EXPECT_EQ(clicks, c.clicks);
        if (c.clicks > 0) { EXPECT_EQ(clickPass, GuiEventType::MouseUp); }
    }
}

TEST_F(GuiControls, OverlappingButtonsOnlyTheFirstTakesThePress) {
    int first = 0, second = 0;
    gui.queueClick({110, 110});
    frame([&] {
        // The hook runs in four passes for one click, so the results are summed; a total of 1 also
        // proves that the click is reported only once.
        first += gui.button(kButton) ? 1 : 0;
        second += gui.button(kButton) ? 1 : 0;
    });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

struct MatrixCase {
    const char* name;
    host::Mat4 matrix;
    Vec2 screenPoint;
    bool hits;
};

TEST_F(GuiControls, PointerIsMappedThroughTheInverseOfTheMatrixInForce) {
    // The button covers (0,0)-(10,10) in its own units.
    const Rect r{0, 0, 10, 10};
    const auto q90 = host::eulerToQuat(Vec3(0, 0, 90));
    // The matrix maps control units to screen units, so the pointer must go through its inverse.
    // Scaled by 2, screen (19, 19) becomes (9.5, 9.5), inside the 10 by 10 button, while (21, 5)
    // becomes (10.5, 2.5), just past its edge.
    const MatrixCase cases[] = {
        {"identity", host::Mat4(1.0f), {5, 5}, true},
        {"translated away", host::trs(Vec3(200, 100, 0), host::kIdentityQuat, Vec3(1)), {5, 5}, false},
        {"translated onto", host::trs(Vec3(200, 100, 0), host::kIdentityQuat, Vec3(1)), {205, 105}, true},
        {"scaled by 2", host::trs(Vec3(0), host::kIdentityQuat, Vec3(2, 2, 1)), {19, 19}, true},
        {"scaled by 2, beyond", host::trs(Vec3(0), host::kIdentityQuat, Vec3(2, 2, 1)), {21, 5}, false},
        // +90 about z takes local +x to screen +y: local (5, 5) lands on screen (-5, 5).
        {"rotated", host::trs(Vec3(100, 100, 0), q90, Vec3(1)), {95, 105}, true},
        {"rotated, unrotated spot", host::trs(Vec3(100, 100, 0), q90, Vec3(1)), {105, 105}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuiDriver d;
        int clicks = 0;
        d.gui.queueClick(c.screenPoint);
        d.frame([&] {
            // Has to be set inside the hook, before the button, because each pass starts again
            // with the identity matrix.
            d.gui.setMatrix(c.matrix);
            clicks += d.gui.button(r) ? 1 : 0;
        });
        EXPECT_EQ(clicks, c.hits ? 1 : 0);
    }
}

TEST_F(GuiControls, MatrixOfTheFollowingControlsOnlyAndResetEveryPass) {
    const auto moved = host::trs(Vec3(300, 0, 0), host::kIdentityQuat, Vec3(1));
    int early = 0, late = 0;
    gui.queueClick({5, 5});
    frame([&] {
        // Holds in the later passes too, although the pass before ended with the moved matrix in
        // force.
        EXPECT_EQ(gui.matrix(), host::Mat4(1.0f));
        early += gui.button(Rect{0, 0, 10, 10}) ? 1 : 0;
        gui.label(Rect{0, 0, 10, 10}, "before");
        gui.setMatrix(moved);
        // Under this matrix the button covers x from 300 to 310 on screen, so the click at x = 5
        // misses it.
        late += gui.button(Rect{0, 0, 10, 10}) ? 1 : 0;
        gui.label(Rect{0, 0, 10, 10}, "under moved");
    });
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 0);
    // Only the two labels are listed, since a button without caption or style draws nothing. A
    // command keeps the matrix that was in force when it was drawn.
    ASSERT_EQ(gui.drawList().size(), 2u);
    EXPECT_EQ(gui.drawList()[0].matrix, host::Mat4(1.0f));
    EXPECT_EQ(gui.drawList()[1].matrix, moved);
}

TEST_F(GuiControls, ToggleReturnsTheFlippedValueInThePassOfTheClick) {
    bool value = false;
    std::vector<std::pair<GuiEventType, bool>> seen;
    gui.queueClick({110, 110});
    frame([&] {
        // The caller owns the value and must store what comes back; otherwise the flip is lost and
        // the following repaint would draw the old state.
        value = gui.toggle(kButton, value, "Play");
        seen.emplace_back(gui.current().type, value);
    });
    // Four passes: layout, down, up and repaint.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FALSE(seen[1].second);  // the down changes nothing
    EXPECT_EQ(seen[2].first, GuiEventType::MouseUp);
    EXPECT_TRUE(seen[2].second);
    const auto toggles = drawn(DrawKind::Toggle);
    ASSERT_EQ(toggles.size(), 1u);
    // The repaint comes after the up, so it already draws the new value in the same frame.
    EXPECT_TRUE(toggles[0].on);
    EXPECT_EQ(toggles[0].text, "Play");
    EXPECT_EQ(toggles[0].rect, kButton);
}

TEST_F(GuiControls, KeyCodeOfTheCurrentEvent) {
    gui.queueKey(KeyCode::Tab);
    gui.queueKey(KeyCode::Return);
    gui.queueClick({1, 1});
    gui.queueText("a");
    std::vector<int> codes;
    frame([&] { codes.push_back(static_cast<int>(gui.keyCode())); });
    // Seven passes: layout, Tab (9), Return (13), down, up, the text "a", and repaint. Typed text
    // carries a character but no key code, so it reads 0 like the pointer events.
    EXPECT_EQ(codes, (std::vector<int>{0, 9, 13, 0, 0, 0, 0}));
}

// ----- text field -------------------------------------------------------------------------

class TextField : public GuiControls {
protected:
    // Keeps the field's content between passes and frames; the control takes it in and returns the
    // edited copy.
    std::string text;
    // The name must be set right before the field it belongs to. With focus true the field is
    // focused after it was drawn, so the first such frame gives it the focus for the frames that
    // follow.
    void drawField(bool focus = true) {
        gui.setNextControlName("Field");
        text = gui.textField(kButton, text, gui.skin().textField());
        if (focus) gui.focusControl("Field");
    }
};

TEST_F(TextField, EditsOnlyWhileFocused) {
    // Typing with no field focused is used up by this frame. It does not wait for the focus given
    // later, or "xy" would show up in the final text.
    gui.queueText("xy");
    frame([&] { drawField(false); });
    EXPECT_EQ(text, "");

    frame([&] { drawField(); });  // takes the focus
    EXPECT_EQ(gui.focusedControlName(), "Field");
    gui.queueText("dé");
    gui.queueKey(KeyCode::Return);  // no character: ignored by a one-line field
    gui.queueKey(KeyCode::None, U'\t');
    gui.queueText("f");
    gui.queueKey(KeyCode::Backspace);
    gui.queueKey(KeyCode::Backspace);
    frame([&] { drawField(); });
    // The field holds "déf" before the two backspaces, which remove f and then the whole é,
    // although that is two bytes in UTF-8. Had Return or the tab left a character, more than "d"
    // would remain.
    EXPECT_EQ(text, "d");
    const auto fields = drawn(DrawKind::TextField);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].text, "d");
    EXPECT_TRUE(fields[0].on);
}

TEST_F(TextField, PointerDownGivesTheFocus) {
    // Events are handled in queue order, so the press has focused the field by the time the pass
    // for "q" runs.
    gui.queueMouseDown({110, 110});
    gui.queueText("q");
    frame([&] { drawField(false); });
    EXPECT_EQ(text, "q");
}

TEST_F(TextField, FocusBeforeTheFieldIsDrawnAppliesWhenItIs) {
    gui.queueText("k");
    frame([&] {
        // No control has this name yet, so the request is kept until one is drawn. That happens in
        // the first pass already, in time for the "k" later in the frame.
        gui.focusControl("Field");
        drawField(false);
    });
    EXPECT_EQ(text, "k");
}

TEST_F(TextField, FocusIsDroppedWhenTheFieldIsNoLongerDrawn) {
    frame([&] { drawField(); });
    // A frame that does not draw the field drops its focus; 0 means that no control has the
    // keyboard.
    frame([] {});
    EXPECT_EQ(gui.keyboardControl(), 0);
    // Another field that now gets the same id does not inherit the focus.
    gui.queueText("z");
    frame([&] { text = gui.textField(kButton, text); });
    EXPECT_EQ(text, "");
}

// ----- draw list --------------------------------------------------------------------------

TEST_F(GuiControls, DrawListHoldsWhatTheLastRepaintDrew) {
    auto tex = std::make_shared<const host::Texture2D>("flag", 2, 2, std::vector<std::uint8_t>(16, 255));
    host::GuiStyle big;
    big.fontSize = 40;
    frame([&] {
        gui.drawTexture(Rect{0, 0, 56, 42}, tex);
        gui.drawTexture(Rect{0, 0, 5, 5}, nullptr);  // nothing
        gui.label(Rect{60, 0, 400, 42}, "Germany, Europe", big);
        gui.button(Rect{0, 0, 56, 42});  // invisible
        gui.button(Rect{0, 50, 56, 20}, "Go");
        gui.box(Rect{0, 80, 10, 10}, "b");
    });
    const auto& list = gui.drawList();
    // Six calls leave four commands, in call order: the null texture and the button without a
    // caption add none.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].kind, DrawKind::Texture);
    EXPECT_EQ(list[0].texture, tex);
    EXPECT_EQ(list[0].rect, (Rect{0, 0, 56, 42}));
    EXPECT_EQ(list[1].kind, DrawKind::Label);
    EXPECT_EQ(list[1].text, "Germany, Europe");
    EXPECT_EQ(list[1].style.fontSize, 40);
    EXPECT_EQ(list[2].kind, DrawKind::Button);
    EXPECT_EQ(list[2].style, gui.skin().button());
    EXPECT_EQ(list[3].kind, DrawKind::Box);

    frame([&] { gui.label(Rect{}, "only"); });
    ASSERT_EQ(gui.drawList().size(), 1u);
    EXPECT_EQ(gui.drawList()[0].text, "only");
}

TEST_F(GuiControls, SteadyFramesReuseTheDrawListStorage) {
    auto hook = [&] {
        gui.label(Rect{}, "Press arrow key to move, a caption longer than the small buffer");
        gui.toggle(Rect{}, true, "Play Animation and more text to be long enough");
    };
    frame(hook);
    // The caption has to exceed the string's small buffer. A short one would sit inside the list
    // element, and its address would say nothing about a separate allocation being reused.
    const auto* data = gui.drawList().data();
    const auto* text = gui.drawList()[0].text.data();
    for (int i = 0; i < 5; ++i) frame(hook);
    EXPECT_EQ(gui.drawList().data(), data);
    EXPECT_EQ(gui.drawList()[0].text.data(), text);
}

// ----- a frame with no hook ---------------------------------------------------------------

using gui_test::GuiDriver;

/// What the frame loop and the controls can read of a GUI between frames.
struct Outcome {
    std::size_t drawn;
    int keyboardControl;
    std::string focused;
    bool textFieldFocused;
    std::size_t passes;
    GuiEventType current;
    bool identity;
    bool mismatched;
    // Compares every member, so a field added here joins the checks as soon as outcomeOf fills it
    // in.
    bool operator==(const Outcome&) const = default;
};
// The values are given by position and must follow the member order of Outcome.
Outcome outcomeOf(const host::Gui& g) {
    return {g.drawList().size(), g.keyboardControl(), std::string(g.focusedControlName()), g.textFieldFocused(),
            g.passCount(),       g.current().type,    g.matrix() == host::Mat4(1.0f),      g.layoutMismatched()};
}

TEST(GuiEmptyFrame, LeavesWhatPassesWithNoHookLeave) {
    // Two GUIs are readied alike; one runs the passes with no hook in them, the other the empty
    // frame. They must read the same, and a later frame with controls must go the same way.
    const Rect field{0, 0, 80, 20};
    // Mixes a layout group, named fields and a plain button so that ids, focus and presses are all
    // in play. It returns whether the button was clicked.
    const auto draw = [&](host::Gui& g, std::string& text) {
        g.beginVertical();
        (void)g.layoutButton("in a group");
        g.endVertical();
        g.box(Rect{0, 40, 10, 10}, "b");
        g.setNextControlName("Field");
        text = g.textField(field, text);
        g.setNextControlName("Later");
        (void)g.textField(Rect{0, 200, 80, 20}, "");
        return g.button(kButton, "OK");
    };
    struct Case {
        const char* name;
        // Runs once for each of the two drivers, with that driver's own text, so both reach the
        // same state independently.
        std::function<void(GuiDriver&, std::string&)> ready;
    };
    const Case cases[] = {
        {"fresh", [](GuiDriver&, std::string&) {}},
        {"after a frame that drew and focused a field",
         [&](GuiDriver& d, std::string& text) {
             d.frame([&] {
                 (void)draw(d.gui, text);
                 d.gui.focusControl("Field");
             });
         }},
        {"with a press, a release and typing queued",
         [&](GuiDriver& d, std::string& text) {
             d.frame([&] { (void)draw(d.gui, text); });
             d.gui.queueClick({110, 110});
             d.gui.queueText("a");
             d.gui.queueKey(KeyCode::Backspace);
         }},
        {"pressed in the frame before, released in the next",
         [&](GuiDriver& d, std::string& text) {
             d.gui.queueMouseDown({110, 110});
             d.frame([&] { (void)draw(d.gui, text); });
         }},
        {"the release used up by the empty frame",
         [&](GuiDriver& d, std::string& text) {
             d.gui.queueMouseDown({110, 110});
             d.frame([&] { (void)draw(d.gui, text); });
             // Left in the queue for the empty frame to use up. The release queued later for both
             // drivers then finds no press still held.
             d.gui.queueMouseUp({110, 110});
         }},
        {"focus asked for between frames",
         [&](GuiDriver& d, std::string& text) {
             d.frame([&] { (void)draw(d.gui, text); });
             d.gui.focusControl("Field");
             // No control follows this name before the frame begins, so it shows whether both
             // kinds of empty frame treat a leftover name alike.
             d.gui.setNextControlName("Dangling");
         }},
        {"focus asked for a field not drawn yet", [](GuiDriver& d, std::string&) { d.gui.focusControl("Later"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiDriver passes;
        GuiDriver empty;
        std::string passesText;
        std::string emptyText;
        c.ready(passes, passesText);
        c.ready(empty, emptyText);
        passes.frame([] {});
        empty.gui.emptyFrame();
        EXPECT_EQ(outcomeOf(passes.gui), outcomeOf(empty.gui));

        int passesClicks = 0;
        int emptyClicks = 0;
        // New input after the empty frame brings out hidden state that outcomeOf cannot read, such
        // as a press still held or a focus request still waiting.
        for (GuiDriver* d : {&passes, &empty}) {
            d->gui.queueMouseUp({110, 110});
            d->gui.queueText("z");
        }
        passes.frame([&] { passesClicks += draw(passes.gui, passesText) ? 1 : 0; });
        empty.frame([&] { emptyClicks += draw(empty.gui, emptyText) ? 1 : 0; });
        EXPECT_EQ(passesClicks, emptyClicks);
        EXPECT_EQ(passesText, emptyText);
        EXPECT_EQ(outcomeOf(passes.gui), outcomeOf(empty.gui));
        // Must stop the test on a mismatch, because the loop indexes both lists by the size of
        // one.
        ASSERT_EQ(passes.gui.drawList().size(), empty.gui.drawList().size());
        for (std::size_t i = 0; i < passes.gui.drawList().size(); ++i) {
            EXPECT_EQ(passes.gui.drawList()[i].kind, empty.gui.drawList()[i].kind);
            EXPECT_EQ(passes.gui.drawList()[i].text, empty.gui.drawList()[i].text);
            EXPECT_EQ(passes.gui.drawList()[i].rect, empty.gui.drawList()[i].rect);
        }
    }
}

}  // namespace
