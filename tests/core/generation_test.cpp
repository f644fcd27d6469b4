// Worked puzzles square for square, and what every generated and scrambled board must satisfy.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/puzzle.h"
#include "core/solving.h"
#include "tests/core/board_support.h"

namespace {

// Checks puzzle generation, scrambling and flow against worked values for a few seeds, then checks
// general rules over about two thousand seeds. The tests work through shared globals: a seed goes
// into RandomState, GeneratePuzzle fills Board and ParentList, ScrambleBoard turns the squares,
// and UpdateFlow marks those linked to the source. That order matters, because the scramble draws
// on from the state the generation left, and the state after the scramble is the seed of the next
// puzzle.
class Generation : public testing::Test {
  protected:
    void SetUp() override { ResetCore(); }
};

// ---------------------------------------------------------------------------------------------
// The default seed's first attempts.

struct Attempt {
    // The limit is one less than the number of squares in the tree so far: 0 for the first
    // attempt, and unchanged after an attempt that links nothing. Both draws are spent either way.
    int limit, parentDraw, directionDraw;
    Square parent;
    CellValue direction;
    Square neighbour;
    // False when the neighbour is already in the tree, as in the fifth attempt, where (7,1) points
    // left at (6,1).
    bool linked;
    int nAfter;
};

constexpr Attempt FIRST_ATTEMPTS[] = {
    {0, 0, 245, {6, 1}, ARM_RIGHT, {7, 1}, true, 2}, {1, 0, 42, {6, 1}, ARM_DOWN, {6, 2}, true, 3},
    {2, 1, 241, {7, 1}, ARM_RIGHT, {8, 1}, true, 4}, {3, 1, 244, {7, 1}, ARM_UP, {7, 0}, true, 5},
    {4, 1, 191, {7, 1}, ARM_LEFT, {6, 1}, false, 5}, {4, 0, 208, {6, 1}, ARM_UP, {6, 0}, true, 6},
    {5, 1, 223, {7, 1}, ARM_LEFT, {6, 1}, false, 6}, {5, 3, 122, {8, 1}, ARM_DOWN, {8, 2}, true, 7},
};

TEST_F(Generation, DefaultSeedsFirstAttemptsUseTheirDrawsAsWorked) {
    // The draws themselves, replayed from the seed.
    RandomState = DEFAULT_SEED;
    // The start square takes the first two draws, column before row, giving (6,1).
    EXPECT_EQ(NextRandom(15), 6);
    EXPECT_EQ(NextRandom(11), 1);
    // One draw more or fewer here would shift all the draws that follow, so the parent must be
    // drawn first and the direction second, even for failed attempts.
    for (const Attempt& a : FIRST_ATTEMPTS) {
        SCOPED_TRACE(testing::Message() << "attempt leaving n = " << a.nAfter);
        EXPECT_EQ(NextRandom(a.limit), a.parentDraw);
        EXPECT_EQ(NextRandom(255), a.directionDraw);
        // The two low bits of the draw choose the arm: 245 & 3 is 1, and 1 << 1 is 2, which is
        // ARM_RIGHT.
        EXPECT_EQ(1 << (a.directionDraw & 3), a.direction);
    }

    // How the generation used them: parents and new squares in the order of the tree.
    RandomState = DEFAULT_SEED;
    GeneratePuzzle();
    for (const Attempt& a : FIRST_ATTEMPTS) {
        SCOPED_TRACE(testing::Message() << "attempt leaving n = " << a.nAfter);
        // New squares are appended and the earlier ones keep their places, so the finished list
        // still gives each parent at the index drawn: draw 3 in the last attempt finds (8,1).
        EXPECT_EQ(Square(ParentList.column[a.parentDraw], ParentList.row[a.parentDraw]), a.parent);
        if (a.linked) {
            // The new square is the last of nAfter entries: with nAfter at 7 it is entry 6, (8,2).
            const int added = a.nAfter - 1;
            EXPECT_EQ(Square(ParentList.column[added], ParentList.row[added]), a.neighbour);
        }
    }

    const Square firstTen[] = {{6, 1}, {7, 1}, {6, 2}, {8, 1}, {7, 0},
                               {6, 0}, {8, 2}, {5, 1}, {8, 3}, {6, 3}};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Square(ParentList.column[i], ParentList.row[i]), firstTen[i]) << "entry " << i;
    EXPECT_EQ(RandomState, State(0xBE1CA0A1));
    // Two draws for the start and two for each attempt make 2 + 2 * 3583 = 7168.
    EXPECT_EQ(StepsBetween(DEFAULT_SEED, RandomState), 7168) << "3583 attempts";
}

