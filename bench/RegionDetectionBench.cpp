// Frame pace of a start-up scene while the geolocation request is out, against the same scene
// with the country already decided. Each iteration is one 60 fps frame; "max_us" is the slowest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "tests/region/DetectionStage.h"
#include "tests/region/GeoServer.h"

namespace {

using Clock = std::chrono::steady_clock;

/// Times frames one by one; `between` runs untimed before each frame.
template <class Between>
void timeFrames(benchmark::State& state, region_test::DetectionStage& stage, Between between) {
    double slowest = 0.0;
    for (auto _ : state) {
        between();
        const auto start = Clock::now();
        stage.t.world.frame(testing_support::TestWorld::kFrame);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
    }
    state.counters["max_us"] = slowest * 1e6;
}

void BM_FrameWhileRequestIsOut(benchmark::State& state) {
    region_test::GeoServer server;
    server.hold();  // the handler blocks: the answer never comes while we measure
    region_test::DetectionStage stage;
    CountryDetection& d = stage.detector(server.url());
    if (!stage.reach(server)) {
        state.SkipWithError("the request did not reach the server");
        return;
    }
    int restarts = 0;
    timeFrames(state, stage, [&] {
        // After the 8-second give-up a new locate sends a new request.
        if (d.done) {
            d.LocateNow();
            ++restarts;
        }
    });
    state.counters["restarts"] = restarts;
    if (d.success) state.SkipWithError("the held request was answered");
    server.release();
}
BENCHMARK(BM_FrameWhileRequestIsOut)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FrameAfterTheCountryIsDecided(benchmark::State& state) {
    region_test::GeoServer server;
    region_test::DetectionStage stage;
    // A consent-region code keeps the scene (no load of "Menu").
    stage.prefs().setString("CountryCode", "DE");
    CountryDetection& d = stage.detector(server.url());
    if (!d.done) {
        state.SkipWithError("the stored code was not used");
        return;
    }
    timeFrames(state, stage, [] {});
}
BENCHMARK(BM_FrameAfterTheCountryIsDecided)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
