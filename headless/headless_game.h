// The whole game over the headless back-end: what the tests, tools and benchmarks run.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/toolkit.h"

// Runs the game over Script (platform/script/toolkit_script.h) and returns its exit code.
int RunScriptedGame();

// The canvas clicks, square by square from the top left, that undo the scramble of seed's
// puzzle: one in the middle of a square for each quarter turn it needs. Builds that puzzle.
std::vector<Event> SolvingClicks(std::int32_t seed);