// ---------------------------------------------------------------------------------------------
// Whole puzzles: start, attempts, arm masks, first flow and the next seed.

struct WorkedPuzzle {
    const char* name;
    std::uint32_t seed;
    Square start;
    long attempts;
    // One hex digit per column, holding that square's arm mask: 2 is a lone right arm, F all four
    // arms.
    std::vector<std::string> generated;  // rows from row 0; as many as are known
    std::vector<std::string> scrambled;
    std::set<Square> marked;
    // The generator's state once the puzzle is built; the first row's value is the seed of the
    // second row.
    std::uint32_t next;
};

const WorkedPuzzle WORKED_PUZZLES[] = {
    {"DefaultSeed",
     12345,
     {6, 1},
     3583,
     {"2EAAC2C46AAAAEA8", "292AFAFFD46A8168", "2EAE96D17BFEAEBC", "6F8169787C178141",
      "13C2D6FC57C3AEFC", "2AD2955551568115", "2EB82D51787BA86D", "4142AD16FC7AAC15",
      "52D6EF85113EC781", "5439552FAEC117A8", "7BEAD16BC17AC3AC", "12B81292B8383A81"},
     {"87AAC1919AA5AB54", "2C8AFAFFE46511C2", "275EC3E477FBADEC", "6F21C6E1E91D1421",
      "2CC8DCF357365BFC", "15E895AAA8598425", "27B41BA4B17E583B", "18825D13F3EA534A",
      "A2D6BF1A18373D11", "5299AA1FA7618EA8", "DE7A716B34D53C56", "22D212C171C83524"},
     {{8, 6}},
     0x963AE8AC},
    {"DefaultSeedsNextPuzzle",
     0x963AE8AC,
     {14, 9},
     4110,
     {},
     {},
     {{8, 6}, {8, 7}, {8, 8}, {7, 9}, {8, 9}, {9, 9}, {9, 10}},
     0xD19874D5},
    {"SeedOne",
     1,
     {3, 2},
     4096,
     {"2AAEA84684444468"},
     {"1A5BA223414128C4"},
     {{8, 4}, {8, 5}, {8, 6}, {9, 6}, {10, 6}},
     0x089393AB},
    {"SeedDeadBeef",
     0xDEADBEEF,
     {2, 2},
     2759,
     {"2C46AA8686AAAAA8"},
     {"2C135A4C83A5AA52"},
     {{8, 4}, {8, 5}, {8, 6}, {8, 7}, {8, 8}, {8, 9}, {9, 9}},
     0x9866EC7C},
};

void PrintTo(const WorkedPuzzle& p, std::ostream* os) {
    *os << p.name;
}

class WorkedPuzzles : public testing::TestWithParam<WorkedPuzzle> {
  protected:
    void SetUp() override { ResetCore(); }
};

TEST_P(WorkedPuzzles, BuildSquareForSquare) {
    const WorkedPuzzle& p = GetParam();
    RandomState = State(p.seed);

    GeneratePuzzle();
    EXPECT_EQ(Square(ParentList.column[0], ParentList.row[0]), p.start);
    EXPECT_EQ(StepsBetween(State(p.seed), RandomState), 2 + 2 * p.attempts);
    // An empty list compares nothing, so DefaultSeedsNextPuzzle is held only to its start,
    // attempts, marks and next seed.
    for (std::size_t y = 0; y < p.generated.size(); ++y)
        EXPECT_EQ(ArmRow(static_cast<int>(y)), p.generated[y]) << "generated row " << y;

    ScrambleBoard();
    for (std::size_t y = 0; y < p.scrambled.size(); ++y)
        EXPECT_EQ(ArmRow(static_cast<int>(y)), p.scrambled[y]) << "scrambled row " << y;

    UpdateFlow();
    EXPECT_EQ(MarkedSquares(), p.marked);
    EXPECT_EQ(CountConnected(), static_cast<int>(p.marked.size()));
    // Read after UpdateFlow, so a flow that took a draw would fail here as well.
    EXPECT_EQ(RandomState, State(p.next));
}

