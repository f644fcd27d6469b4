// The game as a player drives it: start-up, clicks, winning and the menus, over scripted events.
#include "game/game.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "canvas_check.h"
#include "core/puzzle.h"
#include "game/seed_text.h"
#include "headless/headless_game.h"
#include "platform/script/toolkit_script.h"
#include "scenario_table.h"

namespace {

using Arms = std::array<std::array<CellValue, BOARD_COLUMNS>, BOARD_ROWS>;

// The arm masks of a seed's freshly scrambled puzzle, computed with the core alone.
Arms ScrambledArms(std::int32_t seed) {
    BuildPuzzle(seed);
    Arms arms{};
    for (int y = 0; y < BOARD_ROWS; ++y)
        for (int x = 0; x < BOARD_COLUMNS; ++x) arms[y][x] = Board[y][x] & ARM_MASK;
    return arms;
}

Arms BoardArms() {
    Arms arms{};
    for (int y = 0; y < BOARD_ROWS; ++y)
        for (int x = 0; x < BOARD_COLUMNS; ++x) arms[y][x] = Board[y][x] & ARM_MASK;
    return arms;
}

int RunWith(std::vector<Event> events, std::vector<std::string> answers = {}) {
    ResetScript();
    Script.events.assign(events.begin(), events.end());
    Script.dialogAnswers.assign(answers.begin(), answers.end());
    return RunScriptedGame();
}

TEST(StartUp, OpensTheWindowAndShowsTheFirstPuzzle) {
    ASSERT_EQ(RunWith({}), 0);
    EXPECT_EQ(Script.openingTitle, "Wendrel.09");
    EXPECT_EQ(Script.innerWidth, 672);
    EXPECT_EQ(Script.innerHeight, 544);
    EXPECT_EQ(Script.titles, std::vector<std::string>{"Wendrel.09 seed:$3039"});
    EXPECT_EQ(Script.menu,
              (std::vector<std::string>{"Game", "1 Seed...", "-", "0 Quit", "?", "2 About..."}));
    EXPECT_EQ(Script.canvasX, 0);
    EXPECT_EQ(Script.canvasY, 0);
    EXPECT_EQ(Script.canvas.width, 672);
    EXPECT_EQ(Script.canvas.height, 524);
    EXPECT_EQ(Script.drawPasses, 1);
    EXPECT_EQ(Script.imagesDrawnInLastPass, 192);
    EXPECT_TRUE(CanvasShowsCells(Script.canvas, Board));
    EXPECT_TRUE(StripIsWhite(Script.canvas));
    EXPECT_EQ(BoardArms(), ScrambledArms(DEFAULT_SEED));
    EXPECT_EQ(RandomState, static_cast<std::int32_t>(0x963AE8AC));
    EXPECT_TRUE(Script.boxes.empty());
}

TEST(StartUp, WithoutAWindowEndsWithStatusOne) {
    ResetScript();
    Script.windowFails = true;
    EXPECT_EQ(RunScriptedGame(), 1);
    EXPECT_TRUE(Script.titles.empty());
    EXPECT_FALSE(Script.canvasCreated);
}

TEST(StartUp, WithoutAMenuBarTheGameStillPlays) {
    ResetScript();
    Script.menuBarFails = true;
    Script.events = {ClickAt(0, 0)};
    ASSERT_EQ(RunScriptedGame(), 0);
    EXPECT_TRUE(Script.menu.empty());
    EXPECT_EQ(Script.drawPasses, 2);
    EXPECT_TRUE(Script.ranDry);
}

TEST(Ending, QuitAndCloseEndAtOnceWithStatusZero) {
    for (const Event& ending : {MenuCommand(MENU_QUIT), CloseRequest()}) {
        EXPECT_EQ(RunWith({ending, ClickAt(0, 0)}), 0);
        EXPECT_FALSE(Script.ranDry);
        EXPECT_EQ(Script.events.size(), 1u) << "the event after the ending is never taken";
        EXPECT_EQ(Script.drawPasses, 1);
    }
}

// The click table every end-to-end suite plays, from tests/scenarios.json: each row on a fresh
// game, then a click on the marker square, which proves the row's events were all taken.
class ClickTableRow : public testing::TestWithParam<ClickRow> {};

TEST_P(ClickTableRow, TurnsExactlyItsSquares) {
    const ClickRow& row = GetParam();
    SCOPED_TRACE(row.what);
    Arms expected = ScrambledArms(DEFAULT_SEED);
    std::vector<Event> events = row.events;
    events.push_back(Scenarios().marker);
    int clicks = 0;
    for (const Event& event : events) clicks += event.kind == EventKind::CanvasLeftClick;
    for (const auto& [x, y] : row.turns) expected[y][x] = TurnClockwise(expected[y][x]);
    const int markerX = Scenarios().marker.x / TILE_SIZE, markerY = Scenarios().marker.y / TILE_SIZE;
    expected[markerY][markerX] = TurnClockwise(expected[markerY][markerX]);

    ASSERT_EQ(RunWith(events), 0);
    EXPECT_TRUE(Script.ranDry) << "every event was taken";
    EXPECT_EQ(BoardArms(), expected);
    EXPECT_EQ(Script.drawPasses, 1 + clicks) << "every click redraws the board, the strip's too";
    EXPECT_EQ(Script.titles, std::vector<std::string>{"Wendrel.09 seed:$" + Scenarios().startSeed});
    EXPECT_TRUE(Script.boxes.empty());
    EXPECT_TRUE(Script.dialogs.empty());
    EXPECT_EQ(FormatSeedHex(RandomState), Scenarios().nextSeed) << "clicks draw nothing";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ClickTableRow, testing::ValuesIn(Scenarios().clicks));

TEST(ScenarioTable, IsReadWithBothTablesAndTheGamesSizes) {
    const ScenarioTable& table = Scenarios();
    ASSERT_EQ(table.error, "");
    EXPECT_FALSE(table.clicks.empty());
    EXPECT_FALSE(table.answers.empty());
    EXPECT_EQ(table.tile, TILE_SIZE);
    EXPECT_EQ(table.canvasWidth, CANVAS_WIDTH);
    EXPECT_EQ(table.canvasHeight, CANVAS_HEIGHT);
    EXPECT_EQ(table.startSeed, FormatSeedHex(DEFAULT_SEED));
}

TEST(BoardClick, OtherEventsDoNothing) {
    ASSERT_EQ(RunWith({OtherEvent(), OtherEvent()}), 0);
    EXPECT_EQ(Script.drawPasses, 1);
    EXPECT_EQ(BoardArms(), ScrambledArms(DEFAULT_SEED));
}

TEST(Winning, AnnouncesOnceThenTheNextClickStartsTheNextPuzzle) {
    std::vector<Event> events = SolvingClicks(DEFAULT_SEED);
    ASSERT_EQ(events.size(), 273u);
    events.push_back(MenuCommand(MENU_SEED));   // opens nothing while solved
    events.push_back(MenuCommand(MENU_ABOUT));  // still works
    events.push_back(ClickAt(100, 510));        // the strip too starts the next puzzle
    ASSERT_EQ(RunWith(events, {"abc"}), 0);

    ASSERT_EQ(Script.boxes.size(), 2u);
    EXPECT_EQ(Script.boxes[0].title, "Winner!");
    EXPECT_EQ(Script.boxes[0].text, "You win! Click on screen to continue");
    EXPECT_FALSE(Script.boxes[0].withAppIcon);
    EXPECT_EQ(Script.boxes[1].title, "About");
    EXPECT_TRUE(Script.dialogs.empty());

    // The board was on screen all green, the generated tree, when the box opened.
    CellValue solved[BOARD_ROWS][BOARD_COLUMNS];
    RandomState = DEFAULT_SEED;
    GeneratePuzzle();
    for (int y = 0; y < BOARD_ROWS; ++y)
        for (int x = 0; x < BOARD_COLUMNS; ++x) solved[y][x] = Board[y][x] | FLOW_MARK;
    EXPECT_TRUE(CanvasShowsCells(Script.boxes[0].canvas, solved));

    // The board of the next puzzle, untouched by the click that started it.
    BuildPuzzle(static_cast<std::int32_t>(0x963AE8AC));
    CellValue next[BOARD_ROWS][BOARD_COLUMNS];
    std::memcpy(next, Board, sizeof next);
    EXPECT_TRUE(CanvasShowsCells(Script.canvas, next));
    EXPECT_EQ(Script.titles.back(), "Wendrel.09 seed:$963AE8AC");
    EXPECT_FALSE(puzzleSolved);
}

TEST(Winning, AfterTheNextPuzzleClicksTurnAgain) {
    std::vector<Event> events = SolvingClicks(DEFAULT_SEED);
    events.push_back(ClickAt(0, 0));
    events.push_back(ClickAt(0, 0));
    ASSERT_EQ(RunWith(events), 0);
    const Arms shown = BoardArms();
    Arms expected = ScrambledArms(static_cast<std::int32_t>(0x963AE8AC));
    expected[0][0] = TurnClockwise(expected[0][0]);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(Script.boxes.size(), 1u);
}

TEST(About, ShowsTheCreditsWithTheIcon) {
    ASSERT_EQ(RunWith({MenuCommand(MENU_ABOUT)}), 0);
    ASSERT_EQ(Script.boxes.size(), 1u);
    EXPECT_EQ(Script.boxes[0].title, "About");
    EXPECT_EQ(Script.boxes[0].text, ABOUT_TEXT);
    EXPECT_TRUE(Script.boxes[0].withAppIcon);
    int lines = 1;
    for (char c : std::string(ABOUT_TEXT)) lines += c == '\n';
    EXPECT_EQ(lines, 3);
    // The first line names the release, the last what this build runs on.
    EXPECT_EQ(ABOUT_TEXT.substr(0, ABOUT_TEXT.find('\n')), "Wendrel.09 " WENDREL_VERSION);
    const std::string last = ABOUT_TEXT.substr(ABOUT_TEXT.rfind('\n') + 1);
    EXPECT_EQ(last, "Built on libpng and zlib, with " + std::string(PLATFORM_NAME) + ".");
}

TEST(FormatSeedHex, WritesTheLow32BitsInCapitalsWithoutLeadingZeros) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {12345, "3039"},         {-1, "FFFFFFFF"},
        {INT32_MIN, "80000000"}, {0, "0"},
        {0xABCD, "ABCD"},        {static_cast<std::int32_t>(0x963AE8AC), "963AE8AC"},
        {0x7FFFFFFF, "7FFFFFFF"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatSeedHex(value), text) << value;
}

}  // namespace
