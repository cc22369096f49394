// One steady BigTownEvo frame at 1280 x 720 drawn by each backend (gl up to glFinish), the same
// with the camera moving (every picture a new 3D view), and the PNG write of a level picture. Each against its floor,
// timed in the same run: for the frames a cairo fill of a surface of the same size; for the PNG a raw write of the same
// bytes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameComponents.h"
#include "bench/CairoFill.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/PngWriter.h"
#include "platform/resources/Resources.h"

namespace {

// Sets up a level, draws it in a timed loop and reports the cost per picture, with a second pair
// of benchmarks for saving one drawn picture to disk. A Level loads the scene and runs it for a
// while; renderLevel then draws that world repeatedly without advancing it, so only drawing is
// inside the loop. For the file benchmarks, Picture draws one such frame and keeps a copy of its
// bytes, which both the raw write and the PNG write start from. A failure in set-up or drawing
// ends the benchmark through SkipWithError with a reason instead of a figure.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Level {
    host::World world;
    bool loaded = false;
    // Component types, resources, the scene folder and the screen size are set before loadScene,
    // so the load finds them in place. A failed load leaves `loaded` false, and users must check
    // it before drawing.
    Level() {
        registerAllComponents(world.types());
        world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, world.log()));
        world.scenes().setDirectory(GAME_SCENE_DIR);
        world.screen() = host::Screen{kWidth, kHeight};
        loaded = world.loadScene("BigTownEvo");
        world.input().setAxis("Vertical", 1.0f);
        // Sixty frames of 1/60 s run one simulated second with the Vertical axis held at 1. After
        // a failed load none are run.
        for (int i = 0; loaded && i < 60; ++i) world.frame(1.0f / 60.0f);
    }
};

void fillBaseline(benchmark::State& state) { cairoFillFloor(state, kWidth, kHeight); }

/// `moving`: the camera moves by a millimetre before each picture, to and fro, so that nothing of
/// the last picture's 3D view can be kept while the frame stays the steady one.
void renderLevel(benchmark::State& state, host::render::Backend backend, bool moving = false) {
    Level level;
    if (!level.loaded) {
        state.SkipWithError(level.world.lastSceneError().c_str());
        return;
    }
    // The renderer is built on the level's world, so it is declared after `level` and destroyed
    // before it.
    host::render::FrameRenderer renderer(level.world, backend);
    std::string error;
    // This first picture is drawn outside the loop, so one-time work it triggers isn't timed, and
    // a backend that cannot draw is reported before timing starts.
    if (!renderer.render(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    host::GameObject* camera = level.world.mainCamera();
    // Only the moving variants need a camera object here; the steady ones go on without one.
    if (moving && camera == nullptr) {
        state.SkipWithError("no main camera");
        return;
    }
    float step = 0.001f;
    for (auto _ : state) {
        if (moving) {
            // From a start at x, the first picture is drawn at about x + 0.001, the second back at
            // about x, and so on, so the view doesn't drift however many iterations run.
            camera->transform().setPosition(camera->transform().position() + host::Vec3(step, 0.0f, 0.0f));
            step = -step;
        }
        if (!renderer.render(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(renderer.drawData().layer.data());
    }
    state.counters["shapes"] = static_cast<double>(renderer.drawData().shapes.size());
}

void Figure_RenderLevelCairo_Baseline(benchmark::State& state) { fillBaseline(state); }
void Figure_RenderLevelCairo_Measured(benchmark::State& state) { renderLevel(state, host::render::Backend::Cairo); }
void Figure_RenderLevelGl_Baseline(benchmark::State& state) { fillBaseline(state); }
void Figure_RenderLevelGl_Measured(benchmark::State& state) { renderLevel(state, host::render::Backend::Gl); }
void Figure_RenderLevelCairoMoving_Baseline(benchmark::State& state) { fillBaseline(state); }
void Figure_RenderLevelCairoMoving_Measured(benchmark::State& state) {
    renderLevel(state, host::render::Backend::Cairo, true);
}
void Figure_RenderLevelGlMoving_Baseline(benchmark::State& state) { fillBaseline(state); }
void Figure_RenderLevelGlMoving_Measured(benchmark::State& state) {
    renderLevel(state, host::render::Backend::Gl, true);
}

// The pixels are copied because the level and renderer that made them are gone once make()
// returns. Both PNG benchmarks use the same path and remove the file after their loops.
struct Picture {
    std::vector<unsigned char> pixels;
    int stride = 0;
    std::string path = (std::filesystem::temp_directory_path() / "bench_snapshot.png").string();
    bool make(std::string& error) {
        Level level;
        if (!level.loaded) {
            error = level.world.lastSceneError();
            return false;
        }
        host::render::FrameRenderer renderer(level.world);
        if (!renderer.render(error)) return false;
        stride = renderer.stride();
        // The size counts whole rows of `stride` bytes, including any padding: a stride of 5120
        // would give 5120 * 720 = 3,686,400 bytes.
        pixels.assign(renderer.pixels(), renderer.pixels() + static_cast<std::size_t>(stride) * kHeight);
        return true;
    }
};

// A level picture to write, or the benchmark skipped with the reason.
bool preparePicture(benchmark::State& state, Picture& picture, std::string& error) {
    if (picture.make(error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

void Figure_SnapshotPng_Baseline(benchmark::State& state) {
    Picture picture;
    std::string error;
    if (!preparePicture(state, picture, error)) return;
    for (auto _ : state) {
        std::FILE* f = std::fopen(picture.path.c_str(), "wb");
        // With an element size of 1, fwrite returns a byte count, so a partial write is caught
        // too. A null file stops the test before fwrite is reached.
        if (f == nullptr || std::fwrite(picture.pixels.data(), 1, picture.pixels.size(), f) != picture.pixels.size()) {
            state.SkipWithError("cannot write the raw picture");
            if (f != nullptr) std::fclose(f);
            break;
        }
        // Closing is part of the timed work, as it hands over whatever stdio still buffers.
        std::fclose(f);
    }
    std::filesystem::remove(picture.path);
}

void Figure_SnapshotPng_Measured(benchmark::State& state) {
    Picture picture;
    std::string error;
    if (!preparePicture(state, picture, error)) return;
    for (auto _ : state) {
        if (!host::render::PngWriter::write(picture.path, picture.pixels.data(), kWidth, kHeight, picture.stride,
                                            error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    // The size is read before the file is removed, and is that of the last PNG written.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(picture.path));
    std::filesystem::remove(picture.path);
}

}  // namespace

BENCHMARK(Figure_RenderLevelCairo_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_RenderLevelCairo_Measured)->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_RenderLevelGl_Baseline)->Unit(benchmark::kMicrosecond);
// Wall time is used because waiting in glFinish for work done elsewhere need not show up as CPU
// time of this thread.
BENCHMARK(Figure_RenderLevelGl_Measured)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_RenderLevelCairoMoving_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_RenderLevelCairoMoving_Measured)->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_RenderLevelGlMoving_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_RenderLevelGlMoving_Measured)->UseRealTime()->Unit(benchmark::kMicrosecond);
// Both sides of this pair use wall time, so time spent blocked on file I/O counts in each.
BENCHMARK(Figure_SnapshotPng_Baseline)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Figure_SnapshotPng_Measured)->UseRealTime()->Unit(benchmark::kMicrosecond);
