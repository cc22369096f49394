// Unloading a scene (destroying its objects and components, releasing their memory). Linear
// means the 10,000-object unload costs at most 12 times the 1,000-object one; the figure sets
// one 10,000-object unload against twelve 1,000-object unloads timed back to back.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <malloc.h>
#include <chrono>
#include <string>

#include "platform/core/World.h"

namespace {

using Clock = std::chrono::steady_clock;

class Ticker : public host::Component {
public:
    void update() override { ++count; }
    void onGui() override { ++count; }
    long long count = 0;
};

std::string idOf(int i) {
    // Appended rather than "o" + ...: GCC 12 warns falsely (-Wrestrict) on that form at -O2.
    std::string id = "o";
    id += std::to_string(i);
    return id;
}

/// Groups of ten: a root with nine children, each object with a hooked component.
nlohmann::json sceneOf(int objects) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < objects; ++i) {
        nlohmann::json o = {{"id", idOf(i)}, {"components", {{{"class", "Ticker"}}}}};
        if (i % 10 != 0) o["parent"] = idOf(i - i % 10);
        list.push_back(std::move(o));
    }
    return {{"objects", list}};
}

struct Stage {
    host::World world;
    const nlohmann::json big;
    const nlohmann::json empty = {{"objects", nlohmann::json::array()}};
    // Where an unload's time goes: the load (destroying, and freeing what nothing can still be
    // using) and the frame after it (the rest of the release), and the heap one loaded object
    // holds, to tell the cache sizes from the algorithm.
    double destroySeconds = 0.0;
    double releaseSeconds = 0.0;
    double heapBytes = 0.0;
    explicit Stage(int objects) : big(sceneOf(objects)) { world.types().add<Ticker>("Ticker"); }
    /// Loads the scene untimed, runs a frame, then times its unload.
    double unloadSeconds() {
        const auto before = mallinfo2().uordblks;
        world.loadScene("Big", big, "big");
        world.frame(0.0f);
        heapBytes = static_cast<double>(mallinfo2().uordblks - before);
        const auto start = Clock::now();
        world.loadScene("Empty", empty, "empty");
        const auto mid = Clock::now();
        world.frame(0.0f);  // releases the rest
        const auto end = Clock::now();
        destroySeconds += std::chrono::duration<double>(mid - start).count();
        releaseSeconds += std::chrono::duration<double>(end - mid).count();
        return std::chrono::duration<double>(end - start).count();
    }
};

void BM_Unload(benchmark::State& state) {
    Stage s(static_cast<int>(state.range(0)));
    for (auto _ : state) state.SetIterationTime(s.unloadSeconds());
    const double objects = static_cast<double>(state.iterations() * state.range(0));
    state.counters["heap_per_object"] = s.heapBytes / static_cast<double>(state.range(0));
    state.counters["destroy_ns"] = s.destroySeconds * 1e9 / objects;
    state.counters["release_ns"] = s.releaseSeconds * 1e9 / objects;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Figure_UnloadLinear_Baseline(benchmark::State& state) {
    Stage s(static_cast<int>(state.range(0)) / 10);
    for (auto _ : state) {
        double seconds = 0.0;
        for (int i = 0; i < 12; ++i) seconds += s.unloadSeconds();
        state.SetIterationTime(seconds);
    }
}
void Figure_UnloadLinear_Measured(benchmark::State& state) {
    Stage s(static_cast<int>(state.range(0)));
    for (auto _ : state) state.SetIterationTime(s.unloadSeconds());
}

// Past 10,000 objects the scene outgrows the caches: the cost per object keeps rising while the
// work per object (instructions) stays the same.
BENCHMARK(BM_Unload)->Arg(1000)->Arg(10000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond);
// The argument is the large scene's size; the baseline unloads twelve scenes a tenth that size.
BENCHMARK(Figure_UnloadLinear_Baseline)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Figure_UnloadLinear_Measured)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
