// The puzzle itself: board, seeded generator, generation, scrambling, turning and flow.
#pragma once

#include <cstdint>

// Board size and the square the flow starts from.
inline constexpr int BOARD_COLUMNS = 16;
inline constexpr int BOARD_ROWS = 12;
inline constexpr int CELL_COUNT = BOARD_COLUMNS * BOARD_ROWS;
inline constexpr int SOURCE_X = 8;
inline constexpr int SOURCE_Y = 6;
inline constexpr std::int32_t DEFAULT_SEED = 12345;

// A cell value: bits 0-3 are the arms of the piece, bit 7 marks a square connected to the source.
using CellValue = std::uint8_t;
inline constexpr CellValue ARM_UP = 1;
inline constexpr CellValue ARM_RIGHT = 2;
inline constexpr CellValue ARM_DOWN = 4;
inline constexpr CellValue ARM_LEFT = 8;
inline constexpr CellValue ARM_MASK = 0x0F;
inline constexpr CellValue FLOW_MARK = 0x80;

// The squares in the order a generation added them to the tree; entry 0 is the start square.
struct ParentLists {
    std::uint8_t column[CELL_COUNT];
    std::uint8_t row[CELL_COUNT];
};

// The game-wide puzzle state; it lives for the whole run and starts all zero.
extern CellValue Board[BOARD_ROWS][BOARD_COLUMNS];  // Board[y][x], row y, column x
extern ParentLists ParentList;
extern std::int32_t RandomState;  // its value when a generation starts is that puzzle's seed

// Steps RandomState once and returns a draw below limit (0 for limit 0); callers pass 0 to 255.
std::uint8_t NextRandom(std::int32_t limit);

// False for the few seeds whose draws can never complete a puzzle (0 and FFFFFFFF among
// them): their states fall into a cycle of 21 or fewer. GeneratePuzzle must not be given one.
bool SeedCanFinish(std::int32_t seed);

// Clears the board and grows a spanning tree over all squares from RandomState.
void GeneratePuzzle();

// Turns every piece 2 to 21 quarter turns, row by row. When turns is given it receives the
// number of quarter turns each square got, turns[y][x].
void ScrambleBoard(std::uint8_t (*turns)[BOARD_COLUMNS] = nullptr);

// Builds seed's puzzle as a new game does: RandomState := seed, then GeneratePuzzle,
// ScrambleBoard (filling turns when given) and UpdateFlow. RandomState is then the seed of the
// puzzle that follows.
void BuildPuzzle(std::int32_t seed, std::uint8_t (*turns)[BOARD_COLUMNS] = nullptr);

// The piece turned a quarter turn clockwise, with FLOW_MARK cleared.
CellValue TurnClockwise(CellValue v);

// Clears every FLOW_MARK, then marks everything linked to the source square.
void UpdateFlow();

// Marks (x, y) and, depth first, every unmarked neighbour linked to it.
void FloodFrom(int x, int y);

// The number of squares carrying FLOW_MARK; the puzzle is solved at CELL_COUNT.
int CountConnected();
