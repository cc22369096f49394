/*
 * Loads one scene with animation, UI and gameplay components and checks that its frames stop
 * allocating after a warm-up. A single lambda derives input and health from the frame number and
 * advances one frame, so the uncounted and the counted run follow the same pattern. The empty log
 * at the end shows that no component fell into a warning path.
 */
#include <gtest/gtest.h>

#include "tests/support/CountingAllocator.h"

#include <nlohmann/json.hpp>

#include "gameplay/GameplayComponents.h"
#include "platform/anim/AnimComponents.h"
#include "platform/ui/UiNavigation.h"
#include "tests/support/TestWorld.h"

namespace {

// The three transitions form a ring around a "Speed" threshold of 3, so a swinging stick keeps the
// state machine moving. "b" has nothing below it, so Tab alternates between "a" and the text
// field.
const char* kLevel = R"({"objects": [
  {"id": "hero", "name": "Hero", "tag": "Player", "components": [
    {"class": "Animator", "fields": {
      "states": ["Locomotion.Idle", "Locomotion.WalkRun", "Locomotion.TurnOnSpot"],
      "initialState": "Locomotion.Idle",
      "transitions": [
        {"from": "Locomotion.Idle", "to": "Locomotion.WalkRun", "duration": 0.2, "parameter": "Speed", "greater": 3},
        {"from": "Locomotion.WalkRun", "to": "Locomotion.TurnOnSpot", "duration": 0.1, "parameter": "Speed", "less": 3},
        {"from": "Locomotion.TurnOnSpot", "to": "Locomotion.Idle", "duration": 0.3}]}},
    {"class": "LocomotionPlayer"},
    {"class": "GameController", "fields": {"m_Player": {"ref": "hero"}}}]},
  {"id": "cam", "name": "Camera", "tag": "MainCamera", "euler": [20, 30, 0], "position": [0, 3, -6]},
  {"id": "sign", "name": "Sign", "components": [{"class": "LookAtCam"}]},
  {"id": "bar", "name": "Bar", "components": [{"class": "Image", "fields": {"sizeDelta": [300, 40]}}]},
  {"id": "hud", "name": "Hud", "components": [{"class": "LifeBarManager", "fields": {"ForeGroundBarImage": {"ref": "bar"}}}]},
  {"id": "es", "name": "EventSystem", "components": [{"class": "EventSystem", "fields": {"firstSelectedGameObject": {"ref": "a"}}}]},
  {"id": "a", "name": "A", "components": [{"class": "Selectable", "fields": {"selectOnDown": {"ref": "b"}}}]},
  {"id": "b", "name": "B", "components": [{"class": "InputField"}]},
  {"id": "nav", "name": "Navigator", "components": [{"class": "InputNavigator", "fields": {"NavigationKeys": ["Return", "Tab"]}}]}
]})";

TEST(GameplayFrameAllocationTest, SteadyStateFramesDoNotAllocate) {
    testing_support::TestWorld t;
    // Types are registered before loadScene because the scene names its components by class.
    host::registerAnimComponents(t.world.types());
    host::registerUiNavigation(t.world.types());
    registerGameplayComponents(t.world.types());
    ASSERT_TRUE(t.world.loadScene("level", nlohmann::json::parse(kLevel), "level")) << t.world.lastSceneError();
    t.world.globals().setFloat("Health", 75.0f);

    // Stick swings, health changes and Tab presses drive every component and every transition.
    auto drive = [&](int frame) {
        // Runs from -1 at frame 0 through 0 at frame 60 to about 0.98 at frame 119, then jumps
        // back to -1.
        const float phase = static_cast<float>(frame % 120) / 60.0f - 1.0f;
        t.world.input().setAxis("Horizontal", phase);
        t.world.input().setAxis("Vertical", frame % 240 < 120 ? 1.0f : 0.0f);
        t.world.globals().setFloat("Health", static_cast<float>(frame % 100));
        if (frame % 10 == 0) t.world.input().pressKey(host::KeyCode::Tab);
        t.frames(1);
    };
    // The input repeats every 240 frames except for health, which repeats every 100. Warm-up
    // covers two stick cycles, and counting starts at 480, the beginning of another.
    for (int i = 0; i < 480; ++i) drive(i);  // warm up
    testing_support::startCountingAllocations();
    for (int i = 480; i < 1440; ++i) drive(i);
    EXPECT_EQ(testing_support::stopCountingAllocations(), 0u);
    EXPECT_TRUE(t.log->lines().empty());
}

}  // namespace
