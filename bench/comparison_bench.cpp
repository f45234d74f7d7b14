// RunComparison on pairs of large texts, against a floor that only tokenises the same texts.
//
//   comparison_bench [--peer=PATH] [benchmark flags]
//                                             repeated calls, and the first call of a process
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
// meeting its code and data for the first time; the two take turns in going first. With
// --peer=PATH, another build of this program (an older one, say) is timed in children of its
// own, taking turns with the two, so that both builds meet the same machine in one run.

#include "explain/where.h"
#include "process.h"
#include "shapes.h"
#include "tree/comparison.h"
#include "tree/difference.h"
#include "tree/tree.h"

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
constexpr int kRuns = 5;       // runs per step figure
constexpr int kFreshCalls = 6; // fresh processes per first-call figure

// The build that --peer names, or empty.
std::string& PeerProgram()
{
    static std::string program;
    return program;
}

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
// trees, the twin's (peak_bytes_per_node) and RunComparison's (request_peak_bytes_per_node). Two
// seconds of pairs at least, so that even the largest texts give a few.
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
// and each sequence dropped once its tree is built. As in RunComparison, each text is checked
// as it is read: "check" only takes the outcomes of that; and the first tree's balance is taken
// while it is built: "balance" is in "build both". "free" is the end of the request, when both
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
        SequenceRead first = ReadSequence(texts.first);
        SequenceRead second = ReadSequence(texts.second);
        lap(0);
        const bool encoded = first.shape.encodesTree && second.shape.encodesTree;
        lap(1);
        if (encoded) {
            bool balanced = false;
            const auto firstTree = BuildTree(first.sequence, first.shape, balanced);
            tPole().swap(first.sequence);
            const auto secondTree = BuildTree(second.sequence, second.shape);
            tPole().swap(second.sequence);
            lap(2);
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

// This program (or `program`, another build of it) again as "--child=what shape nodes", and the
// "name value" lines it wrote. Throws std::runtime_error when it cannot be started or does not
// end well.
Figures RunChild(std::string_view what, std::string_view shape, std::size_t nodes,
                 const std::string& program = {})
{
    std::string output;
    try {
        output = RunSelf(
            {"--child=" + std::string(what), std::string(shape), std::to_string(nodes)}, program);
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
    // "request-scalar" is the request with the scalar token reader, whatever the processor has.
    const bool scalarReader = what == "request-scalar";
    const bool request = what == "request" || scalarReader;
    if (scalarReader) {
        UseTokenReader(TokenReader::Scalar);
    }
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
    // Read while the request's freed blocks are still kept: they are what it faulted in.
    const double huge = HugePageBytes();
    std::printf("seconds %.9f\nfaults %ld\nbytes %.0f\n", seconds, faults,
                static_cast<double>(texts.first.size() + texts.second.size()));
    if (peakKnown && residentBefore >= 0 && peak >= 0) {
        std::printf("peak %.0f\n", peak - residentBefore);
    }
    if (huge >= 0) {
        std::printf("huge %.0f\n", huge);
    }
    return 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The largest of `values` over the smallest.
double Spread(const std::vector<double>& values)
{
    const auto [smallest, largest] = std::ranges::minmax(values);
    return largest / smallest;
}

// The figures of kFreshCalls children of one kind.
struct FreshCalls {
    std::vector<double> seconds;
    std::vector<double> faults;
    std::vector<double> peak; // -1 where a child could not read its peak
    std::vector<double> huge; // -1 where a child could not read its huge pages
    // The text bytes of the pair, -1 where the child did not write them.
    double bytes = -1;

    void Add(const Figures& figures)
    {
        const auto optional = [&figures](std::string_view name) {
            const auto found = figures.find(name);
            return found == figures.end() ? -1.0 : found->second;
        };
        seconds.push_back(Figure(figures, "seconds"));
        faults.push_back(Figure(figures, "faults"));
        // An older build may not write it.
        bytes = optional("bytes");
        peak.push_back(optional("peak"));
        huge.push_back(optional("huge"));
    }
};

// One iteration of kFreshCalls requests and as many floor passes (and, with --peer, requests of
// the peer build), each in a fresh child, the kinds taking turns in going first. The time is
// the request's median and the rate its text bytes over that; floor_ms is the floor's median,
// floor_GBps its rate and ratio the quotient of the two medians; spread is the slowest of the
// requests over the fastest, floor_spread the same for the floor. faults, huge_MiB (the memory
// on huge pages after the call) and peak_bytes_per_node are the request's medians, the last two
// left out where a child could not read them. The peer's figures are peer_ms, peer_ratio (over
// the floor) and peer_spread.
void FirstCallBench(benchmark::State& state, std::string_view shape)
{
    const auto nodes = static_cast<std::size_t>(state.range(0));
    const std::string& peerProgram = PeerProgram();
    FreshCalls request;
    FreshCalls floor;
    FreshCalls peer;
    try {
        for (auto _ : state) {
            std::vector<int> kinds = {0, 1};
            if (!peerProgram.empty()) {
                kinds.push_back(2);
            }
            for (int run = 0; run < kFreshCalls; ++run) {
                for (const int kind : kinds) {
                    if (kind == 0) {
                        request.Add(RunChild("request", shape, nodes));
                    } else if (kind == 1) {
                        floor.Add(RunChild("floor", shape, nodes));
                    } else {
                        peer.Add(RunChild("request", shape, nodes, peerProgram));
                    }
                }
                std::ranges::rotate(kinds, kinds.begin() + 1);
            }
            state.SetIterationTime(Median(request.seconds));
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(request.bytes));
    state.counters["per_node"] = benchmark::Counter(static_cast<double>(nodes),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["floor_ms"] = 1000.0 * Median(floor.seconds);
    state.counters["floor_GBps"] = floor.bytes / Median(floor.seconds) / 1e9;
    state.counters["ratio"] = Median(request.seconds) / Median(floor.seconds);
    state.counters["spread"] = Spread(request.seconds);
    state.counters["floor_spread"] = Spread(floor.seconds);
    state.counters["faults"] = Median(request.faults);
    const auto known = [](const std::vector<double>& values) {
        return std::ranges::none_of(values, [](double value) { return value < 0; });
    };
    if (known(request.peak)) {
        state.counters["peak_bytes_per_node"] =
            Median(request.peak) / (2.0 * static_cast<double>(nodes));
    }
    if (known(request.huge)) {
        state.counters["huge_MiB"] = Median(request.huge) / (1024.0 * 1024.0);
    }
    if (!peerProgram.empty()) {
        state.counters["peer_ms"] = 1000.0 * Median(peer.seconds);
        state.counters["peer_ratio"] = Median(peer.seconds) / Median(floor.seconds);
        state.counters["peer_spread"] = Spread(peer.seconds);
    }
}

// The shapes and sizes on which the token readers are set side by side.
struct ReaderPair {
    std::string_view shape;
    std::size_t nodes;
};
constexpr ReaderPair kReaderPairs[] = {
    {"random", 1'000'000}, {"binary", 1'000'000}, {"star", 1'000'000}, {"chain", 10'000'000}};

// Text bytes per nanosecond: GB/s.
double Rate(std::size_t bytes, double seconds)
{
    return static_cast<double>(bytes) / seconds / 1e9;
}

// Both texts tokenised with `reader`, as the request's first step does.
std::size_t ParseBoth(const ShapeTexts& texts, TokenReader reader)
{
    return ParseSequence(texts.first, reader).size() + ParseSequence(texts.second, reader).size();
}

// The floor, and the tokenising step and RunComparison with each token reader, in turns in this
// process, each iteration starting with another of the five: the time is RunComparison's with
// the reader the processor allows. Each figure is the fastest of its iterations in ms, with its
// rate over both texts in GB/s: floor, parse_scalar, parse_vector, request_scalar and
// request_vector; the ratios are over the floor.
void ReadersBench(benchmark::State& state, ReaderPair pair)
{
    const ShapeTexts& texts = Texts(pair.shape, pair.nodes);
    const TokenReader allowed = CurrentTokenReader();
    for (const TokenReader reader : {TokenReader::Scalar, allowed}) {
        UseTokenReader(reader);
        const std::string line = RunComparison(texts.first, texts.second);
        if (line != texts.line) {
            UseTokenReader(allowed);
            state.SkipWithError(("wrong line " + line + ", expected " + texts.line).c_str());
            return;
        }
    }
    constexpr std::array<std::string_view, 5> kNames = {"floor", "parse_scalar", "parse_vector",
                                                        "request_scalar", "request_vector"};
    std::array<double, kNames.size()> fastest;
    fastest.fill(1e300);
    const auto measure = [&](std::size_t which) {
        const Clock::time_point start = Clock::now();
        switch (which) {
        case 0:
            benchmark::DoNotOptimize(Floor(texts));
            break;
        case 1:
        case 2:
            benchmark::DoNotOptimize(ParseBoth(texts, which == 1 ? TokenReader::Scalar : allowed));
            break;
        default:
            UseTokenReader(which == 3 ? TokenReader::Scalar : allowed);
            benchmark::DoNotOptimize(RunComparison(texts.first, texts.second));
            UseTokenReader(allowed);
            break;
        }
        const double seconds = SecondsSince(start);
        fastest[which] = std::min(fastest[which], seconds);
        return seconds;
    };
    std::size_t turn = 0;
    for (auto _ : state) {
        double vector = 0;
        for (std::size_t k = 0; k < kNames.size(); ++k) {
            const std::size_t which = (turn + k) % kNames.size();
            const double seconds = measure(which);
            if (which == 4) {
                vector = seconds;
            }
        }
        ++turn;
        state.SetIterationTime(vector);
    }
    const std::size_t bytes = texts.first.size() + texts.second.size();
    for (std::size_t k = 0; k < kNames.size(); ++k) {
        const std::string name(kNames[k]);
        state.counters[name + "_ms"] = 1000.0 * fastest[k];
        state.counters[name + "_GBps"] = Rate(bytes, fastest[k]);
        if (k != 0) {
            state.counters[name + "_ratio"] = fastest[k] / fastest[0];
        }
    }
}

// The first call of a fresh process, kRuns times each: the floor, RunComparison with the scalar
// token reader and with the reader the processor allows, the three taking turns in going first.
// The time is the latter's median; the medians in ms, their rates in GB/s, and the ratios over
// the floor's median are the counters.
void FirstReadersBench(benchmark::State& state, ReaderPair pair)
{
    constexpr std::array<std::string_view, 3> kKinds = {"floor", "request-scalar", "request"};
    constexpr std::array<std::string_view, 3> kNames = {"floor", "request_scalar",
                                                        "request_vector"};
    std::array<std::vector<double>, kKinds.size()> seconds;
    try {
        for (auto _ : state) {
            for (int run = 0; run < kRuns; ++run) {
                for (std::size_t k = 0; k < kKinds.size(); ++k) {
                    const std::size_t which = (static_cast<std::size_t>(run) + k) % kKinds.size();
                    seconds[which].push_back(
                        Figure(RunChild(kKinds[which], pair.shape, pair.nodes), "seconds"));
                }
            }
            state.SetIterationTime(Median(seconds.back()));
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    const ShapeTexts& texts = Texts(pair.shape, pair.nodes);
    const std::size_t bytes = texts.first.size() + texts.second.size();
    for (std::size_t k = 0; k < kNames.size(); ++k) {
        const std::string name(kNames[k]);
        const double median = Median(seconds[k]);
        state.counters[name + "_ms"] = 1000.0 * median;
        state.counters[name + "_GBps"] = Rate(bytes, median);
        if (k != 0) {
            state.counters[name + "_ratio"] = median / Median(seconds[0]);
        }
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
    for (const ReaderPair& pair : kReaderPairs) {
        const std::string name = std::string(pair.shape) + "/" + std::to_string(pair.nodes);
        benchmark::RegisterBenchmark(("Readers/" + name).c_str(), ReadersBench, pair)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(pair.nodes > 1'000'000 ? 5 : 20);
        benchmark::RegisterBenchmark(("FirstReaders/" + name).c_str(), FirstReadersBench, pair)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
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
    if (first.starts_with("--peer=")) {
        // Taken out before the benchmark library reads the flags, which refuses unknown ones.
        PeerProgram() = first.substr(7);
        argv[1] = argv[0];
        ++argv;
        --argc;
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
