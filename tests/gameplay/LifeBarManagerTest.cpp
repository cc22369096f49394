/*
 * Checks that LifeBarManager sets the width of an image from the global "Health" variable. The
 * start hook captures the image's width as the full size, and physics steps then write full size
 * times health over 100 to the width and leave the height alone. Timing matters for that reason:
 * with frames of 1/60 s and steps of 0.02 s, the first frame runs the start hook but no step, and
 * the second frame brings the first step.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "gameplay/GameplayComponents.h"
#include "gameplay/LifeBarManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiNavigation.h"
#include "tests/support/TestWorld.h"

namespace {

using host::Vec2;
using testing_support::TestWorld;

const char* kScene = R"({"objects": [
  {"id": "bar", "name": "Bar", "components": [{"class": "Image", "fields": {"sizeDelta": [300, 40]}}]},
  {"id": "hud", "name": "Hud", "components": [{"class": "LifeBarManager",
      "fields": {"ForeGroundBarImage": {"ref": "bar"}}}]}
]})";

class LifeBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::registerUiNavigation(t.world.types());
        registerGameplayComponents(t.world.types());
        ASSERT_TRUE(t.world.loadScene("hud", nlohmann::json::parse(kScene), "hud")) << t.world.lastSceneError();
        bar = t.world.findByPath("Bar")->getComponent<host::Image>();
        manager = t.world.findByPath("Hud")->getComponent<LifeBarManager>();
    }
    /// Runs until exactly one physics step has happened (frames of 1/60 s, steps of 0.02 s).
    void firstStep() { t.frames(2); }

    TestWorld t;
    host::Image* bar = nullptr;
    LifeBarManager* manager = nullptr;
};

// An empty health leaves the global unset, which is a different case from setting it to 0, though
// both give width 0.
struct HealthCase {
    const char* name;
    std::optional<float> health;  // nullopt: no "Health" variable
    float expectedWidth;
};
void PrintTo(const HealthCase& c, std::ostream* os) { *os << c.name; }

class LifeBarHealthTest : public LifeBarTest, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(LifeBarHealthTest, WidthIsStartWidthTimesHealthOverHundred) {
    const HealthCase& c = GetParam();
    if (c.health) t.world.globals().setFloat("Health", *c.health);
    firstStep();
    EXPECT_EQ(manager->FullSize, 300.0f);
    EXPECT_EQ(manager->LocalLife, c.health.value_or(0.0f));
    EXPECT_EQ(bar->sizeDelta(), Vec2(c.expectedWidth, 40.0f)) << "height unchanged";
    EXPECT_TRUE(t.log->lines().empty());
}

// The start width is 300, so 120 health gives 300 * 120 / 100 = 360 and -10 gives -30; values
// outside 0 to 100 pass through.
INSTANTIATE_TEST_SUITE_P(Health, LifeBarHealthTest,
                         ::testing::Values(HealthCase{"Half", 50.0f, 150.0f}, HealthCase{"Zero", 0.0f, 0.0f},
                                           HealthCase{"AboveFullIsNotClamped", 120.0f, 360.0f},
                                           HealthCase{"NegativeIsNotClamped", -10.0f, -30.0f},
                                           HealthCase{"Missing", std::nullopt, 0.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LifeBarTest, MultipliesBeforeDividing) {
    // 7 * 33 / 100 and 7 * (33 / 100) differ in the last bit of a 32-bit float.
    bar->setSizeDelta(Vec2(7.0f, 40.0f));
    t.world.globals().setFloat("Health", 33.0f);
    firstStep();
    // volatile makes the compiler load both operands at run time, so the expected value isn't
    // folded in advance. The comparison is exact, because a tolerance would hide the last-bit
    // difference.
    const float volatile fullSize = 7.0f;
    const float volatile life = 33.0f;
    EXPECT_EQ(bar->sizeDelta().x, (fullSize * life) / 100.0f);
}

TEST_F(LifeBarTest, FollowsHealthInPhysicsStepsNotFrames) {
    t.world.globals().setFloat("Health", 100.0f);
    t.frames(1);
    EXPECT_EQ(bar->sizeDelta().x, 300.0f) << "start captured the width; no step yet";
    // Set before the first step, so the earlier 100 never reaches the bar: 300 * 25 / 100 = 75.
    t.world.globals().setFloat("Health", 25.0f);
    t.frames(1);
    EXPECT_EQ(bar->sizeDelta().x, 75.0f);
}

TEST_F(LifeBarTest, StartWidthIsCapturedOnce) {
    t.world.globals().setFloat("Health", 50.0f);
    firstStep();
    // Changed after the start hook. The next step computes 300 * 50 / 100 = 150 from the captured
    // width, not from 1000, and keeps the new height of 12.
    bar->setSizeDelta(Vec2(1000.0f, 12.0f));
    t.frames(2);
    EXPECT_EQ(manager->FullSize, 300.0f);
    EXPECT_EQ(bar->sizeDelta(), Vec2(150.0f, 12.0f));
}

TEST(LifeBarManagerTest, MissingImageWarnsOnce) {
    TestWorld t;
    auto& manager = t.world.createObject("Hud").addComponent<LifeBarManager>();
    t.world.globals().setFloat("Health", 80.0f);
    // One second holds dozens of steps, yet one warning is allowed. Health is still read into
    // LocalLife without an image, while FullSize stays 0.
    t.runFor(1.0f);
    EXPECT_EQ(manager.LocalLife, 80.0f);
    EXPECT_EQ(manager.FullSize, 0.0f);
    EXPECT_EQ(t.log->lines().size(), 1u);
}

}  // namespace
