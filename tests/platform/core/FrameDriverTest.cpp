#include "platform/core/FrameDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/core/World.h"
#include "platform/http/HttpClient.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wall time for `frames` frames while a request stays in flight, which makes the deterministic
// pacing hold each frame to its slot.
Clock::duration wallTime(host::FrameDriver::Pacing pacing, int frames) {
    host::World world;
    world.http().script("http://geo.example.com/json", host::HttpScript::silence());
    const auto request = world.http().get("http://geo.example.com/json");
    host::FrameDriver driver(world, pacing);
    const Clock::time_point begun = Clock::now();
    for (int i = 0; i < frames; ++i) driver.step();
    EXPECT_EQ(driver.framesRun(), frames);
    return Clock::now() - begun;
}

// A browser calls each frame from its own animation frames: a frame that waited for a slot
// would hold up the page's whole thread.
TEST(FrameDriver, ExternalPacingNeverWaitsWhereDeterministicPacingDoes) {
    constexpr int kFrames = 30;  // half a second of slots
    EXPECT_GE(wallTime(host::FrameDriver::Pacing::Deterministic, kFrames), std::chrono::milliseconds(450));
    EXPECT_LT(wallTime(host::FrameDriver::Pacing::External, kFrames), std::chrono::milliseconds(300));
}

}  // namespace
