// puzzle-dump SEED: prints everything the puzzle core makes of one seed, for tests and checks.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/puzzle.h"

namespace {

constexpr int EXIT_USAGE = 1;
constexpr int EXIT_UNFINISHABLE = 2;

// The seed as the window title shows it: capital hex digits, no leading zeros, "0" for zero.
std::string SeedHex(std::int32_t seed) {
    char text[9];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(static_cast<std::uint32_t>(seed)));
    return text;
}

// Reads hexadecimal digits of any length, keeping the low 32 bits as the seed dialog does.
// Anything but a non-empty run of 0-9, a-f, A-F is refused.
bool ParseSeed(std::string_view text, std::int32_t& seed) {
    if (text.empty()) return false;
    std::uint32_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        value = (value << 4) | digit;
    }
    seed = static_cast<std::int32_t>(value);
    return true;
}

// The number of generator steps from one state to a later one. A new puzzle takes some
// thousands of draws while the states' cycles are millions long, so the first meeting is the
// step count; the bound only keeps a broken core from hanging the tool.
long StepsBetween(std::int32_t from, std::int32_t to) {
    constexpr long MAX_STEPS = 1L << 26;
    const std::int32_t saved = RandomState;
    RandomState = from;
    long steps = 0;
    while (RandomState != to && steps < MAX_STEPS) {
        NextRandom(0);
        ++steps;
    }
    RandomState = saved;
    return steps;
}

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
    std::int32_t seed = 0;
    if (argc != 2 || !ParseSeed(argv[1], seed)) {
        std::fprintf(stderr,
                     "usage: puzzle-dump SEED\n"
                     "  SEED: hexadecimal digits 0-9, A-F (no 0x prefix); the low 32 bits count\n");
        return EXIT_USAGE;
    }
    if (!SeedCanFinish(seed)) {
        std::fprintf(stderr, "puzzle-dump: seed %s can never finish a puzzle\n",
                     SeedHex(seed).c_str());
        return EXIT_UNFINISHABLE;
    }

    RandomState = seed;
    GeneratePuzzle();
    const long draws = StepsBetween(seed, RandomState);
    std::printf("seed %s\n", SeedHex(seed).c_str());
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
    std::printf("next %s\n", SeedHex(RandomState).c_str());
    return 0;
}
