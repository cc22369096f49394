#include "platform/web/CanvasFit.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace host::web {
namespace {

struct PageCase {
    const char* name;
    double width, height, ratio;
    int fixedWidth, fixedHeight;
    int screenWidth, screenHeight;
    Rect box;
};

class CanvasFitPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(CanvasFitPages, ScreenAndBox) {
    const PageCase& c = GetParam();
    CanvasFit fit;
    fit.setFixedScreen(c.fixedWidth, c.fixedHeight);
    fit.update(c.width, c.height, c.ratio);
    EXPECT_EQ(fit.screenWidth(), c.screenWidth);
    EXPECT_EQ(fit.screenHeight(), c.screenHeight);
    EXPECT_NEAR(fit.box().x, c.box.x, 1e-2);
    EXPECT_NEAR(fit.box().y, c.box.y, 1e-2);
    EXPECT_NEAR(fit.box().width, c.box.width, 1e-2);
    EXPECT_NEAR(fit.box().height, c.box.height, 1e-2);
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Pages, CanvasFitPages,
                         ::testing::Values(
                             // A phone in portrait: the whole page, at three device pixels per CSS pixel.
                             PageCase{"phonePortrait", 390, 844, 3, 0, 0, 1170, 2532, {0, 0, 390, 844}},
                             PageCase{"phoneLandscape", 844, 390, 3, 0, 0, 2532, 1170, {0, 0, 844, 390}},
                             // A fractional ratio rounds to whole pixels, and the box keeps their proportions.
                             PageCase{
                                 "fractionalRatio", 412, 915, 2.625, 0, 0, 1082, 2402, {0, 0.1876f, 412, 914.6248f}},
                             // A size from the settings is letterboxed into the page, centred.
                             PageCase{"fixedWide", 390, 844, 3, 1280, 720, 1280, 720, {0, 312.3125f, 390, 219.375f}},
                             PageCase{"fixedTall", 1000, 500, 1, 500, 1000, 500, 1000, {375, 0, 250, 500}},
                             // Nonsense from the page counts as the smallest page, never as a zero or NaN screen.
                             PageCase{"zeroPage", 0, 0, 0, 0, 0, 1, 1, {0, 0, 1, 1}},
                             PageCase{"notANumber", kNan, 600, kNan, 0, 0, 1, 600, {0, 0, 1, 600}},
                             // A huge page is held to the renderer's largest side, in its own proportions.
                             PageCase{"huge", 5000, 100, 4, 0, 0, 8192, 164, {2.43902f, 0, 4995.12f, 100}}),
                         [](const auto& p) { return p.param.name; });

TEST(CanvasFit, DpiFollowsTheRatioUnlessFixed) {
    CanvasFit fit;
    fit.update(390, 844, 3);
    EXPECT_FLOAT_EQ(fit.dpi(), 480.0f);
    fit.update(390, 844, 1);
    EXPECT_FLOAT_EQ(fit.dpi(), 160.0f);
    fit.setFixedDpi(96.0f);
    fit.update(390, 844, 3);
    EXPECT_FLOAT_EQ(fit.dpi(), 96.0f);
}

// A tap on a letterboxed canvas lands where the picture shows it; the box's rectangles and the
// game's points map both ways.
TEST(CanvasFit, PointsMapBothWaysThroughTheBox) {
    CanvasFit fit;
    fit.setFixedScreen(1280, 720);
    fit.update(390, 844, 3);
    const Rect page = fit.pageRect(Rect{640, 360, 128, 72});
    EXPECT_NEAR(page.x, 195.0f, 1e-3);
    EXPECT_NEAR(page.width, 39.0f, 1e-3);
    const auto back = fit.gamePoint(page.x, page.y);
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(back->x, 640.0f, 1e-2);
    EXPECT_NEAR(back->y, 360.0f, 1e-2);
    // Above the box (in the letterbox band) is no point of the game's.
    EXPECT_FALSE(fit.gamePoint(100, 10).has_value());
    // A release there still ends the press, at the nearest edge, inside the screen.
    const Vec2 edge = fit.clampedGamePoint(1000, -50);
    EXPECT_LT(edge.x, 1280.0f);
    EXPECT_GE(edge.x, 1279.0f);
    EXPECT_FLOAT_EQ(edge.y, 0.0f);
}

TEST(CanvasFit, ResizeFollowsThePageWithoutAFixedSize) {
    CanvasFit fit;
    fit.update(390, 844, 3);
    fit.update(844, 390, 3);
    EXPECT_EQ(fit.screenWidth(), 2532);
    EXPECT_EQ(fit.screenHeight(), 1170);
    EXPECT_FLOAT_EQ(fit.cssPixel(), 3.0f);
}

}  // namespace
}  // namespace host::web
