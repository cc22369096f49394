/*
 * Checks that a settled world runs frames without allocating, after first proving that the counter
 * notices a single make_unique, so that the zero expected at the end carries weight.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/CountingAllocator.h"

#include "tests/support/TestWorld.h"

namespace {

class Spinner : public host::Component {
public:
    void update() override { transform().rotate({0, 10 * time().deltaTime(), 0}); }
    void fixedUpdate() override { ++steps; }
    void onGui() override { ++passes; }
    host::Task Poll(float seconds) {
        for (;;) co_await host::WaitForSeconds{seconds};
    }
    host::Task Tick() {
        for (;;) co_await host::WaitForNextFrame{};
    }
    int steps = 0;
    int passes = 0;
};

TEST(FrameAllocationTest, TheCounterSeesAnAllocation) {
    std::unique_ptr<int> p;
    EXPECT_EQ(testing_support::allocationsDuring([&] { p = std::make_unique<int>(7); }), 1u);
}

TEST(FrameAllocationTest, SteadyStateFramesDoNotAllocate) {
    testing_support::TestWorld t;
    for (int i = 0; i < 50; ++i) {
        // The waits run 0.05, 0.10, 0.15 and 0.20 seconds as i % 4 goes from 0 to 3.
        auto& s = t.world.createObject("o" + std::to_string(i)).addComponent<Spinner>();
        // Unequal waits: some arrive out of wake order and take the timed heap.
        s.startTask(s.Poll(0.05f * static_cast<float>(1 + i % 4)));
        s.startTask(s.Tick());
    }
    t.frames(120);  // warm up: start hooks, first resumptions
    // Counting begins after the 120 warm-up frames, so one-time allocations made there stay out of
    // the result.
    testing_support::startCountingAllocations();
    t.frames(600);
    EXPECT_EQ(testing_support::stopCountingAllocations(), 0u);
}

}  // namespace
