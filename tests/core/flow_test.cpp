// The quarter turn, the flood from the source square and the connected count on hand-set boards.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

#include "core/puzzle.h"
#include "tests/core/board_support.h"

namespace {

TEST(TurnClockwise, TurnsEveryArmMaskAndClearsTheMark) {
    constexpr CellValue TURNED[16] = {0x0, 0x2, 0x4, 0x6, 0x8, 0xA, 0xC, 0xE,
                                      0x1, 0x3, 0x5, 0x7, 0x9, 0xB, 0xD, 0xF};
    for (CellValue v = 0; v < 16; ++v) {
        SCOPED_TRACE(testing::Message() << "arm mask " << int{v});
        EXPECT_EQ(TurnClockwise(v), TURNED[v]);
        EXPECT_EQ(TurnClockwise(v | FLOW_MARK), TURNED[v]);
        EXPECT_EQ(TurnClockwise(TurnClockwise(TurnClockwise(TurnClockwise(v | FLOW_MARK)))), v);
    }
    EXPECT_EQ(TurnClockwise(0x85), 0x0A);
    EXPECT_EQ(TurnClockwise(0x8F), 0x0F);
}

// A rectangle of squares, from (x0, y0) to (x1, y1) inclusive.
struct Area {
    int x0, y0, x1, y1;
    CellValue value;  // what the squares are set to; unused for expected marks
};

struct FlowCase {
    const char* name;
    std::vector<Area> pieces;  // laid in order over an all-zero board
    std::vector<Area> marked;  // the squares UpdateFlow must mark, no others
};

const Area WHOLE_BOARD = {0, 0, BOARD_COLUMNS - 1, BOARD_ROWS - 1, 0};
const Area SOURCE = {SOURCE_X, SOURCE_Y, SOURCE_X, SOURCE_Y, 0};

const FlowCase FLOW_CASES[] = {
    // The border arms point off the board and link nothing, yet every square is reached.
    {"AllFourArmsEverywhere", {{0, 0, 15, 11, 0x0F}}, {WHOLE_BOARD}},
    {"OldMarksAreCleared", {{0, 0, 15, 11, FLOW_MARK}}, {SOURCE}},
    {"SourceWithoutArmsIsStillMarked", {}, {SOURCE}},
    {"SourceArmsMeetNothing", {{8, 6, 8, 6, 0x0F}}, {SOURCE}},
    {"OneSidedLinkCarriesNothing",
     {{8, 6, 8, 6, ARM_RIGHT}, {9, 6, 9, 6, ARM_UP | ARM_RIGHT | ARM_DOWN}},
     {SOURCE}},
    {"NeighboursArmAloneCarriesNothing",
     {{8, 6, 8, 6, ARM_UP}, {9, 6, 9, 6, ARM_LEFT}, {7, 6, 7, 6, ARM_RIGHT}},
     {SOURCE}},
    {"LinksCarryTheFlowAround",
     {{8, 6, 8, 6, ARM_RIGHT},
      {9, 6, 9, 6, ARM_LEFT | ARM_DOWN},
      {9, 7, 9, 7, ARM_UP | ARM_LEFT},
      {8, 7, 8, 7, ARM_RIGHT | ARM_UP}},
     {{8, 6, 9, 7, 0}}},
    // Crosses along the source's row and column reach all four edges and stop there, even
    // where the row below or above begins with an arm that a flood running past the edge of
    // its own row would wrongly take as the matching one.
    {"CrossStopsAtTheEdges",
     {{0, 6, 15, 6, 0x0F}, {8, 0, 8, 11, 0x0F}, {0, 7, 0, 7, ARM_LEFT}, {15, 5, 15, 5, ARM_RIGHT}},
     {{0, 6, 15, 6, 0}, {8, 0, 8, 11, 0}}},
};

void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

class Flow : public testing::TestWithParam<FlowCase> {
  protected:
    void SetUp() override { ResetCore(); }
};

TEST_P(Flow, MarksExactlyTheSquaresLinkedToTheSource) {
    const FlowCase& c = GetParam();
    std::set<Square> expected;
    for (const Area& a : c.pieces)
        for (int y = a.y0; y <= a.y1; ++y)
            for (int x = a.x0; x <= a.x1; ++x) Board[y][x] = a.value;
    for (const Area& a : c.marked)
        for (int y = a.y0; y <= a.y1; ++y)
            for (int x = a.x0; x <= a.x1; ++x) expected.insert({x, y});

    RandomState = 99;
    UpdateFlow();

    EXPECT_EQ(MarkedSquares(), expected);
    EXPECT_EQ(CountConnected(), static_cast<int>(expected.size()));
    for (const Area& a : c.pieces)
        for (int y = a.y0; y <= a.y1; ++y)
            for (int x = a.x0; x <= a.x1; ++x)
                EXPECT_EQ(Board[y][x] & ARM_MASK, a.value & ARM_MASK) << "arms changed";
    EXPECT_EQ(RandomState, 99);
}

INSTANTIATE_TEST_SUITE_P(Boards, Flow, testing::ValuesIn(FLOW_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
