// RunComparison on pairs of large texts, against a floor that only tokenises the same texts.
//
// The texts of one shape and size are made once and kept while that shape and size is being
// measured; the next pair replaces them, so at most one pair is held at a time.
//
// On Linux, RunComparison's first call on each pair also reports how far it raised the
// process's peak resident memory, per node of both trees: the kernel's peak counter is reset
// to the current resident size just before the call (write 5 to /proc/self/clear_refs).

#include "shapes.h"
#include "tree/comparison.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

namespace {

constexpr std::size_t kSizes[] = {10'000, 100'000, 1'000'000, 10'000'000};

const ShapeTexts& Texts(std::string_view shape, std::size_t nodes)
{
    static std::string heldShape;
    static std::size_t heldNodes = 0;
    static ShapeTexts held;
    if (heldShape != shape || heldNodes != nodes) {
        held = {};
        held = MakeShapeTexts(shape, nodes);
        heldShape = shape;
        heldNodes = nodes;
    }
    return held;
}

// A field of /proc/self/status in bytes, or -1 where there is none.
double StatusBytes(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) {
            return std::stod(line.substr(field.size() + 1)) * 1024.0;
        }
    }
    return -1.0;
}

// How far one call raises the peak resident size, or -1 where that cannot be read.
double PeakGrowth(const ShapeTexts& texts)
{
    std::ofstream clear("/proc/self/clear_refs");
    if (!clear || !(clear << "5" << std::flush)) {
        return -1.0;
    }
    const double before = StatusBytes("VmRSS:");
    benchmark::DoNotOptimize(RunComparison(texts.first, texts.second));
    const double peak = StatusBytes("VmHWM:");
    return before < 0 || peak < 0 ? -1.0 : peak - before;
}

void SetRates(benchmark::State& state, const ShapeTexts& texts, std::size_t nodes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(texts.first.size() + texts.second.size()));
    // Seconds per node of the first tree, shown with an SI prefix (ns).
    state.counters["per_node"] = benchmark::Counter(static_cast<double>(nodes),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void RunComparisonBench(benchmark::State& state, std::string_view shape)
{
    const auto nodes = static_cast<std::size_t>(state.range(0));
    const ShapeTexts& texts = Texts(shape, nodes);
    const std::string line = RunComparison(texts.first, texts.second);
    if (line != texts.line) {
        state.SkipWithError(("wrong line " + line + ", expected " + texts.line).c_str());
        return;
    }
    const double growth = PeakGrowth(texts);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunComparison(texts.first, texts.second));
    }
    SetRates(state, texts, nodes);
    state.counters["peak_bytes_per_node"] = growth / (2.0 * static_cast<double>(nodes));
}

std::int64_t SumOfTokens(std::string_view text)
{
    std::int64_t sum = 0;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end) {
        while (at != end && *at == ' ') {
            ++at;
        }
        std::int32_t value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc()) {
            throw std::runtime_error("not an integer");
        }
        sum += value;
        at = next;
    }
    return sum;
}

void FloorBench(benchmark::State& state, std::string_view shape)
{
    const auto nodes = static_cast<std::size_t>(state.range(0));
    const ShapeTexts& texts = Texts(shape, nodes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SumOfTokens(texts.first) + SumOfTokens(texts.second));
    }
    SetRates(state, texts, nodes);
}

const bool kRegistered = [] {
    for (std::string_view shape : kShapes) {
        for (const std::size_t nodes : kSizes) {
            const auto size = static_cast<std::int64_t>(nodes);
            benchmark::RegisterBenchmark(("RunComparison/" + std::string(shape)).c_str(),
                                         RunComparisonBench, shape)
                ->Arg(size)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("Floor/" + std::string(shape)).c_str(), FloorBench, shape)
                ->Arg(size)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
