// RunComparison on pairs of large texts, against a floor that only tokenises the same texts.
//
//   comparison_bench [benchmark flags]        repeated calls, and the first call of a process
//   comparison_bench --steps                  the time of each step of a request, two tables
//   comparison_bench --child=WHAT SHAPE NODES one measurement in this process (WHAT is request,
//                                             floor or steps); the two above start these
//
// Repeated calls (RunComparison/..., Floor/...): the texts of one shape and size are made once
// and kept while that shape and size is being measured; the next pair replaces them, so at most
// one pair is held at a time. On Linux, RunComparison's first call on each pair also reports how
// far it raised the process's peak resident memory, per node of both trees: the kernel's peak
// counter is reset to the current resident size just before the call (ResetPeakResident). On
// Windows, which cannot reset it, the peak_bytes_per_node column is left out.
//
// First call (FirstCall/...): each measurement runs in a child, this program started afresh
// (RunSelf). The child makes the texts, hands the memory freed while making them back to the
// system (ReleaseFreedMemory), so that the call meets fresh pages as the first click in a
// freshly started window does, times one call and writes its figures to its standard output as
// "name value" lines. The request and the floor each get a child of their own, the floor too
// meeting its code and data for the first time; the two take turns in going first.

#include "process.h"
#include "shapes.h"
#include "tree/comparison.h"
#include "tree/difference.h"
#include "tree/tree.h"
#include "explain/where.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr std::size_t kSizes[] = {10'000, 100'000, 1'000'000, 10'000'000};
// Nodes of the record shapes for texts of about 1, 10 and 100 MB.
constexpr std::size_t kDifferingSizes[] = {170'000, 1'700'000, 17'000'000};
constexpr std::size_t kStepSizes[] = {1'000'000, 10'000'000};
constexpr int kRuns = 5; // fresh processes per first-call figure, runs per step figure

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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

// How far one call of `request` raises the peak resident size, or -1 where that cannot be read.
template <class Request>
double PeakGrowth(const ShapeTexts& texts, const Request& request)
{
    if (!ResetPeakResident()) {
        return -1.0;
    }
    const double before = ResidentBytes();
    benchmark::DoNotOptimize(request(texts.first, texts.second));
    const double peak = PeakResidentBytes();
    return before < 0 || peak < 0 ? -1.0 : peak - before;
}

double PeakGrowth(const ShapeTexts& texts)
{
    return PeakGrowth(texts, [](std::string_view first, std::string_view second) {
        return RunComparison(first, second);
    });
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
    if (growth >= 0) {
        state.counters["peak_bytes_per_node"] = growth / (2.0 * static_cast<double>(nodes));
    }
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

std::int64_t Floor(const ShapeTexts& texts)
{
    return SumOfTokens(texts.first) + SumOfTokens(texts.second);
}

void FloorBench(benchmark::State& state, std::string_view shape)
{
    const auto nodes = static_cast<std::size_t>(state.range(0));
    const ShapeTexts& texts = Texts(shape, nodes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Floor(texts));
    }
    SetRates(state, texts, nodes);
}

// RunComparisonWithPlaces, each call followed by one of RunComparison on the same texts, so
// that both meet the same load: `request_ms` is RunComparison's mean, `ratio` the twin's time
// over it; `differences` the answer's entries; on Linux, the peak each raises per node of both
// trees, the twin's (peak_bytes_per_node) and RunComparison's (request_peak_bytes_per_node). Two seconds of pairs at least, so that even the largest texts give a few.
void WithPlacesBench(benchmark::State& state, std::string_view shape)
{
    const auto nodes = static_cast<std::size_t>(state.range(0));
    const ShapeTexts& texts = Texts(shape, nodes);
    const Answer answer = RunComparisonWithPlaces(texts.first, texts.second);
    if (answer.line != texts.line || answer.places.firstMarks.empty()) {
        state.SkipWithError(("wrong answer " + answer.line + ", expected " + texts.line).c_str());
        return;
    }
    // The peak of each, the twin's first, each from an empty cache of blocks.
    ReleaseCachedBlocks();
    const double twinGrowth =
        PeakGrowth(texts, [](std::string_view first, std::string_view second) {
            return RunComparisonWithPlaces(first, second);
        });
    ReleaseCachedBlocks();
    const double requestGrowth = PeakGrowth(texts);
    double twin = 0;
    double request = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(RunComparisonWithPlaces(texts.first, texts.second));
        const Clock::time_point middle = Clock::now();
        benchmark::DoNotOptimize(RunComparison(texts.first, texts.second));
        const double seconds = std::chrono::duration<double>(middle - start).count();
        state.SetIterationTime(seconds);
        twin += seconds;
        request += SecondsSince(middle);
    }
    SetRates(state, texts, nodes);
    state.counters["request_ms"] = 1000.0 * request / static_cast<double>(state.iterations());
    state.counters["ratio"] = twin / request;
    state.counters["differences"] = static_cast<double>(answer.differences.total);
    if (twinGrowth >= 0 && requestGrowth >= 0) {
        state.counters["peak_bytes_per_node"] = twinGrowth / (2.0 * static_cast<double>(nodes));
        state.counters["request_peak_bytes_per_node"] =
            requestGrowth / (2.0 * static_cast<double>(nodes));
    }
}

