// A steady frame of a level (BigHouseEvo) with both axes held. "gui_share" is the part of the
// frame spent in its GUI passes, timed on their own in the same state.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/GameComponents.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/resources/Resources.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

void BM_LevelFrame(benchmark::State& state) {
    host::World world;
    registerAllComponents(world.types());
    world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, world.log()));
    world.scenes().setDirectory(GAME_SCENE_DIR);
    if (!world.loadScene("BigHouseEvo")) {
        state.SkipWithError("the level did not load");
        return;
    }
    world.input().setAxis("Horizontal", 1.0f);
    world.input().setAxis("Vertical", 1.0f);
    for (int i = 0; i < 120; ++i) world.frame(kFrame);

    double frameSeconds = 0.0;
    double guiSeconds = 0.0;
    host::Gui& gui = world.gui();
    for (auto _ : state) {
        auto start = Clock::now();
        world.frame(kFrame);
        auto mid = Clock::now();
        // The frame's GUI phase again, on its own.
        gui.beginFrame();
        for (std::size_t pass = 0; pass < gui.passCount(); ++pass) {
            gui.beginPass(pass);
            world.dispatchGuiPass();
            gui.endPass();
        }
        gui.endFrame();
        auto end = Clock::now();
        frameSeconds += std::chrono::duration<double>(mid - start).count();
        guiSeconds += std::chrono::duration<double>(end - mid).count();
        state.SetIterationTime(std::chrono::duration<double>(mid - start).count());
    }
    state.counters["gui_share"] = frameSeconds > 0.0 ? guiSeconds / frameSeconds : 0.0;
}

BENCHMARK(BM_LevelFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
