// puzzle-dump SEED: prints everything the puzzle core makes of one seed, for tests and checks.
//
// Exit status: 0; 1 for a bad command line (with the usage) or when standard output cannot be
// written; 2 for a seed that can never finish a puzzle.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/puzzle.h"
#include "core/solving.h"
#include "game/seed_text.h"

namespace {

constexpr int EXIT_USAGE = 1;
constexpr int EXIT_FAILED_WRITE = 1;
constexpr int EXIT_UNFINISHABLE = 2;

void PrintRows(const char* key) {
    std::printf("%s", key);
    for (const auto& row : Board) {
        std::printf(" ");
        for (CellValue cell : row) std::printf("%X", cell & ARM_MASK);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    // The seed is read exactly as the seed dialog reads it.
    std::uint32_t value = 0;
    if (argc != 2 || !ParseHexSeed(argv[1], value)) {
        std::fprintf(stderr,
                     "usage: puzzle-dump SEED\n"
                     "  SEED: hexadecimal digits 0-9, A-F (no 0x prefix); the low 32 bits count\n");
        return EXIT_USAGE;
    }
    const auto seed = static_cast<std::int32_t>(value);
    if (!SeedCanFinish(seed)) {
        std::fprintf(stderr, "puzzle-dump: seed %s can never finish a puzzle\n",
                     FormatSeedHex(seed).c_str());
        return EXIT_UNFINISHABLE;
    }

    RandomState = seed;
    GeneratePuzzle();
    const long draws = StepsBetween(seed, RandomState);
    std::printf("seed %s\n", FormatSeedHex(seed).c_str());
    std::printf("start %d %d\n", ParentList.column[0], ParentList.row[0]);
    // Two draws choose the start square, then every attempt takes two.
    std::printf("attempts %ld\n", (draws - 2) / 2);
    PrintRows("generated");

    std::uint8_t turns[BOARD_ROWS][BOARD_COLUMNS];
    ScrambleBoard(turns);
    PrintRows("scrambled");
    std::printf("turns");
    for (const auto& row : turns)
        for (std::uint8_t k : row) std::printf(" %d", k);
    std::printf("\n");

    UpdateFlow();
    std::printf("connected %d\n", CountConnected());
    std::printf("marked");
    for (int y = 0; y < BOARD_ROWS; ++y)
        for (int x = 0; x < BOARD_COLUMNS; ++x)
            if (Board[y][x] & FLOW_MARK) std::printf(" %d,%d", x, y);
    std::printf("\n");
    std::printf("next %s\n", FormatSeedHex(RandomState).c_str());
    // A dump lost to a full disk or a closed pipe must not look like a good one.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "puzzle-dump: cannot write the standard output: %s\n",
                     std::strerror(errno));
        return EXIT_FAILED_WRITE;
    }
    return 0;
}
