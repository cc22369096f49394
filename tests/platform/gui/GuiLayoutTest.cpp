/*
 * Checks automatic layout: the layout pass measures the elements a hook asks for, and the later
 * passes of the frame hand out rectangles in the same order. The tests run one shared panel
 * through GuiDriver and read the rectangles back from the draw list. The hook must therefore ask
 * for the same elements in every pass of a frame. Clicks need a frame beforehand, whose drawn
 * rectangles tell where to aim.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/Gui.h"
#include "tests/platform/gui/GuiDriver.h"

namespace {

using host::DrawKind;
using host::Rect;

class GuiLayoutTest : public ::testing::Test, public gui_test::GuiDriver {
protected:
    // The expected rectangles below are worked out from this 400 by 300 screen.
    GuiLayoutTest() { gui.setScreenSize({400, 300}); }

    std::vector<std::string> clicked;
    bool withFlexibleSpace = true;

    // The group's own background is drawn as a box before its content, so among the drawn boxes
    // index 0 is the group and index 1 the box in the middle.
    void panel() {
        gui.beginVertical("box");
        for (const char* caption : {"one", "two", "three"}) {
            if (gui.layoutButton(caption)) clicked.emplace_back(caption);
        }
        if (withFlexibleSpace) gui.flexibleSpace();
        gui.layoutBox("A box in the middle");
        if (withFlexibleSpace) gui.flexibleSpace();
        gui.endVertical();
    }
};

TEST_F(GuiLayoutTest, GroupFromTheTopLeftWithFlexibleSpacesAroundTheBox) {
    frame([&] { panel(); });
    const auto boxes = drawn(DrawKind::Box);
    const auto buttons = drawn(DrawKind::Button);
    ASSERT_EQ(boxes.size(), 2u);
    ASSERT_EQ(buttons.size(), 3u);

    const Rect group = boxes[0].rect;
    // The flexible spaces make the group take the whole screen height; without them it ends at its
    // content.
    EXPECT_EQ(group, (Rect{0, 0, 400, 300}));
    EXPECT_EQ(boxes[0].style, gui.skin().box());

    const float pad = gui.skin().box().padding;
    const float buttonHeight = gui.skin().button().calcSize("one").y;
    EXPECT_EQ(buttons[0].rect, (Rect{pad, pad, 400 - 2 * pad, buttonHeight}));
    for (std::size_t i = 1; i < buttons.size(); ++i) {
        EXPECT_GE(buttons[i].rect.y, buttons[i - 1].rect.y + buttons[i - 1].rect.height);
        EXPECT_EQ(buttons[i].rect.x, pad);
    }
    EXPECT_EQ(buttons[2].text, "three");

    // The two flexible spaces share the rest, so the box sits about midway in what is left.
    const Rect box = boxes[1].rect;
    EXPECT_EQ(box.height, gui.skin().box().calcSize("A box in the middle").y);
    const float above = box.y - (buttons[2].rect.y + buttons[2].rect.height);
    const float below = (300 - pad) - (box.y + box.height);
    EXPECT_GT(above, 50.0f);
    // Margins next to the box may fall on one side only, hence the tolerance of two margins.
    EXPECT_NEAR(above, below, 2 * gui.skin().box().margin);
}

TEST_F(GuiLayoutTest, WithoutFlexibleSpaceTheGroupIsAsHighAsItsContent) {
    withFlexibleSpace = false;
    frame([&] { panel(); });
    const auto boxes = drawn(DrawKind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    const float pad = gui.skin().box().padding;
    EXPECT_EQ(boxes[0].rect.height, boxes[1].rect.y + boxes[1].rect.height + pad);
}

TEST_F(GuiLayoutTest, LayoutButtonClicksInTheLaterPassesOfItsFrame) {
    frame([&] { panel(); });
    const auto two = drawn(DrawKind::Button)[1].rect;
    gui.queueClick({two.x + 5, two.y + 5});
    frame([&] { panel(); });
    // A single entry shows that the click was reported in one pass only.
    EXPECT_EQ(clicked, std::vector<std::string>{"two"});
}

TEST_F(GuiLayoutTest, PassThatDiffersFromTheLayoutPassGetsEmptyRectangles) {
    frame([&] { panel(); });
    const auto one = drawn(DrawKind::Button)[0].rect;
    gui.queueClick({one.x + 5, one.y + 5});
    bool extra = false;
    frame([&] {
        // Asks for one element more than the layout pass measured, in front of the rest.
        if (!gui.isLayoutPass()) extra = true;
        if (extra) gui.layoutBox("surprise");
        panel();
    });
    EXPECT_TRUE(gui.layoutMismatched());
    EXPECT_TRUE(clicked.empty());
    // An empty rectangle contains no point, which is why the queued click on "one" reached no
    // button.
    for (const auto& c : gui.drawList()) EXPECT_EQ(c.rect, Rect{});
}

TEST_F(GuiLayoutTest, SameInputSameRectangles) {
    frame([&] { panel(); });
    // A copy, because the next frame refills the Gui's own list.
    const auto first = gui.drawList();
    frame([&] { panel(); });
    ASSERT_EQ(gui.drawList().size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(gui.drawList()[i].rect, first[i].rect);
}

}  // namespace
