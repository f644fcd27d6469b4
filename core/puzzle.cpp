// Puzzle generation, scrambling, turning and flow over the one game-wide board.
#include "core/puzzle.h"

CellValue Board[BOARD_ROWS][BOARD_COLUMNS];
ParentLists ParentList;
std::int32_t RandomState;

namespace {

// One xorshift step. The right shifts are arithmetic (bit 31 is copied in); the left shift is
// done unsigned so that it simply drops the bits shifted out at the top.
constexpr std::int32_t Step(std::int32_t s) {
    s ^= s >> 13;
    s ^= s >> 17;
    s ^= static_cast<std::int32_t>(static_cast<std::uint32_t>(s) << 5);
    return s;
}

// A direction drawn for a new link: where it leads, the parent's arm and the arm the neighbour
// gets back. Indexed by the low two bits of the draw: up, right, down, left.
struct Direction {
    int dx, dy;
    CellValue arm, back;
};
constexpr Direction DIRECTIONS[4] = {{0, -1, ARM_UP, ARM_DOWN},
                                     {1, 0, ARM_RIGHT, ARM_LEFT},
                                     {0, 1, ARM_DOWN, ARM_UP},
                                     {-1, 0, ARM_LEFT, ARM_RIGHT}};

}  // namespace

std::uint8_t NextRandom(std::int32_t limit) {
    RandomState = Step(RandomState);
    if (limit == 0) return 0;
    return static_cast<std::uint8_t>((RandomState & 0xFFFF) % limit);
}

bool SeedCanFinish(std::int32_t seed) {
    const std::int32_t first = Step(seed);
    std::int32_t s = first;
    for (int i = 0; i < 21; ++i) s = Step(s);
    return s != first;
}

void GeneratePuzzle() {
    for (auto& row : Board)
        for (CellValue& cell : row) cell = 0;

    ParentList.column[0] = NextRandom(BOARD_COLUMNS - 1);
    ParentList.row[0] = NextRandom(BOARD_ROWS - 1);
    int n = 1;
    while (n != CELL_COUNT) {
        const int p = NextRandom(n - 1);
        const int x = ParentList.column[p];
        const int y = ParentList.row[p];
        const Direction& d = DIRECTIONS[NextRandom(255) & 3];
        const int nx = x + d.dx;
        const int ny = y + d.dy;
        if (nx < 0 || nx >= BOARD_COLUMNS || ny < 0 || ny >= BOARD_ROWS || Board[ny][nx] != 0)
            continue;

        ParentList.column[n] = static_cast<std::uint8_t>(nx);
        ParentList.row[n] = static_cast<std::uint8_t>(ny);
        ++n;
        Board[y][x] |= d.arm;
        Board[ny][nx] |= d.back;
    }
}

void ScrambleBoard(std::uint8_t (*turns)[BOARD_COLUMNS]) {
    for (int y = 0; y < BOARD_ROWS; ++y) {
        for (int x = 0; x < BOARD_COLUMNS; ++x) {
            const int k = NextRandom(20) + 2;
            if (turns) turns[y][x] = static_cast<std::uint8_t>(k);
            // Four quarter turns give the piece back, so k turns end like (k - 1) mod 4 + 1 of
            // them; at least one is made, which clears FLOW_MARK as k turns would. All four
            // are made and the right one kept, so that no branch waits for the draw.
            CellValue turned[4];
            turned[0] = TurnClockwise(Board[y][x]);
            for (int i = 1; i < 4; ++i) turned[i] = TurnClockwise(turned[i - 1]);
            Board[y][x] = turned[(k - 1) % 4];
        }
    }
}

void BuildPuzzle(std::int32_t seed, std::uint8_t (*turns)[BOARD_COLUMNS]) {
    RandomState = seed;
    GeneratePuzzle();
    ScrambleBoard(turns);
    UpdateFlow();
}

CellValue TurnClockwise(CellValue v) {
    unsigned t = static_cast<unsigned>(v & 0x7F) << 1;
    if (t & 16) t = (t | 1) & 0x0F;
    return static_cast<CellValue>(t);
}

void UpdateFlow() {
    for (auto& row : Board)
        for (CellValue& cell : row) cell &= static_cast<CellValue>(~FLOW_MARK);
    FloodFrom(SOURCE_X, SOURCE_Y);
}

void FloodFrom(int x, int y) {
    Board[y][x] |= FLOW_MARK;
    const CellValue here = Board[y][x];
    // Each test reads the board afresh: the recursion of an earlier test may have marked it.
    auto open = [](int nx, int ny, CellValue arm) {
        return !(Board[ny][nx] & FLOW_MARK) && (Board[ny][nx] & arm);
    };
    if ((here & ARM_LEFT) && x > 0 && open(x - 1, y, ARM_RIGHT)) FloodFrom(x - 1, y);
    if ((here & ARM_RIGHT) && x < BOARD_COLUMNS - 1 && open(x + 1, y, ARM_LEFT))
        FloodFrom(x + 1, y);
    if ((here & ARM_UP) && y > 0 && open(x, y - 1, ARM_DOWN)) FloodFrom(x, y - 1);
    if ((here & ARM_DOWN) && y < BOARD_ROWS - 1 && open(x, y + 1, ARM_UP)) FloodFrom(x, y + 1);
}

int CountConnected() {
    int count = 0;
    for (const auto& row : Board)
        for (CellValue cell : row) count += (cell & FLOW_MARK) ? 1 : 0;
    return count;
}
