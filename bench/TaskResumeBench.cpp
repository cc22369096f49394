// Resuming tasks that wait one frame or a time, per resume, against one virtual call per task.
// Each iteration is one frame of a world that holds nothing but the tasks, so the frame's own
// fixed cost counts against the resumes (`BM_EmptyFrame` shows it).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/World.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// The baseline's call: the same counter bump in a component's hook, called through the base
/// class as the host calls hooks, so that the compiler cannot resolve it and fold the loop.
class Bumper : public host::Component {
public:
    void update() override { ++count; }
    long long count = 0;
};

class Sleeper : public host::Component {
public:
    host::Task EveryFrame() {
        for (;;) {
            ++count;
            co_await host::WaitForNextFrame{};
        }
    }
    host::Task EveryTick() {
        for (;;) {
            ++count;
            co_await host::WaitForSeconds{0.0f};
        }
    }
    long long count = 0;
};

host::Task freeEveryFrame(long long& count) {
    for (;;) {
        ++count;
        co_await host::WaitForNextFrame{};
    }
}
host::Task freeEveryTick(long long& count) {
    for (;;) {
        ++count;
        co_await host::WaitForSeconds{0.0f};
    }
}

struct Stage {
    host::World world;
    std::vector<Sleeper*> sleepers;
    std::vector<long long> counts;
    explicit Stage(int tasks) : counts(static_cast<std::size_t>(tasks), 0) {
        for (int i = 0; i < tasks; ++i) sleepers.push_back(&world.createObject("s").addComponent<Sleeper>());
    }
};

int tasksOf(const benchmark::State& state) { return static_cast<int>(state.range(1)); }

/// One frame of a world that holds nothing but the tasks.
template <class Start>
void resumeLoop(benchmark::State& state, Start start) {
    const int tasks = tasksOf(state);
    Stage s(tasks);
    for (int i = 0; i < tasks; ++i) start(s, i);
    s.world.frame(kFrame);
    for (auto _ : state) s.world.frame(kFrame);
    state.SetItemsProcessed(state.iterations() * tasks);
}

void virtualLoop(benchmark::State& state) {
    const int tasks = tasksOf(state);
    host::World world;
    std::vector<host::Component*> raw;
    for (int i = 0; i < tasks; ++i) raw.push_back(&world.createObject("b").addComponent<Bumper>());
    for (auto _ : state) {
        for (host::Component* c : raw) c->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * tasks);
}

void BM_EmptyFrame(benchmark::State& state) {
    host::World world;
    world.frame(kFrame);
    for (auto _ : state) world.frame(kFrame);
}

void Figure_TaskResumeMember_Baseline(benchmark::State& state) { virtualLoop(state); }
void Figure_TaskResumeMember_Measured(benchmark::State& state) {
    const bool frame = state.range(0) == 0;
    resumeLoop(state, [frame](Stage& s, int i) {
        Sleeper& w = *s.sleepers[static_cast<std::size_t>(i)];
        (void)w.startTask(frame ? w.EveryFrame() : w.EveryTick());
    });
}
void Figure_TaskResumeFree_Baseline(benchmark::State& state) { virtualLoop(state); }
void Figure_TaskResumeFree_Measured(benchmark::State& state) {
    const bool frame = state.range(0) == 0;
    resumeLoop(state, [frame](Stage& s, int i) {
        Sleeper& w = *s.sleepers[static_cast<std::size_t>(i)];
        long long& n = s.counts[static_cast<std::size_t>(i)];
        (void)w.startTask(frame ? freeEveryFrame(n) : freeEveryTick(n));
    });
}

// First argument 0: waiting for the next frame, 1: waiting a time; the second is the tasks.
void sizes(benchmark::internal::Benchmark* b) {
    for (int wait : {0, 1}) {
        for (int tasks : {100, 1000, 10000}) b->Args({wait, tasks});
    }
}
BENCHMARK(Figure_TaskResumeMember_Baseline)->Apply(sizes);
BENCHMARK(Figure_TaskResumeMember_Measured)->Apply(sizes);
BENCHMARK(Figure_TaskResumeFree_Baseline)->Apply(sizes);
BENCHMARK(Figure_TaskResumeFree_Measured)->Apply(sizes);
BENCHMARK(BM_EmptyFrame);

}  // namespace
