// Replaces the global allocator in this test binary only, to count allocations in frames.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/support/TestWorld.h"

namespace {
// Constant-initialised, so allocations made by static constructors before main are counted
// correctly too.
std::atomic<long> g_allocations{0};
}

// Memory comes from malloc because both deletes below hand it to free. A size of 0 becomes 1,
// since malloc(0) may return null and that would be taken for exhaustion here.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class Spinner : public host::Component {
public:
    void update() override { transform().rotate({0, 10 * time().deltaTime(), 0}); }
    void fixedUpdate() override { ++steps; }
    void onGui() override { ++passes; }
    host::Task Poll() {
        for (;;) co_await host::WaitForSeconds{0.2f};
    }
    int steps = 0;
    int passes = 0;
};

TEST(FrameAllocationTest, SteadyStateFramesDoNotAllocate) {
    testing_support::TestWorld t;
    for (int i = 0; i < 50; ++i) {
        auto& s = t.world.createObject("o" + std::to_string(i)).addComponent<Spinner>();
        s.startTask(s.Poll());
    }
    t.frames(120);  // warm up: start hooks, first resumptions
    const long before = g_allocations.load();
    // Ten seconds at 1/60 s per frame, so every Poll loop resumes many times from its 0.2 s wait
    // while allocations are counted.
    t.frames(600);
    EXPECT_EQ(g_allocations.load() - before, 0);
}

}  // namespace