// The root of a built tree, taken as RunComparison takes it.
const tUzel& Root(const tStrom& tree)
{
    return tree.nodes.front();
}

// As a child writes them, and as the table heads them.
constexpr std::array<std::string_view, 7> kStepNames = {"parse",   "check", "build", "balance",
                                                        "compare", "free",  "total"};
constexpr std::array<std::string_view, 7> kStepHeads = {
    "parse both", "check", "build both", "balance", "compare", "free", "total"};

// Seconds of each step of kStepNames for one request on `texts`, made with the public steps in
// RunComparison's order, each run only when the one before passed (a step not run takes 0),
// and each sequence dropped once its tree is built. "free" is the end of the request, when both
// trees go. Throws std::runtime_error when the line differs from the expected one.
std::array<double, kStepNames.size()> TimeSteps(const ShapeTexts& texts)
{
    std::array<double, kStepNames.size()> seconds{};
    const Clock::time_point start = Clock::now();
    Clock::time_point mark = start;
    const auto lap = [&seconds, &mark](std::size_t step) {
        const Clock::time_point now = Clock::now();
        seconds[step] = std::chrono::duration<double>(now - mark).count();
        mark = now;
    };
    std::string line = "-1";
    {
        tPole firstSequence = ParseSequence(texts.first);
        tPole secondSequence = ParseSequence(texts.second);
        lap(0);
        std::ptrdiff_t firstPosition = -1;
        std::ptrdiff_t secondPosition = -1;
        const bool encoded = CheckSequence(firstSequence, firstPosition) &&
                             CheckSequence(secondSequence, secondPosition);
        lap(1);
        if (encoded) {
            const auto firstTree = BuildTree(firstSequence);
            tPole().swap(firstSequence);
            const auto secondTree = BuildTree(secondSequence);
            tPole().swap(secondSequence);
            lap(2);
            const bool balanced = IsBalanced(Root(firstTree));
            lap(3);
            line =
                balanced ? ResultLine(ClassifyDifference(Root(firstTree), Root(secondTree))) : "0";
            lap(4);
        }
    }
    lap(5);
    seconds[6] = SecondsSince(start);
    if (line != texts.line) {
        throw std::runtime_error("wrong line " + line + ", expected " + texts.line);
    }
    return seconds;
}

using Figures = std::map<std::string, double, std::less<>>;

