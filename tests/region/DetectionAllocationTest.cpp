#include <gtest/gtest.h>

#include "tests/support/CountingAllocator.h"

#include "tests/region/DetectionStage.h"
#include "tests/region/GeoServer.h"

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

    // Two seconds of game time: ten polls.
    EXPECT_EQ(testing_support::allocationsDuring([&] { stage.t.frames(120); }), 0u);
    EXPECT_FALSE(d.done);
}

}  // namespace
