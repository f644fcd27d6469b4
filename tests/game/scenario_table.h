// The shared scenario table (tests/scenarios.json), read when the game suite runs, as rows the
// game over the headless toolkit can play.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/toolkit.h"

// A row of the click table: the events the toolkit reports for what the row does, and the
// squares [column, row] it must turn.
struct ClickRow {
    std::string what;
    std::vector<Event> events;
    std::vector<std::pair<int, int>> turns;
};

// A row of the seed-answer table: the text the dialog hands the game, and the seed of the
// puzzle it builds, or none when the dialog must come back.
struct AnswerRow {
    std::string what;
    std::string answer;
    std::optional<std::string> seed;
};

// A row is shown by what it does; its answer may be 40,000 characters long.
inline void PrintTo(const ClickRow& row, std::ostream* out) { *out << row.what; }
inline void PrintTo(const AnswerRow& row, std::ostream* out) { *out << row.what; }

struct ScenarioTable {
    std::string error;  // why the table could not be read; empty when it was
    int tile = 0;
    int canvasWidth = 0;
    int canvasHeight = 0;
    std::string startSeed;
    std::string nextSeed;
    Event marker{};  // the click on the marker square's centre that follows every click row
    std::vector<ClickRow> clicks;
    std::vector<AnswerRow> answers;
};

// The table, read from WENDREL_SCENARIOS once, on first use. The rows whose `only` leaves out
// the game suite are left out.
const ScenarioTable& Scenarios();
