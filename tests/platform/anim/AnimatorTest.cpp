/*
 * Checks how Animator names its states, damps float parameters and moves between states. The first
 * tests put a bare Animator on an object and need no scene; the machine tests load states and
 * transitions from JSON and advance frames of 1/60 s, since transitions are taken as the world's
 * frames run. Component types are registered before a scene that uses them is loaded. The last
 * tests give malformed or dangling transitions and check whether the scene is refused or loads
 * with a warning.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimComponents.h"
#include "platform/anim/Animator.h"
#include "tests/support/TestWorld.h"

namespace {

using host::Animator;
using testing_support::TestWorld;

// The parameter by its hash; lookups by this hash and by the name Speed reach the same value.
const int kSpeed = Animator::stringToHash("Speed");

TEST(AnimatorHashTest, StateNamesAreTestedByFullName) {
    TestWorld t;
    auto& animator = t.world.createObject("a").addComponent<Animator>();
    // The bare animator has no declared states, yet a forced name becomes current. Names match on
    // the full path, so the last part alone does not.
    animator.forceState("Locomotion.Idle");
    const host::AnimatorStateInfo info = animator.getCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.fullPathHash, Animator::stringToHash("Locomotion.Idle"));
    EXPECT_TRUE(info.isName("Locomotion.Idle"));
    EXPECT_FALSE(info.isName("Idle"));
    EXPECT_FALSE(info.isName("Locomotion.WalkRun"));
    // Only layer 0 exists.
    EXPECT_FALSE(animator.getCurrentAnimatorStateInfo(1).isName("Locomotion.Idle"));
}

TEST(AnimatorHashTest, NoStateMatchesNoName) {
    TestWorld t;
    auto& animator = t.world.createObject("a").addComponent<Animator>();
    // With no current state the name is reported as empty, but asking for the empty name must
    // still fail to match.
    EXPECT_FALSE(animator.getCurrentAnimatorStateInfo(0).isName(""));
    EXPECT_EQ(animator.currentStateName(), "");
}

// One damped write. Expected values follow target + (start - target) * exp(-deltaTime / dampTime):
// ShortDamp has (1/60) / 0.1 = 1/6, so 6 * (1 - e^(-1/6)) is about 0.92. Rows with zero tolerance
// must match exactly.
struct DampCase {
    const char* name;
    float start;
    float target;
    float dampTime;
    float deltaTime;
    float expected;
    float tolerance;
};

void PrintTo(const DampCase& c, std::ostream* os) { *os << c.name; }

class AnimatorDampTest : public ::testing::TestWithParam<DampCase> {};

TEST_P(AnimatorDampTest, OneWriteFromAKnownStart) {
    const DampCase& c = GetParam();
    TestWorld t;
    auto& animator = t.world.createObject("a").addComponent<Animator>();
    // The two-argument form sets the value without damping, which gives the next call its start.
    animator.setFloat(kSpeed, c.start);
    animator.setFloat(kSpeed, c.target, c.dampTime, c.deltaTime);
    EXPECT_NEAR(animator.getFloat(kSpeed), c.expected, c.tolerance);
}

// A damp time of zero or less jumps to the target. At a million seconds the step is nearly linear:
// 180 * (1/60) / 1000000 = 180 / 6.0e7, or 0.000003.
INSTANTIATE_TEST_SUITE_P(
    Law, AnimatorDampTest,
    ::testing::Values(
        DampCase{"ZeroDampSetsAtOnce", 1.0f, 6.0f, 0.0f, 1.0f / 60.0f, 6.0f, 0.0f},
        DampCase{"NegativeDampSetsAtOnce", 1.0f, 6.0f, -1.0f, 1.0f / 60.0f, 6.0f, 0.0f},
        DampCase{"ShortDamp", 0.0f, 6.0f, 0.1f, 1.0f / 60.0f, 6.0f * (1.0f - std::exp(-1.0f / 6.0f)), 1e-5f},
        DampCase{"Downward", 6.0f, 0.0f, 0.25f, 1.0f / 60.0f, 6.0f * std::exp(-1.0f / 15.0f), 1e-5f},
        DampCase{"OneTimeConstantLeavesOneOverE", 0.0f, 1.0f, 0.5f, 0.5f, 1.0f - std::exp(-1.0f), 1e-6f},
        DampCase{"MillionSecondsHoldsStill", 0.0f, 180.0f, 1000000.0f, 1.0f / 60.0f, 180.0f / 6.0e7f, 1e-9f},
        DampCase{"NoTimePassedNoChange", 2.0f, 6.0f, 0.1f, 0.0f, 2.0f, 0.0f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(AnimatorDampTest, UnwrittenParameterStartsAtZero) {
    TestWorld t;
    auto& animator = t.world.createObject("a").addComponent<Animator>();
    EXPECT_EQ(animator.getFloat(kSpeed), 0.0f);
    animator.setFloat(kSpeed, 6.0f, 0.1f, 0.1f);
    EXPECT_NEAR(animator.getFloat(kSpeed), 6.0f * (1.0f - std::exp(-1.0f)), 1e-5f);
    EXPECT_EQ(animator.getFloat("Speed"), animator.getFloat(kSpeed));
}

// The exponents of the steps add up: at all three rates, one second over a damp time of 0.25 s
// gives 4 in total, so the value reaches 6 * (1 - e^-4), about 5.89. A plain linear blend would
// depend on the frame rate.
TEST(AnimatorDampTest, SameTimeAtAnyFrameRateGivesTheSameValue) {
    TestWorld t;
    auto& animator = t.world.createObject("a").addComponent<Animator>();
    const int at30 = Animator::stringToHash("At30");
    const int at60 = Animator::stringToHash("At60");
    const int at144 = Animator::stringToHash("At144");
    for (int i = 0; i < 30; ++i) animator.setFloat(at30, 6.0f, 0.25f, 1.0f / 30.0f);
    for (int i = 0; i < 60; ++i) animator.setFloat(at60, 6.0f, 0.25f, 1.0f / 60.0f);
    for (int i = 0; i < 144; ++i) animator.setFloat(at144, 6.0f, 0.25f, 1.0f / 144.0f);
    const float expected = 6.0f * (1.0f - std::exp(-4.0f));
    EXPECT_NEAR(animator.getFloat(at30), expected, 1e-4f);
    EXPECT_NEAR(animator.getFloat(at60), expected, 1e-4f);
    EXPECT_NEAR(animator.getFloat(at144), expected, 1e-4f);
}

// A small locomotion machine, as scene data gives it.
const char* kScene = R"({"objects": [{"id": "hero", "name": "Hero", "components": [{"class": "Animator",
  "fields": {
    "states": ["Locomotion.Idle", "Locomotion.WalkRun", "Dance"],
    "initialState": "Locomotion.Idle",
    "transitions": [
      {"from": "Locomotion.Idle", "to": "Locomotion.WalkRun", "duration": 0.1, "parameter": "Speed", "greater": 0.1},
      {"from": "Locomotion.WalkRun", "to": "Locomotion.Idle", "duration": 0.1, "parameter": "Speed", "less": 0.1},
      {"from": "Locomotion.Idle", "to": "Dance", "trigger": "movements"},
      {"from": "Dance", "to": "Locomotion.Idle", "duration": 0.5}
    ]}}]}]})";

class AnimatorMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the load, which builds the Animator from its class name. The world
        // holds the component, so the pointer taken below is good while t lives.
        host::registerAnimComponents(t.world.types());
        ASSERT_TRUE(t.world.loadScene("test", nlohmann::json::parse(kScene), "test")) << t.world.lastSceneError();
        animator = t.world.findByPath("Hero")->getComponent<Animator>();
        ASSERT_NE(animator, nullptr);
    }
    bool in(const char* state) const { return animator->getCurrentAnimatorStateInfo(0).isName(state); }

    TestWorld t;
    Animator* animator = nullptr;
};

TEST_F(AnimatorMachineTest, StartsInTheInitialState) {
    EXPECT_TRUE(in("Locomotion.Idle"));
    EXPECT_FALSE(animator->isInTransition(0));
    EXPECT_TRUE(t.log->lines().empty());
}

TEST_F(AnimatorMachineTest, ParameterTransitionRunsForItsDurationFromTheSourceState) {
    t.frames(3);
    EXPECT_TRUE(in("Locomotion.Idle"));
    animator->setFloat(kSpeed, 6.0f);
    t.frames(1);
    EXPECT_TRUE(animator->isInTransition(0));
    EXPECT_TRUE(in("Locomotion.Idle")) << "the source stays current while the transition runs";
    t.frames(5);  // 5/60 s < 0.1 s
    EXPECT_TRUE(animator->isInTransition(0));
    // Seven frames after the start, 7/60 = 0.117 s, exceed the 0.1 s duration, and the target
    // becomes current.
    t.frames(2);
    EXPECT_FALSE(animator->isInTransition(0));
    EXPECT_TRUE(in("Locomotion.WalkRun"));

    animator->setFloat(kSpeed, 0.0f);
    t.frames(8);
    EXPECT_TRUE(in("Locomotion.Idle"));
}

TEST_F(AnimatorMachineTest, TriggerIsRecordedAndConsumedByItsTransition) {
    t.frames(1);
    animator->setTrigger("movements");
    EXPECT_TRUE(animator->isTriggerSet("movements"));
    t.frames(1);
    EXPECT_TRUE(in("Dance")) << "a transition of duration 0 switches at once";
    EXPECT_FALSE(animator->isTriggerSet("movements"));
    ASSERT_EQ(animator->triggerHistory().size(), 1u);
    EXPECT_EQ(animator->triggerHistory()[0], "movements");
    // Dance's way back has no trigger or parameter, so it starts by itself; 0.6 s covers its 0.5 s
    // duration.
    t.runFor(0.6f);
    EXPECT_TRUE(in("Locomotion.Idle"));
}

TEST_F(AnimatorMachineTest, TriggerWithoutATransitionStaysSet) {
    animator->setTrigger("sports");
    t.frames(5);
    EXPECT_TRUE(in("Locomotion.Idle"));
    EXPECT_TRUE(animator->isTriggerSet("sports"));
    // No transition uses this trigger, so nothing consumes it and it must be cleared by hand.
    animator->resetTrigger("sports");
    EXPECT_FALSE(animator->isTriggerSet("sports"));
}

TEST_F(AnimatorMachineTest, ForcedStateAndTransitionHoldUntilCleared) {
    // This state is not in the scene's list, and the Speed of 6 would otherwise start the way from
    // Idle to WalkRun within these 30 frames.
    animator->forceState("Locomotion.TurnOnSpot");
    animator->forceInTransition(true);
    animator->setFloat(kSpeed, 6.0f);
    t.frames(30);
    EXPECT_TRUE(in("Locomotion.TurnOnSpot"));
    EXPECT_TRUE(animator->isInTransition(0));
    EXPECT_FALSE(animator->isInTransition(1));
    animator->forceInTransition(false);
    EXPECT_FALSE(animator->isInTransition(0));
}

// One faulty transition, given as raw JSON text that is pasted into the scene's transitions list.
struct BadTransition {
    const char* name;
    const char* transition;
};

void PrintTo(const BadTransition& c, std::ostream* os) { *os << c.name; }

class AnimatorBadSceneTest : public ::testing::TestWithParam<BadTransition> {};

TEST_P(AnimatorBadSceneTest, IsRefusedWithAMessage) {
    TestWorld t;
    host::registerAnimComponents(t.world.types());
    const std::string scene = std::string(R"({"objects": [{"id": "a", "name": "A", "components": [{"class": "Animator",
      "fields": {"states": ["S", "T"], "transitions": [)") +
                              GetParam().transition + "]}}]}]}";
    EXPECT_FALSE(t.world.loadScene("bad", nlohmann::json::parse(scene), "bad"));
    EXPECT_NE(t.world.lastSceneError(), "");
    // The refusal covers the whole scene: its object is not left in the world.
    EXPECT_EQ(t.world.findByPath("A"), nullptr);
}

// The texts are all valid JSON, so the refusal comes from loading and not from parsing. 1e39 and
// -1e300 fit a double but exceed a float's range of about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Transitions, AnimatorBadSceneTest,
    ::testing::Values(BadTransition{"NotAnObject", R"("S")"}, BadTransition{"NoTarget", R"({"from": "S"})"},
                      BadTransition{"NegativeDuration", R"({"from": "S", "to": "T", "duration": -1})"},
                      BadTransition{"TriggerAndParameter",
                                    R"({"from": "S", "to": "T", "trigger": "x", "parameter": "Speed", "greater": 1})"},
                      BadTransition{"ParameterWithoutComparison", R"({"from": "S", "to": "T", "parameter": "Speed"})"},
                      BadTransition{"ComparisonWithoutParameter", R"({"from": "S", "to": "T", "less": 1})"},
                      BadTransition{"UnknownKey", R"({"from": "S", "to": "T", "exitTime": 1})"},
                      BadTransition{"NumberAsName", R"({"from": 1, "to": "T"})"},
                      BadTransition{"DurationBeyondAFloat", R"({"from": "S", "to": "T", "duration": 1e39})"},
                      BadTransition{"ThresholdBeyondAFloat",
                                    R"({"from": "S", "to": "T", "parameter": "Speed", "greater": -1e300})"}),
    [](const auto& p) { return std::string(p.param.name); });

// A well-formed transition to an undeclared name does not refuse the scene. It has no condition,
// so it would be taken in these frames if its target were known.
TEST(AnimatorSceneTest, TransitionToAnUnknownStateWarnsAndIsNeverTaken) {
    TestWorld t;
    host::registerAnimComponents(t.world.types());
    const char* scene = R"({"objects": [{"id": "a", "name": "A", "components": [{"class": "Animator",
      "fields": {"states": ["S"], "transitions": [{"from": "S", "to": "Nowhere"}]}}]}]})";
    ASSERT_TRUE(t.world.loadScene("s", nlohmann::json::parse(scene), "s"));
    auto* animator = t.world.findByPath("A")->getComponent<Animator>();
    t.frames(3);
    EXPECT_EQ(animator->currentStateName(), "S");
    // One warning in all, not one per frame.
    EXPECT_EQ(t.log->lines().size(), 1u);
}

}  // namespace
