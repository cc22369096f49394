/*
 * Checks that a scene with the game controller, the demo panel, an animation player and secondary
 * motion bones settles into frames without counted heap allocations, even with a click queued
 * before each frame.
 */
#include <gtest/gtest.h>

#include "tests/support/CountingAllocator.h"

#include "gameplay/GameController.h"
#include "gameplay/demo.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/anim/SecondaryMotionBone.h"
#include "platform/gui/Gui.h"
#include "tests/support/TestWorld.h"

namespace {

TEST(GameplayPanelAllocationTest, SteadyPanelFramesDoNotAllocate) {
    testing_support::TestWorld t;
    auto& player = t.world.createObject("Player");
    t.world.createObject("Body", &player).addComponent<host::AnimationPlayer>();
    for (int i = 0; i < 3; ++i) player.addComponent<host::SecondaryMotionBone>();
    t.world.createObject("Controller").addComponent<GameController>().m_Player = &player;
    auto& animator = t.world.createObject("Character").addComponent<host::Animator>();
    t.world.createObject("Demo").addComponent<demo>().animator = &animator;

    auto frame = [&] {
        t.world.gui().queueClick({1000, 700});  // inside the demo group, below its caption
        t.frames(1);
    };
    // Sixty frames run uncounted first, so that buffers growing to their working size are not
    // charged to the 300 frames that must count zero.
    for (int i = 0; i < 60; ++i) frame();
    testing_support::startCountingAllocations();
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_EQ(testing_support::stopCountingAllocations(), 0u);
}

}  // namespace
