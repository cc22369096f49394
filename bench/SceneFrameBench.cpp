// Frames of large scenes: a lookup by tag in every frame wherever the tagged object lies,
// re-activating objects against creation order, and a frame's cost at two scene sizes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "gameplay/LookAtCam.h"
#include "platform/core/World.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

class Ticker : public host::Component {
public:
    void update() override { ++count; }
    long long count = 0;
};

/// `objects` objects with a hooked component, one in eleven a sign that faces the camera, and
/// the camera made first or last.
struct Scene {
    host::World world;
    std::vector<host::GameObject*> objects;
    Scene(int count, bool cameraLast) {
        if (!cameraLast) makeCamera();
        for (int i = 0; i < count; ++i) {
            host::GameObject& o = world.createObject("o");
            if (i % 11 == 0) {
                o.addComponent<LookAtCam>();
            } else {
                o.addComponent<Ticker>();
            }
            objects.push_back(&o);
        }
        if (cameraLast) makeCamera();
        for (int i = 0; i < 3; ++i) world.frame(kFrame);
    }
    void makeCamera() {
        host::GameObject& camera = world.createObject("Camera");
        camera.setTag("MainCamera");
        camera.transform().setLocalPosition({0.0f, 2.0f, -10.0f});
    }
};

void steadyFrames(benchmark::State& state, bool cameraLast) {
    Scene s(static_cast<int>(state.range(0)), cameraLast);
    for (auto _ : state) s.world.frame(kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Figure_TagLookup_Baseline(benchmark::State& state) { steadyFrames(state, false); }
void Figure_TagLookup_Measured(benchmark::State& state) { steadyFrames(state, true); }

/// Deactivates every object (untimed), then times re-activating them in one order and the
/// frame after it, where the hook lists take them in.
void reactivate(benchmark::State& state, bool reverse) {
    Scene s(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        for (host::GameObject* o : s.objects) o->setActive(false);
        s.world.frame(kFrame);
        const auto start = Clock::now();
        if (reverse) {
            for (auto it = s.objects.rbegin(); it != s.objects.rend(); ++it) (*it)->setActive(true);
        } else {
            for (host::GameObject* o : s.objects) o->setActive(true);
        }
        s.world.frame(kFrame);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Figure_ActivateReverse_Baseline(benchmark::State& state) { reactivate(state, false); }
void Figure_ActivateReverse_Measured(benchmark::State& state) { reactivate(state, true); }

/// Linear means a frame of 10,000 objects costs what ten frames of 1,000 cost.
void Figure_FrameLinear_Baseline(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)) / 10, false);
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) s.world.frame(kFrame);
    }
}
void Figure_FrameLinear_Measured(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), false);
    for (auto _ : state) s.world.frame(kFrame);
}

BENCHMARK(Figure_TagLookup_Baseline)->Arg(11000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_TagLookup_Measured)->Arg(11000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_ActivateReverse_Baseline)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_ActivateReverse_Measured)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_FrameLinear_Baseline)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_FrameLinear_Measured)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
