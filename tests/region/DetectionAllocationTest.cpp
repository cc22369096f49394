// Replaces the global allocator in this test binary only, to count allocations in frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "tests/region/DetectionStage.h"
#include "tests/region/GeoServer.h"

// Counts on the thread that opted in; the server's threads are not counted.
namespace {
thread_local bool countAllocations = false;
thread_local std::size_t allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (countAllocations) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The IP task polls while the request is out; those frames must not allocate.
TEST(DetectionAllocationTest, FramesWhileTheRequestIsOutDoNotAllocate) {
    region_test::GeoServer server;
    server.hold();
    region_test::DetectionStage stage;
    stage.t.world.createObject("Debug").addComponent<ScreenCtrl>().showDebugInfo = true;
    CountryDetection& d = stage.detector(server.url());
    ASSERT_TRUE(stage.reach(server));
    stage.t.frames(5);

    allocations = 0;
    countAllocations = true;
    stage.t.frames(120);  // two seconds of game time: ten polls
    countAllocations = false;
    EXPECT_EQ(allocations, 0u);
    EXPECT_FALSE(d.done);
}

} // namespace
