/*
 * Drives the loading indicator through whole frames and judges it by the texture commands of the
 * last repaint. Indicator builds the world, the component and its artwork; a test then sets the
 * speed or calls Show or Hide, runs frames and reads the draw list. Expected matrices come from
 * the world's own clock, so the tests need not know how long a frame lasts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Math.h"
#include "region/LoadingIndicator.h"
#include "tests/region/PanelWorld.h"

namespace {

using host::Rect;
using host::Vec2;
using host::Vec3;
using panels_test::PanelWorld;

struct Indicator {
    PanelWorld w;
    LoadingIndicator* ind = nullptr;

    explicit Indicator(float dpi, std::string textureName = "loading") : w(dpi) {
        ind = &w.world.createObject("Indicator").addComponent<LoadingIndicator>();
        ind->loadingIndicatorTex = panels_test::sceneTexture(std::move(textureName), 32);
    }

    /// The matrix the indicator should draw under now.
    host::Mat4 expectedMatrix(Vec2 offset, float scale) const {
        // The angle is in degrees: a speedFactor of 35 gives 70 after two seconds. The offset is
        // in unscaled units, so (100, 50) at scale 2 lands at (200, 100). The matrix itself keeps
        // scale 1 because the drawn rect already carries the density.
        const float angle = w.world.time().time() * ind->speedFactor;
        return host::trs(Vec3(offset * scale, 0.0f), host::eulerToQuat(Vec3(0, 0, angle)), Vec3(1));
    }
};

void expectMatrixNear(const host::Mat4& a, const host::Mat4& b) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], 1e-3f) << "column " << c << " row " << r;
    }
}

struct DensityCase {
    float dpi;
    float scale;
    const char* folder;
    Rect rect;
};

TEST(LoadingIndicatorTest, SizedAndTakenFromTheDensityFolder) {
    // The rect is centred on the origin so that the rotation turns the texture about its middle:
    // 32 pixels at scale 2 make 64, starting at -32.
    const DensityCase cases[] = {
        {96.0f, 1.0f, "100percent/", Rect{-16, -16, 32, 32}},
        {300.0f, 2.0f, "200percent/", Rect{-32, -32, 64, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Indicator s(c.dpi);
        s.ind->Show(Vec2(100, 50));
        s.w.frames(3);
        const auto drawn = s.w.textures("loading");
        ASSERT_EQ(drawn.size(), 1u);
        // The size is the scene-set texture's, whatever the size of the one loaded.
        EXPECT_EQ(drawn[0].rect, c.rect);
        EXPECT_EQ(drawn[0].texture, s.w.world.resources().loadTexture(std::string(c.folder) + "loading"));
        expectMatrixNear(drawn[0].matrix, s.expectedMatrix(Vec2(100, 50), c.scale));
        // Exact, unlike the check before it: the draw command must carry the component's own
        // matrix, not one recomputed.
        EXPECT_EQ(drawn[0].matrix, s.ind->matrix);
    }
}

TEST(LoadingIndicatorTest, AngleFollowsTheClock) {
    Indicator s(96.0f);
    s.ind->Show(Vec2(40, 40));
    s.w.frames(20);
    expectMatrixNear(s.w.textures("loading").at(0).matrix, s.expectedMatrix(Vec2(40, 40), 1));

    // Time scale 0: game time stands, so does the indicator.
    s.w.world.time().setTimeScale(0.0f);
    const host::Quat still = s.ind->quat;
    s.w.frames(10);
    EXPECT_TRUE(host::approxEqual(s.ind->quat, still));

    // Moving it while shown keeps the rotation: the angle depends on the clock only.
    s.ind->Show(Vec2(200, 10));
    s.w.frames(1);
    EXPECT_TRUE(host::approxEqual(s.ind->quat, still));
    expectMatrixNear(s.w.textures("loading").at(0).matrix, s.expectedMatrix(Vec2(200, 10), 1));

    s.w.world.time().setTimeScale(1.0f);
    s.w.frames(7);
    expectMatrixNear(s.w.textures("loading").at(0).matrix, s.expectedMatrix(Vec2(200, 10), 1));
}

TEST(LoadingIndicatorTest, SpeedFactorSetsDirectionAndRate) {
    for (float speed : {0.0f, -90.0f, 35.0f}) {
        SCOPED_TRACE(speed);
        Indicator s(96.0f);
        s.ind->speedFactor = speed;
        s.ind->Show();
        s.w.frames(13);
        const float angle = s.w.world.time().time() * speed;
        EXPECT_TRUE(host::approxEqual(s.ind->quat, host::eulerToQuat(Vec3(0, 0, angle)), 1e-4f));
        // +x of the texture turns toward +y (down the screen) for a positive speed.
        const Vec3 x = host::transformDirection(s.ind->matrix, Vec3(1, 0, 0));
        // atan2 reports at most half a turn, so the comparison holds only while the angle after
        // thirteen frames stays within 180 degrees; at 90 degrees a second that is two seconds.
        EXPECT_NEAR(std::atan2(x.y, x.x), angle * 3.14159265f / 180.0f, 1e-4f);
    }
}

TEST(LoadingIndicatorTest, HideStopsDrawingAndShowReturnsToTheCorner) {
    Indicator s(96.0f);
    s.w.frames(1);
    EXPECT_TRUE(s.w.textures("loading").empty());  // starts hidden

    s.ind->Show(Vec2(120, 80));
    s.w.frames(1);
    EXPECT_EQ(s.w.textures("loading").size(), 1u);
    s.ind->Hide();
    s.w.frames(1);
    EXPECT_TRUE(s.w.textures("loading").empty());
    EXPECT_EQ(s.ind->offset, Vec2(120, 80));  // hiding keeps the position

    s.ind->Show();
    s.w.frames(1);
    // Show without an argument means the corner, not the last position, even though Hide kept
    // (120, 80).
    EXPECT_EQ(s.ind->offset, Vec2(0, 0));
    expectMatrixNear(s.w.textures("loading").at(0).matrix, s.expectedMatrix(Vec2(0, 0), 1));
}

TEST(LoadingIndicatorTest, TextureMissingFromTheDensityFolderDrawsNothing) {
    Indicator s(300.0f, "no-such-artwork");
    s.ind->Show();
    s.w.frames(3);
    EXPECT_FALSE(s.ind->loadingIndicatorTex);
    EXPECT_TRUE(s.w.drawn(host::DrawKind::Texture).empty());
    // The rect stays as the scene texture's plain 32 by 32, neither doubled for the density nor
    // centred, which would have given (-32, -32, 64, 64).
    EXPECT_EQ(s.ind->texRect, (Rect{0, 0, 32, 32}));
}

}  // namespace
