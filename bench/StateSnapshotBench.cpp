// What a state snapshot of a level costs, against the frame it is taken after; and what the
// inspections (state document, tree, path hint) cost on a deep chain against a flat scene of as
// many objects, and on a chain four times as long.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "app/GameComponents.h"
#include "app/SceneListing.h"
#include "app/StateDocument.h"
#include "platform/core/NearestNames.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

namespace {

struct Level {
    host::World world;
    Level() {
        registerAllComponents(world.types());
        world.scenes().setDirectory(GAME_SCENE_DIR);
        world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, world.log()));
        world.loadScene("BigHouseEvo");
        for (int i = 0; i < 10; ++i) world.frame(1.0f / 60.0f);
    }
};

void StateSnapshot_Frame(benchmark::State& state) {
    Level level;
    for (auto _ : state) level.world.frame(1.0f / 60.0f);
}
BENCHMARK(StateSnapshot_Frame);

void StateSnapshot_Document(benchmark::State& state) {
    Level level;
    for (auto _ : state) benchmark::DoNotOptimize(stateDocument(level.world));
}
BENCHMARK(StateSnapshot_Document);

void StateSnapshot_Text(benchmark::State& state) {
    Level level;
    for (auto _ : state) benchmark::DoNotOptimize(stateDocument(level.world).dump(2));
}
BENCHMARK(StateSnapshot_Text);

/// A scene of plain objects, each the child of the one before (a chain) or all at the top, loaded
/// and also written to a scene folder of its own for the tree.
/// The prefix and the number; appended because GCC 12 warns falsely on "o" + ... at -O2.
std::string numbered(char prefix, int i) {
    std::string out(1, prefix);
    out += std::to_string(i);
    return out;
}

struct Objects {
    host::World world;
    std::filesystem::path folder;
    std::string name;
    Objects(int count, bool chain) {
        nlohmann::json objects = nlohmann::json::array();
        for (int i = 0; i < count; ++i) {
            nlohmann::json o = {{"id", numbered('o', i)}, {"name", numbered('N', i)}};
            if (chain && i > 0) o["parent"] = numbered('o', i - 1);
            objects.push_back(std::move(o));
        }
        const nlohmann::json description = {{"objects", std::move(objects)}};
        name = std::string(chain ? "Chain" : "Flat") + std::to_string(count);
        folder = std::filesystem::temp_directory_path() / ("bench-objects-" + name);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (name + ".json")) << description.dump();
        world.scenes().setDirectory(folder);
        world.loadScene(name, description, name + ".json");
    }
    ~Objects() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

/// Counts what is written and keeps none of it.
class NullBuffer final : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

double documentSeconds(const host::World& world) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(stateDocument(world).dump());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Figure_DocumentDeepChain_Baseline(benchmark::State& state) {
    const Objects flat(static_cast<int>(state.range(0)), false);
    for (auto _ : state) state.SetIterationTime(documentSeconds(flat.world));
}
void Figure_DocumentDeepChain_Measured(benchmark::State& state) {
    const Objects chain(static_cast<int>(state.range(0)), true);
    for (auto _ : state) state.SetIterationTime(documentSeconds(chain.world));
}
BENCHMARK(Figure_DocumentDeepChain_Baseline)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Figure_DocumentDeepChain_Measured)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The argument is the long chain's length; the baseline makes four documents of a chain a
// quarter as long.
void Figure_DocumentLinear_Baseline(benchmark::State& state) {
    const Objects chain(static_cast<int>(state.range(0)) / 4, true);
    for (auto _ : state) {
        double seconds = 0.0;
        for (int i = 0; i < 4; ++i) seconds += documentSeconds(chain.world);
        state.SetIterationTime(seconds);
    }
}
void Figure_DocumentLinear_Measured(benchmark::State& state) {
    const Objects chain(static_cast<int>(state.range(0)), true);
    for (auto _ : state) state.SetIterationTime(documentSeconds(chain.world));
}
BENCHMARK(Figure_DocumentLinear_Baseline)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Figure_DocumentLinear_Measured)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

void printTree(Objects& objects) {
    NullBuffer buffer;
    std::ostream out(&buffer);
    std::string error;
    printSceneTree(objects.world, objects.name, out, error);
}

void Figure_TreeDeepChain_Baseline(benchmark::State& state) {
    Objects flat(static_cast<int>(state.range(0)), false);
    for (auto _ : state) printTree(flat);
}
void Figure_TreeDeepChain_Measured(benchmark::State& state) {
    Objects chain(static_cast<int>(state.range(0)), true);
    for (auto _ : state) printTree(chain);
}
BENCHMARK(Figure_TreeDeepChain_Baseline)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(Figure_TreeDeepChain_Measured)->Arg(20000)->Unit(benchmark::kMillisecond);

void Figure_PathHintDeepChain_Baseline(benchmark::State& state) {
    const Objects flat(static_cast<int>(state.range(0)), false);
    for (auto _ : state) benchmark::DoNotOptimize(host::objectPathHint(flat.world, "N0/N1/Nx"));
}
void Figure_PathHintDeepChain_Measured(benchmark::State& state) {
    const Objects chain(static_cast<int>(state.range(0)), true);
    for (auto _ : state) benchmark::DoNotOptimize(host::objectPathHint(chain.world, "N0/N1/Nx"));
}
BENCHMARK(Figure_PathHintDeepChain_Baseline)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(Figure_PathHintDeepChain_Measured)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
