// Retained UI layout: rectangles from anchors, pivot, position and size delta; the canvas scale.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "app/GameComponents.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "tests/support/TestWorld.h"

namespace {

using host::Rect;
using host::Vec2;

// One row of the placement table. The text in what also becomes the test's name, so two rows must
// still differ once their punctuation and spaces have turned into underscores.
struct RectCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect expected;  // y up, in the parent (0, 0, 400, 200)
};

class LayoutRect : public ::testing::TestWithParam<RectCase> {};

TEST_P(LayoutRect, PlacesTheRectangleInItsParent) {
    const RectCase& c = GetParam();
    // The anchors pick a spot or a span of the parent, the size delta adds to that span, and the
    // pivot says which point of the rectangle the position moves. For "moved" the anchor is (200,
    // 100), so x = 200 + 10 - 50 = 160 and y = 100 - 20 - 25 = 55. For "stretched with a margin"
    // the span is 400 by 200, so the size is 380 by 190 and the margins are 10 and 5.
    const Rect r = host::layoutRect(Rect{0, 0, 400, 200}, c.anchorMin, c.anchorMax, c.pivot, c.position, c.sizeDelta);
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.width, c.expected.width);
    EXPECT_FLOAT_EQ(r.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutRect,
    ::testing::Values(
        RectCase{"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {150, 75, 100, 50}},
        RectCase{"moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50}, {160, 55, 100, 50}},
        RectCase{
            "top-left pivot at the top-left corner", {0, 1}, {0, 1}, {0, 1}, {24, -24}, {100, 50}, {24, 126, 100, 50}},
        RectCase{"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {10, 5, 380, 190}},
        RectCase{"stretched across, fixed height at the bottom",
                 {0, 0},
                 {1, 0},
                 {0.5f, 0},
                 {0, 8},
                 {0, 30},
                 {0, 8, 400, 30}},
        RectCase{"pivot on the right edge", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {60, 20}, {330, 90, 60, 20}}),
    [](const auto& p) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores in parameter names. The cast
        // matters because isalnum is undefined for negative char values.
        for (const char* c = p.param.what; *c != 0; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(CanvasScale, MatchesWidthAndHeightHalfAndHalf) {
    host::Canvas canvas;
    EXPECT_FLOAT_EQ(canvas.scaleFactor({1280, 720}), 1.0f);
    EXPECT_NEAR(canvas.scaleFactor({2560, 1440}), 2.0f, 1e-5f);
    // The two ratios are combined as a geometric mean: width 2 and height 1 give sqrt(2 * 1),
    // about 1.414, where a plain average would give 1.5.
    EXPECT_NEAR(canvas.scaleFactor({2560, 720}), std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(canvas.scaleFactor({1280, 360}), std::sqrt(0.5f), 1e-5f);
}

TEST(UiLayout, ScreenRectanglesAreYDownAndScaledAndTheLastDrawnControlIsHit) {
    host::World world;
    // Twice 1280 by 720 in both directions, so one canvas unit covers two pixels in the checks
    // below.
    world.screen() = host::Screen{2560, 1440};
    host::GameObject& root = world.createObject("Canvas");
    root.addComponent<host::Canvas>();
    host::GameObject& under = world.createObject("Under", &root);
    auto& r1 = under.addComponent<host::UiRect>();
    // Anchor and pivot at (0, 1) are the top left corner with y up, which has to come out as pixel
    // (0, 0) with y down.
    r1.anchorMin = r1.anchorMax = r1.pivot = {0, 1};
    r1.sizeDelta = {200, 100};
    auto& b1 = under.addComponent<host::Button>();
    host::GameObject& over = world.createObject("Over", &root);
    auto& r2 = over.addComponent<host::UiRect>();
    r2.anchorMin = r2.anchorMax = r2.pivot = {0, 1};
    // Shifted by 100 units, Over covers x from 200 to 600 in pixels and Under x from 0 to 400, so
    // they share 200 to 400.
    r2.anchoredPosition = {100, 0};
    r2.sizeDelta = {200, 100};
    auto& b2 = over.addComponent<host::Button>();
    host::GameObject& outside = world.createObject("NoCanvas");
    outside.addComponent<host::Button>();

    host::UiLayout layout;
    const auto& nodes = layout.build(world);
    ASSERT_EQ(nodes.size(), 3u);  // the canvas and its two children; nothing outside a canvas
    EXPECT_EQ(nodes[1].object, &under);
    EXPECT_EQ(nodes[1].rect, (Rect{0, 0, 400, 200}));
    EXPECT_EQ(nodes[2].rect, (Rect{200, 0, 400, 200}));
    EXPECT_FLOAT_EQ(nodes[2].scale, 2.0f);

    EXPECT_EQ(layout.hit({100, 100}), &b1);
    EXPECT_EQ(layout.hit({300, 100}), &b2);  // both there: the one drawn last
    EXPECT_EQ(layout.hit({700, 100}), nullptr);
    // The same point falls through to Under once Over is inactive and the layout has been built
    // again.
    over.setActive(false);
    layout.build(world);
    EXPECT_EQ(layout.hit({300, 100}), &b1);
}

// The menu on the screens of common phones and displays, upright and on its side.
class MenuOnScreen : public ::testing::TestWithParam<host::Screen> {};

TEST_P(MenuOnScreen, ControlsStayOnTheScreenApartFromEachOtherAndFromTheHeadings) {
    testing_support::TestWorld t;
    registerAllComponents(t.world.types());
    t.world.scenes().setDirectory(GAME_SCENE_DIR);
    // Set before the scene loads and runs its frame, so whatever reads the screen size during
    // either sees the size under test.
    t.world.screen() = GetParam();
    ASSERT_TRUE(t.world.loadScene("Menu")) << t.world.lastSceneError();
    t.frames(1);
    host::UiLayout layout;
    // Buttons, and texts that are not a button's own caption.
    std::vector<const host::UiNode*> placed;
    // The pointers kept in placed lead into the result of build, so layout must live on and not be
    // built again until the comparisons are done.
    for (const host::UiNode& node : layout.build(t.world)) {
        const host::Transform* parent = node.object->transform().parent();
        // A caption lies on its own button and would count as an overlap. Only the direct parent
        // is looked at.
        const bool caption = parent != nullptr && parent->gameObject().getComponent<host::Button>() != nullptr;
        if (node.object->getComponent<host::Button>() != nullptr ||
            (node.object->getComponent<host::Text>() != nullptr && !caption))
            placed.push_back(&node);
    }
    // Guards against passing with nothing to compare, as the loops below would on an empty list.
    ASSERT_GE(placed.size(), 15u);
    const float w = static_cast<float>(GetParam().width), h = static_cast<float>(GetParam().height);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Rect& r = placed[i]->rect;
        const std::string& name = placed[i]->object->name();
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= w && r.y + r.height <= h) << name << " off the screen";
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Rect& q = placed[j]->rect;
            // Two rectangles are apart when one ends before the other starts on either axis.
            // Touching edges count as apart.
            const bool apart =
                r.x + r.width <= q.x || q.x + q.width <= r.x || r.y + r.height <= q.y || q.y + q.height <= r.y;
            // Two texts may share space, but a text and a button, or two buttons, may not.
            const bool bothHeadings = placed[i]->object->getComponent<host::Button>() == nullptr &&
                                      placed[j]->object->getComponent<host::Button>() == nullptr;
            EXPECT_TRUE(apart || bothHeadings) << name << " and " << placed[j]->object->name() << " overlap";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, MenuOnScreen,
                         ::testing::Values(host::Screen{1280, 720}, host::Screen{720, 1280}, host::Screen{1080, 2400},
                                           host::Screen{2400, 1080}, host::Screen{1920, 1080}),
                         [](const auto& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

}  // namespace
