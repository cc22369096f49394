// The cost of one 1280 x 720 picture of the consent screen, against cairo filling the same
// surface once with a colour, in the same run.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "platform/core/World.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/render/FrameRenderer.h"
#include "platform/resources/Resources.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

void Figure_RenderFrame_Baseline(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 0.2, 0.3, 0.4);
        cairo_paint(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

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