// This program again as "--child=what shape nodes", and the "name value" lines it wrote.
// Throws std::runtime_error when it cannot be started or does not end well.
Figures RunChild(std::string_view what, std::string_view shape, std::size_t nodes)
{
    std::string output;
    try {
        output =
            RunSelf({"--child=" + std::string(what), std::string(shape), std::to_string(nodes)});
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string(error.what()) + ": " + std::string(what) + " " +
                                 std::string(shape) + " " + std::to_string(nodes));
    }
    Figures figures;
    std::size_t at = 0;
    while (at < output.size()) {
        const std::size_t end = std::min(output.find('\n', at), output.size());
        const std::string line = output.substr(at, end - at);
        const std::size_t space = line.find(' ');
        if (space != std::string::npos) {
            figures[line.substr(0, space)] = std::stod(line.substr(space + 1));
        }
        at = end + 1;
    }
    return figures;
}

double Figure(const Figures& figures, std::string_view name)
{
    const auto found = figures.find(name);
    if (found == figures.end()) {
        throw std::runtime_error("the child wrote no " + std::string(name));
    }
    return found->second;
}

// One measurement in a fresh process: the body of a child. Returns the exit status.
int ChildMain(std::string_view what, std::string_view shape, std::size_t nodes)
{
    const bool request = what == "request";
    if (!request && what != "floor" && what != "steps") {
        std::fprintf(stderr, "unknown measurement %.*s\n", static_cast<int>(what.size()),
                     what.data());
        return 2;
    }
    const ShapeTexts texts = MakeShapeTexts(shape, nodes);
    ReleaseFreedMemory();
    if (what == "steps") {
        const auto seconds = TimeSteps(texts);
        for (std::size_t k = 0; k < kStepNames.size(); ++k) {
            std::printf("%.*s %.9f\n", static_cast<int>(kStepNames[k].size()), kStepNames[k].data(),
                        seconds[k]);
        }
        return 0;
    }
    const bool peakKnown = ResetPeakResident();
    const double residentBefore = ResidentBytes();
    const long faultsBefore = PageFaults();
    const Clock::time_point start = Clock::now();
    std::string line;
    if (request) {
        line = RunComparison(texts.first, texts.second);
    } else {
        benchmark::DoNotOptimize(Floor(texts));
    }
    const double seconds = SecondsSince(start);
    const long faults = PageFaults() - faultsBefore;
    const double peak = PeakResidentBytes();
    if (request && line != texts.line) {
        std::fprintf(stderr, "wrong line %s, expected %s\n", line.c_str(), texts.line.c_str());
        return 1;
    }
    std::printf("seconds %.9f\nfaults %ld\n", seconds, faults);
    if (peakKnown && residentBefore >= 0 && peak >= 0) {
        std::printf("peak %.0f\n", peak - residentBefore);
    }
    return 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One iteration of kRuns requests and as many floor passes, each in a fresh child, request and
// floor taking turns in going first. The time is the request's median; floor_ms is the floor's
// median and ratio the quotient of the two; faults and peak_bytes_per_node are the request's,
// the latter left out where a child could not read its peak.
void FirstCallBench(benchmark::State& state, std::string_view shape)
{
    const auto nodes = static_cast<std::size_t>(state.range(0));
    std::vector<double> request;
    std::vector<double> floor;
    std::vector<double> faults;
    std::vector<double> peak;
    try {
        for (auto _ : state) {
            for (int run = 0; run < kRuns; ++run) {
                Figures requestFigures;
                Figures floorFigures;
                if (run % 2 == 0) {
                    requestFigures = RunChild("request", shape, nodes);
                    floorFigures = RunChild("floor", shape, nodes);
                } else {
                    floorFigures = RunChild("floor", shape, nodes);
                    requestFigures = RunChild("request", shape, nodes);
                }
                request.push_back(Figure(requestFigures, "seconds"));
                floor.push_back(Figure(floorFigures, "seconds"));
                faults.push_back(Figure(requestFigures, "faults"));
                const auto found = requestFigures.find("peak");
                peak.push_back(found == requestFigures.end() ? -1.0 : found->second);
            }
            state.SetIterationTime(Median(request));
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["per_node"] = benchmark::Counter(static_cast<double>(nodes),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["floor_ms"] = 1000.0 * Median(floor);
    state.counters["ratio"] = Median(request) / Median(floor);
    state.counters["faults"] = Median(faults);
    if (std::ranges::none_of(peak, [](double bytes) { return bytes < 0; })) {
        state.counters["peak_bytes_per_node"] = Median(peak) / (2.0 * static_cast<double>(nodes));
    }
}

// The table of the steps, median of kRuns runs, in ms; `fresh` runs each request and each floor
// pass in a child of its own, otherwise all run here after one unmeasured request.
void PrintStepTable(bool fresh)
{
    std::printf("\n%s\n\n| shape, n |", fresh ? "First call (each run in a fresh process), ms"
                                              : "Repeated calls (one process), ms");
    for (const std::string_view head : kStepHeads) {
        std::printf(" %.*s |", static_cast<int>(head.size()), head.data());
    }
    std::printf(" floor | total / floor |\n|---|");
    for (std::size_t k = 0; k <= kStepNames.size() + 1; ++k) {
        std::printf("---:|");
    }
    std::printf("\n");
    for (const std::string_view shape : kShapes) {
        for (const std::size_t nodes : kStepSizes) {
            std::array<std::vector<double>, kStepNames.size() + 1> runs; // the steps, the floor
            for (int run = 0; run < kRuns; ++run) {
                std::array<double, kStepNames.size()> steps{};
                double floor = 0;
                if (fresh) {
                    const Figures figures = RunChild("steps", shape, nodes);
                    for (std::size_t k = 0; k < kStepNames.size(); ++k) {
                        steps[k] = Figure(figures, kStepNames[k]);
                    }
                    floor = Figure(RunChild("floor", shape, nodes), "seconds");
                } else {
                    const ShapeTexts& texts = Texts(shape, nodes);
                    if (run == 0) {
                        benchmark::DoNotOptimize(RunComparison(texts.first, texts.second));
                    }
                    steps = TimeSteps(texts);
                    const Clock::time_point start = Clock::now();
                    benchmark::DoNotOptimize(Floor(texts));
                    floor = SecondsSince(start);
                }
                for (std::size_t k = 0; k < kStepNames.size(); ++k) {
                    runs[k].push_back(steps[k]);
                }
                runs.back().push_back(floor);
            }
            std::printf("| %.*s 10^%.0f |", static_cast<int>(shape.size()), shape.data(),
                        std::log10(static_cast<double>(nodes)));
            for (const auto& values : runs) {
                std::printf(" %.1f |", 1000.0 * Median(values));
            }
            std::printf(" %.2f |\n", Median(runs[kStepNames.size() - 1]) / Median(runs.back()));
            std::fflush(stdout);
        }
    }
}

void RegisterWithPlaces(std::string_view shape, std::int64_t nodes)
{
    benchmark::RegisterBenchmark(("WithPlaces/" + std::string(shape)).c_str(), WithPlacesBench,
                                 shape)
        ->Arg(nodes)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(2.0);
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
            RegisterWithPlaces(shape, size);
            benchmark::RegisterBenchmark(("FirstCall/" + std::string(shape)).c_str(),
                                         FirstCallBench, shape)
                ->Arg(size)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
        }
    }
    // The list of every difference: about 1, 10 and 100 MB a text.
    for (const std::string_view shape : kDifferingShapes) {
        for (const std::size_t nodes : kDifferingSizes) {
            const auto size = static_cast<std::int64_t>(nodes);
            RegisterWithPlaces(shape, size);
        }
    }
    return true;
}();

} // namespace

int main(int argc, char** argv)
{
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first.starts_with("--child=")) {
        std::size_t nodes = 0;
        const std::string_view size = argc == 4 ? argv[3] : "";
        if (std::from_chars(size.data(), size.data() + size.size(), nodes).ec != std::errc()) {
            std::fprintf(stderr, "usage: %s --child=WHAT SHAPE NODES\n", argv[0]);
            return 2;
        }
        return ChildMain(first.substr(8), argv[2], nodes);
    }
    if (first == "--steps") {
        try {
            PrintStepTable(false);
            PrintStepTable(true);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
