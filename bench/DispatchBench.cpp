// Frame hook dispatch by the host against a plain loop of virtual calls doing the same work on
// the same components. Each iteration is one dispatch over all components (one GUI pass).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/gui/Gui.h"

namespace {

/// One hook's worth of work per call, the same in both loops.
class Ticker : public host::Component {
public:
    void update() override { ++count; }
    void fixedUpdate() override { ++count; }
    void onGui() override { ++count; }
    long long count = 0;
};

struct Stage {
    host::World world;
    std::vector<Ticker*> tickers;
    std::vector<host::Component*> raw;
    explicit Stage(int n) {
        for (int i = 0; i < n; ++i) {
            auto& t = world.createObject("t").addComponent<Ticker>();
            tickers.push_back(&t);
            raw.push_back(&t);
        }
        world.frame(0.0f);  // start hooks
    }
    long long total() const {
        long long sum = 0;
        for (auto* t : tickers) sum += t->count;
        return sum;
    }
};

template <class Hook>
void rawLoop(benchmark::State& state, Hook hook) {
    Stage s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (host::Component* c : s.raw) hook(*c);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(s.total());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Figure_UpdateDispatch_Baseline(benchmark::State& state) {
    rawLoop(state, [](host::Component& c) { c.update(); });
}
void Figure_UpdateDispatch_Measured(benchmark::State& state) {
    Stage s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.world.dispatchUpdate();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(s.total());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Figure_FixedUpdateDispatch_Baseline(benchmark::State& state) {
    rawLoop(state, [](host::Component& c) { c.fixedUpdate(); });
}
void Figure_FixedUpdateDispatch_Measured(benchmark::State& state) {
    Stage s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.world.dispatchFixedUpdate();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(s.total());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A GUI pass calls each hook from a fresh GUI matrix; the baseline pays for that too.
void Figure_GuiDispatch_Baseline(benchmark::State& state) {
    Stage s(static_cast<int>(state.range(0)));
    host::Gui& gui = s.world.gui();
    for (auto _ : state) {
        for (host::Component* c : s.raw) {
            gui.beginHook();
            c->onGui();
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(s.total());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void Figure_GuiDispatch_Measured(benchmark::State& state) {
    Stage s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.world.dispatchGuiPass();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(s.total());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// Objects without hooks cost the dispatch nothing: 10,000 idle objects next to 100 tickers.
void BM_UpdateDispatchWithIdleObjects(benchmark::State& state) {
    Stage s(100);
    for (int i = 0; i < 10000; ++i) s.world.createObject("idle").addComponent<host::Component>();
    s.world.frame(0.0f);
    for (auto _ : state) {
        s.world.dispatchUpdate();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(s.total());
}

BENCHMARK(Figure_UpdateDispatch_Baseline)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(Figure_UpdateDispatch_Measured)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(Figure_FixedUpdateDispatch_Baseline)->Arg(10000);
BENCHMARK(Figure_FixedUpdateDispatch_Measured)->Arg(10000);
BENCHMARK(Figure_GuiDispatch_Baseline)->Arg(10000);
BENCHMARK(Figure_GuiDispatch_Measured)->Arg(10000);
BENCHMARK(BM_UpdateDispatchWithIdleObjects);

}  // namespace
