// Small helpers the core tests share: reading the board as text and finding connected squares.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "core/puzzle.h"

using Square = std::pair<int, int>;  // (column, row)

// A 32-bit value written as in the description of the game, e.g. 0xE9CB5AAF, as a state.
constexpr std::int32_t State(std::uint32_t bits) {
    return static_cast<std::int32_t>(bits);
}

// One row of arm masks, a hexadecimal digit per square from column 0 to 15.
inline std::string ArmRow(int y) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string row;
    for (int x = 0; x < BOARD_COLUMNS; ++x) row += DIGITS[Board[y][x] & ARM_MASK];
    return row;
}

// The squares carrying FLOW_MARK.
inline std::set<Square> MarkedSquares() {
    std::set<Square> marked;
    for (int y = 0; y < BOARD_ROWS; ++y)
        for (int x = 0; x < BOARD_COLUMNS; ++x)
            if (Board[y][x] & FLOW_MARK) marked.insert({x, y});
    return marked;
}

// The squares reachable from the source through linked neighbours, found breadth first with a
// queue, independently of the recursive flood.
inline std::set<Square> ReachableFromSource() {
    std::set<Square> seen{{SOURCE_X, SOURCE_Y}};
    Square queue[CELL_COUNT];
    int head = 0, tail = 0;
    queue[tail++] = {SOURCE_X, SOURCE_Y};
    struct Way {
        int dx, dy;
        CellValue arm, back;
    };
    static constexpr Way WAYS[] = {{0, -1, ARM_UP, ARM_DOWN},
                                   {1, 0, ARM_RIGHT, ARM_LEFT},
                                   {0, 1, ARM_DOWN, ARM_UP},
                                   {-1, 0, ARM_LEFT, ARM_RIGHT}};
    while (head < tail) {
        const auto [x, y] = queue[head++];
        for (const Way& way : WAYS) {
            const int nx = x + way.dx, ny = y + way.dy;
            if (nx < 0 || nx >= BOARD_COLUMNS || ny < 0 || ny >= BOARD_ROWS) continue;
            if (!(Board[y][x] & way.arm) || !(Board[ny][nx] & way.back)) continue;
            if (seen.insert({nx, ny}).second) queue[tail++] = {nx, ny};
        }
    }
    return seen;
}

// Every test starts from the all-zero state of start-up.
inline void ResetCore() {
    for (auto& row : Board)
        for (CellValue& cell : row) cell = 0;
    ParentList = {};
    RandomState = 0;
}
