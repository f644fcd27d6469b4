// Seed entry: what the dialog accepts, what brings it back, and what a cancel leaves alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/puzzle.h"
#include "game/game.h"
#include "game/seed_text.h"
#include "headless/headless_game.h"
#include "platform/script/toolkit_script.h"
#include "scenario_table.h"

namespace {

// The answers every end-to-end suite gives the seed dialog, from tests/scenarios.json: each on a
// fresh game, the answer handed straight to the game.
class SeedAnswer : public testing::TestWithParam<AnswerRow> {};

TEST_P(SeedAnswer, IsAcceptedOrAskedAgain) {
    const AnswerRow& row = GetParam();
    SCOPED_TRACE(row.what);
    ResetScript();
    Script.events = {MenuCommand(MENU_SEED)};
    Script.dialogAnswers = {row.answer};  // a second dialog is then cancelled
    ASSERT_EQ(RunScriptedGame(), 0);

    for (const ShownDialog& dialog : Script.dialogs) {
        EXPECT_EQ(dialog.title, "Enter seed value");
        EXPECT_EQ(dialog.prompt, "Please make your input:");
        EXPECT_EQ(dialog.defaultText, Scenarios().nextSeed);
    }
    if (row.seed) {
        EXPECT_EQ(Script.dialogs.size(), 1u);
        ASSERT_EQ(Script.titles.size(), 2u);
        EXPECT_EQ(Script.titles[1], "Wendrel.09 seed:$" + *row.seed);
        EXPECT_EQ(Script.drawPasses, 2);
    } else {
        EXPECT_EQ(Script.dialogs.size(), 2u) << "the dialog comes back after a bad answer";
        EXPECT_EQ(Script.titles.size(), 1u);
        EXPECT_EQ(Script.drawPasses, 1);
        EXPECT_EQ(FormatSeedHex(RandomState), Scenarios().nextSeed);
    }
    EXPECT_FALSE(puzzleSolved);
}

INSTANTIATE_TEST_SUITE_P(Answers, SeedAnswer, testing::ValuesIn(Scenarios().answers));

TEST(SeedDialog, AcceptingTheDefaultBuildsThePuzzleThatFollowsAWin) {
    ResetScript();
    Script.events = {MenuCommand(MENU_SEED)};
    Script.dialogAnswers = {"963AE8AC"};
    ASSERT_EQ(RunScriptedGame(), 0);
    CellValue viaDialog[BOARD_ROWS][BOARD_COLUMNS];
    std::memcpy(viaDialog, Board, sizeof viaDialog);

    BuildPuzzle(static_cast<std::int32_t>(0x963AE8AC));
    EXPECT_EQ(std::memcmp(viaDialog, Board, sizeof viaDialog), 0);
    EXPECT_EQ(RandomState, static_cast<std::int32_t>(0xD19874D5));
}

TEST(SeedDialog, TheFirstSeedRebuildsTheFirstPuzzle) {
    ResetScript();
    Script.events = {MenuCommand(MENU_SEED)};
    Script.dialogAnswers = {"3039"};
    ASSERT_EQ(RunScriptedGame(), 0);
    EXPECT_EQ(Script.titles,
              (std::vector<std::string>{"Wendrel.09 seed:$3039", "Wendrel.09 seed:$3039"}));
    EXPECT_EQ(Script.boxes.size(), 0u);
    EXPECT_EQ(RandomState, static_cast<std::int32_t>(0x963AE8AC));
}

TEST(SeedDialog, AnEmptyAnswerChangesNothing) {
    // A bad answer first: the prompting must not fall back on what it parsed before.
    ResetScript();
    Script.events = {MenuCommand(MENU_SEED), MenuCommand(MENU_SEED)};
    Script.dialogAnswers = {"12x", "", ""};
    ASSERT_EQ(RunScriptedGame(), 0);
    EXPECT_EQ(Script.dialogs.size(), 3u);
    EXPECT_EQ(Script.titles.size(), 1u);
    EXPECT_EQ(Script.drawPasses, 1);
    EXPECT_EQ(RandomState, static_cast<std::int32_t>(0x963AE8AC));
}

TEST(ParseHexSeed, KeepsTheLast32BitsAndRejectsAnyOtherCharacter) {
    const std::pair<const char*, std::uint32_t> valid[] = {
        {"0", 0}, {"f", 15}, {"00ff", 0xFF}, {"FfFfFfFf", 0xFFFFFFFF}, {"123456789", 0x23456789}};
    for (const auto& [text, expected] : valid) {
        std::uint32_t value = 1;
        EXPECT_TRUE(ParseHexSeed(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    for (const char* text : {"", "g", "1 2", "+1", "0x1", "1h", "\xC3\xA4"}) {
        std::uint32_t value = 7;
        EXPECT_FALSE(ParseHexSeed(text, value)) << text;
    }
}

}  // namespace
