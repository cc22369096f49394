// Replaces the global allocator in this test binary only, to count allocations in frames.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "gameplay/GameController.h"
#include "gameplay/demo.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/anim/SecondaryMotionBone.h"
#include "platform/gui/Gui.h"
#include "tests/support/TestWorld.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    for (int i = 0; i < 60; ++i) frame();
    const long before = g_allocations.load();
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_EQ(g_allocations.load() - before, 0);
}

}  // namespace
