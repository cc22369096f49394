// The cost of one 1280 x 720 picture of the consent screen, against cairo filling the same
// surface once with a colour, in the same run.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "bench/CairoFill.h"
#include "platform/core/World.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/render/FrameRenderer.h"
#include "platform/resources/Resources.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

void Figure_RenderFrame_Baseline(benchmark::State& state) { cairoFillFloor(state, kWidth, kHeight); }

void Figure_RenderFrame_Measured(benchmark::State& state) {
    host::World world;
    registerAllComponents(world.types());
    world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, world.log()));
    world.scenes().setDirectory(GAME_SCENE_DIR);
    world.screen() = host::Screen{kWidth, kHeight};
    // A stored country: the consent panel, flag, globe and vignette without a network request.
    world.prefs().setString("CountryCode", "DE");
    if (!world.loadScene("Startup")) {
        state.SkipWithError(world.lastSceneError().c_str());
        return;
    }
    for (int i = 0; i < 30; ++i) world.frame(1.0f / 60.0f);
    host::render::FrameRenderer renderer(world);
    std::string error;
    for (auto _ : state) {
        if (!renderer.render(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(renderer.pixels());
    }
}

}  // namespace

BENCHMARK(Figure_RenderFrame_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_RenderFrame_Measured)->Unit(benchmark::kMicrosecond);
