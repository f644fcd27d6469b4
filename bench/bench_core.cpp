// How close a new puzzle comes to the bare cost of its random draws, and the cost of one flow.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "core/puzzle.h"

namespace {

// The draws a new puzzle of the default seed takes: 2 for the start square, 2 for each of its
// 3583 attempts, 192 for the scramble.
constexpr int DEFAULT_SEED_DRAWS = 2 + 2 * 3583 + CELL_COUNT;

void BM_NewPuzzle(benchmark::State& state) {
    for (auto _ : state) {
        BuildPuzzle(DEFAULT_SEED);
        benchmark::DoNotOptimize(Board);
        benchmark::DoNotOptimize(RandomState);
    }
    if (RandomState != static_cast<std::int32_t>(0x963AE8AC)) state.SkipWithError("wrong puzzle");
}
BENCHMARK(BM_NewPuzzle);

// The serial chain a new puzzle cannot avoid: the same number of generator steps.
void BM_BareDraws(benchmark::State& state) {
    for (auto _ : state) {
        RandomState = DEFAULT_SEED;
        for (int i = 0; i < DEFAULT_SEED_DRAWS; ++i) benchmark::DoNotOptimize(NextRandom(255));
    }
    if (RandomState != static_cast<std::int32_t>(0x963AE8AC)) state.SkipWithError("wrong count");
}
BENCHMARK(BM_BareDraws);

// The same chain with the state kept in a register, as it is inside GeneratePuzzle: each call of
// NextRandom above also stores and reloads RandomState and divides by its limit. This is the
// generator's own step, repeated here because the core keeps it private.
void BM_BareSteps(benchmark::State& state) {
    std::int32_t s = 0;
    for (auto _ : state) {
        s = DEFAULT_SEED;
        for (int i = 0; i < DEFAULT_SEED_DRAWS; ++i) {
            s ^= s >> 13;
            s ^= s >> 17;
            s ^= static_cast<std::int32_t>(static_cast<std::uint32_t>(s) << 5);
            benchmark::DoNotOptimize(s);
        }
    }
    if (s != static_cast<std::int32_t>(0x963AE8AC)) state.SkipWithError("not the core's step");
}
BENCHMARK(BM_BareSteps);

// One flow over the board as a click leaves it: mostly unconnected after the scramble, all
// 192 squares on a solved board.
void BM_UpdateFlow(benchmark::State& state) {
    const bool solved = state.range(0) != 0;
    RandomState = DEFAULT_SEED;
    GeneratePuzzle();
    if (!solved) ScrambleBoard();
    for (auto _ : state) {
        UpdateFlow();
        benchmark::DoNotOptimize(Board);
    }
    state.SetLabel(solved ? "solved" : "scrambled");
}
BENCHMARK(BM_UpdateFlow)->Arg(0)->Arg(1);

// Keeps each benchmark's time per iteration so that the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal, as the library's own reporter does.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the benchmark, otherwise its single run.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median)
                nanoseconds_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio() const {
        const auto puzzle = nanoseconds_.find("BM_NewPuzzle");
        if (puzzle == nanoseconds_.end()) return;
        for (const char* chain : {"BM_BareDraws", "BM_BareSteps"}) {
            const auto draws = nanoseconds_.find(chain);
            if (draws == nanoseconds_.end()) continue;
            std::printf("new puzzle / %s: %.3f (%d draws, %.2f ns each)\n", chain + 3,
                        puzzle->second / draws->second, DEFAULT_SEED_DRAWS,
                        draws->second / DEFAULT_SEED_DRAWS);
        }
    }

  private:
    std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
