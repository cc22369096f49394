#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/log/Log.h"

namespace testing_support {

/// A world with a capturing log and a deterministic 60 fps driver.
struct TestWorld {
    host::World world;
    std::shared_ptr<host::CaptureLogSink> log = std::make_shared<host::CaptureLogSink>();

    TestWorld() { world.log().addSink(log); }

    static constexpr float kFrame = 1.0f / 60.0f;
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world.frame(dt);
    }
    /// Runs frames until at least `seconds` of game time have passed.
    void runFor(float seconds, float dt = kFrame) {
        const double end = world.time().timeAsDouble() + seconds;
        while (world.time().timeAsDouble() < end) world.frame(dt);
    }
    std::vector<std::string> lines() const { return log->texts(); }
};

}  // namespace testing_support