INSTANTIATE_TEST_SUITE_P(Seeds, WorkedPuzzles, testing::ValuesIn(WORKED_PUZZLES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Generation, DefaultSeedsScrambleTurnsAndFirstFlow) {
    std::uint8_t turns[BOARD_ROWS][BOARD_COLUMNS];
    BuildPuzzle(DEFAULT_SEED, turns);
    const int rowZero[BOARD_COLUMNS] = {6, 3, 18, 18, 4, 19, 17, 2, 14, 2, 8, 5, 2, 10, 5, 15};
    // In column 0, six turns take the generated 2 through 4, 8, 1, 2 and 4 to 8, the first digit
    // of the scrambled row.
    for (int x = 0; x < BOARD_COLUMNS; ++x) EXPECT_EQ(turns[0][x], rowZero[x]) << "column " << x;

    // The generated 7 has been turned to B, and the source always carries the mark 0x80, even when
    // nothing links to it.
    EXPECT_EQ(Board[SOURCE_Y][SOURCE_X], 0x8B);
    EXPECT_EQ(CountConnected(), 1);
    EXPECT_EQ(RandomState, State(0x963AE8AC));

    int clicks = 0;
    // Adds up the clicks that bring all squares back to their generated position, the length of a
    // full solution.
    for (const auto& row : turns)
        for (std::uint8_t k : row) clicks += UndoingTurns(k);
    EXPECT_EQ(clicks, 273);
}

// ---------------------------------------------------------------------------------------------
// Properties over many seeds.

// Seeds spread over the whole 32-bit range, the default seed and its next puzzles among them.
std::vector<std::int32_t> ManySeeds() {
    std::vector<std::int32_t> seeds;
    // Unsigned arithmetic wraps without harm, and because the multiplier is odd no two values of i
    // give the same seed.
    for (std::uint32_t i = 0; i < 1500; ++i) seeds.push_back(State(i * 0x9E3779B9u + 0x2545F491u));
    seeds.push_back(State(0x80000000));
    seeds.push_back(State(0x7FFFFFFF));
    std::int32_t chained = DEFAULT_SEED;
    for (int i = 0; i < 500; ++i) {
        seeds.push_back(chained);
        BuildPuzzle(chained);
        // BuildPuzzle leaves the next puzzle's seed in RandomState, so the chain follows the
        // puzzles a player would meet.
        chained = RandomState;
    }
    return seeds;
}

const std::vector<std::int32_t>& Seeds() {
    // Built once, on the first call. That call overwrites Board and RandomState, so tests set up
    // their own state after it, inside the loop.
    static const std::vector<std::int32_t> seeds = ManySeeds();
    return seeds;
}

// Generates the seed's puzzle; false for a seed that could never finish one.
bool Generate(std::int32_t seed) {
    // This must come first, because GeneratePuzzle would not return for such a seed.
    if (!SeedCanFinish(seed)) return false;
    RandomState = seed;
    GeneratePuzzle();
    return true;
}

TEST_F(Generation, EveryPuzzleIsASpanningTreeGrownFromALegalStart) {
    for (std::int32_t seed : Seeds()) {
        if (!Generate(seed)) continue;
        SCOPED_TRACE(testing::Message()
                     << std::hex << "seed 0x" << static_cast<std::uint32_t>(seed));

        const int x0 = ParentList.column[0], y0 = ParentList.row[0];
        EXPECT_LT(x0, BOARD_COLUMNS - 1);
        EXPECT_LT(y0, BOARD_ROWS - 1);

        bool listed[BOARD_ROWS][BOARD_COLUMNS] = {};
        int links = 0;
        // There are exactly CELL_COUNT entries, so a square listed twice would leave another one
        // unlisted and fail the check below.
        for (int i = 0; i < CELL_COUNT; ++i) listed[ParentList.row[i]][ParentList.column[i]] = true;
        for (int y = 0; y < BOARD_ROWS; ++y) {
            for (int x = 0; x < BOARD_COLUMNS; ++x) {
                const CellValue v = Board[y][x];
                ASSERT_TRUE(listed[y][x]) << "square " << x << "," << y << " not in the tree";
                ASSERT_GE(v, 1) << "square " << x << "," << y;
                ASSERT_LE(v, ARM_MASK) << "square " << x << "," << y;
                ASSERT_FALSE(y == 0 && (v & ARM_UP)) << "arm off the top at " << x;
                ASSERT_FALSE(y == BOARD_ROWS - 1 && (v & ARM_DOWN)) << "off the bottom at " << x;
                ASSERT_FALSE(x == 0 && (v & ARM_LEFT)) << "arm off the left at row " << y;
                ASSERT_FALSE(x == BOARD_COLUMNS - 1 && (v & ARM_RIGHT)) << "off the right, " << y;
                if (x + 1 < BOARD_COLUMNS) {
                    // The double negation turns both sides into 0 or 1; the raw bits differ, 2 for
                    // ARM_RIGHT and 8 for ARM_LEFT.
                    ASSERT_EQ(!!(v & ARM_RIGHT), !!(Board[y][x + 1] & ARM_LEFT))
                        << "unmatched arm between " << x << "," << y << " and its right";
                    links += (v & ARM_RIGHT) ? 1 : 0;
                }
                if (y + 1 < BOARD_ROWS) {
                    ASSERT_EQ(!!(v & ARM_DOWN), !!(Board[y + 1][x] & ARM_UP))
                        << "unmatched arm between " << x << "," << y << " and below";
                    links += (v & ARM_DOWN) ? 1 : 0;
                }
            }
        }
        // Links are counted only to the right and downwards, so each counts once. With 191 links,
        // 192 squares can all be connected only if there is no loop, and the flow below proves
        // that they are.
        ASSERT_EQ(links, CELL_COUNT - 1);

        UpdateFlow();
        ASSERT_EQ(CountConnected(), CELL_COUNT);
    }
}

TEST_F(Generation, UndoingTheScrambleReconnectsEverySquare) {
    for (std::int32_t seed : Seeds()) {
        if (!Generate(seed)) continue;
        SCOPED_TRACE(testing::Message()
                     << std::hex << "seed 0x" << static_cast<std::uint32_t>(seed));
        CellValue generated[BOARD_ROWS][BOARD_COLUMNS];
        // Saved before the scramble, which turns the squares in place.
        std::memcpy(generated, Board, sizeof Board);

        std::uint8_t turns[BOARD_ROWS][BOARD_COLUMNS];
        ScrambleBoard(turns);
        for (int y = 0; y < BOARD_ROWS; ++y) {
            for (int x = 0; x < BOARD_COLUMNS; ++x) {
                ASSERT_GE(turns[y][x], 2);
                ASSERT_LE(turns[y][x], 21);
                // The scramble's turns and these together must make whole rounds of four.
                for (int i = 0; i < UndoingTurns(turns[y][x]); ++i)
                    Board[y][x] = TurnClockwise(Board[y][x]);
            }
        }
        // Compared before UpdateFlow, whose marks would make the bytes differ from the unmarked
        // copy.
        ASSERT_EQ(std::memcmp(Board, generated, sizeof Board), 0);
        UpdateFlow();
        ASSERT_EQ(CountConnected(), CELL_COUNT);
    }
}

TEST_F(Generation, AClickChangesOnlyItsSquareAndTheMarks) {
    for (std::int32_t seed : Seeds()) {
        if (!Generate(seed)) continue;
        SCOPED_TRACE(testing::Message()
                     << std::hex << "seed 0x" << static_cast<std::uint32_t>(seed));
        ScrambleBoard();
        UpdateFlow();
        ASSERT_EQ(MarkedSquares(), ReachableFromSource());

        // The clicked square comes from the seed so that every square gets its turn.
        const auto bits = static_cast<std::uint32_t>(seed);
        // The low four bits give the column and the bits above them the row: seed 12345, 0x3039,
        // clicks column 9 and row 771 % 12 = 3.
        const int cx = static_cast<int>(bits % BOARD_COLUMNS);
        const int cy = static_cast<int>((bits >> 4) % BOARD_ROWS);
        CellValue before[BOARD_ROWS][BOARD_COLUMNS];
        std::memcpy(before, Board, sizeof Board);
        // Neither a click nor the flow may take a draw, or the next puzzle would depend on how the
        // player solved this one.
        const std::int32_t state = RandomState;

        Board[cy][cx] = TurnClockwise(Board[cy][cx]);
        UpdateFlow();

        ASSERT_EQ(RandomState, state);
        for (int y = 0; y < BOARD_ROWS; ++y) {
            for (int x = 0; x < BOARD_COLUMNS; ++x) {
                // Only the mark is stripped from the board's value, so any other stray bit would
                // fail the comparison.
                const CellValue expected =
                    (x == cx && y == cy) ? TurnClockwise(before[y][x]) : before[y][x] & ARM_MASK;
                ASSERT_EQ(Board[y][x] & ~FLOW_MARK, expected) << "square " << x << "," << y;
            }
        }
        ASSERT_EQ(MarkedSquares(), ReachableFromSource());
    }
}

}  // namespace
