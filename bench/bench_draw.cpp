// How one full board drawing compares with the least it could cost: one copy of the board's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/puzzle.h"
#include "game/game.h"
#include "platform/script/toolkit_script.h"

namespace {

// One DrawBoard of the first puzzle: 192 tile copies into the one scratch image, 192 draws into
// the headless canvas, and the canvas shown at the end.
void BM_DrawBoard(benchmark::State& state) {
    ResetScript();
    CreateCanvas(0, 0, CANVAS_WIDTH, CANVAS_HEIGHT);
    LoadTileSheet();
    BuildPuzzle(DEFAULT_SEED);
    for (auto _ : state) {
        DrawBoard();
        benchmark::DoNotOptimize(Script.canvas.pixels.data());
    }
}
BENCHMARK(BM_DrawBoard);

// The floor: one plain copy of the board's 672 x 504 RGB pixels.
void BM_CopyBoardBytes(benchmark::State& state) {
    const std::size_t size = 672 * 504 * 3;
    std::vector<unsigned char> from(size, 0x55), to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyBoardBytes);

}  // namespace

BENCHMARK_MAIN();
