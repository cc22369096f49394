// What a state snapshot of a level costs, against the frame it is taken after.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>

#include "app/GameComponents.h"
#include "app/StateDocument.h"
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

}  // namespace
