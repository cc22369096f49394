// What the portable number text costs next to the standard library's charconv, which the
// browser build lacks: the same floats written shortest and read back. No target: it shows the
// price the browser pays per number in its log lines and state documents.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/text/FloatChars.h"

namespace {

// Game-sized values: positions, times, scales, with a few of every magnitude.
const std::vector<float>& values() {
    static const std::vector<float> v = [] {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> everyday(-2000.0f, 2000.0f);
        std::uniform_int_distribution<int> exponent(-30, 30);
        std::vector<float> out;
        for (int i = 0; i < 1024; ++i)
            out.push_back(i % 8 == 0 ? everyday(random) * std::pow(10.0f, static_cast<float>(exponent(random)))
                                     : everyday(random));
        return out;
    }();
    return v;
}

const std::vector<std::string>& texts() {
    static const std::vector<std::string> t = [] {
        std::vector<std::string> out;
        for (float v : values()) {
            char buf[64];
            out.emplace_back(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        }
        return out;
    }();
    return t;
}

template <class Write>
void writeAll(benchmark::State& state, Write write) {
    char buf[64];
    for (auto _ : state) {
        for (float v : values()) {
            const auto r = write(buf, buf + sizeof buf, v);
            benchmark::DoNotOptimize(r.ptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(values().size()));
}

template <class Read>
void readAll(benchmark::State& state, Read read) {
    for (auto _ : state) {
        for (const std::string& t : texts()) {
            float v = 0.0f;
            read(t.data(), t.data() + t.size(), v);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(texts().size()));
}

auto stdWrite = [](char* first, char* last, float v) { return std::to_chars(first, last, v); };
auto portableWrite = [](char* first, char* last, float v) { return host::portable::toChars(first, last, v); };
auto stdRead = [](const char* first, const char* last, float& v) { return std::from_chars(first, last, v); };
auto portableRead = [](const char* first, const char* last, float& v) {
    return host::portable::fromChars(first, last, v);
};

void Figure_ShortestFloatText_Baseline(benchmark::State& state) { writeAll(state, stdWrite); }
void Figure_ShortestFloatText_Measured(benchmark::State& state) { writeAll(state, portableWrite); }
void Figure_FloatTextRead_Baseline(benchmark::State& state) { readAll(state, stdRead); }
void Figure_FloatTextRead_Measured(benchmark::State& state) { readAll(state, portableRead); }
// The floor against an identical copy of itself: the ratio the figures above are read against.
void Figure_ShortestFloatFloorCopy_Baseline(benchmark::State& state) { writeAll(state, stdWrite); }
void Figure_ShortestFloatFloorCopy_Measured(benchmark::State& state) { writeAll(state, stdWrite); }

}  // namespace

BENCHMARK(Figure_ShortestFloatText_Baseline);
BENCHMARK(Figure_ShortestFloatText_Measured);
BENCHMARK(Figure_FloatTextRead_Baseline);
BENCHMARK(Figure_FloatTextRead_Measured);
BENCHMARK(Figure_ShortestFloatFloorCopy_Baseline);
BENCHMARK(Figure_ShortestFloatFloorCopy_Measured);
