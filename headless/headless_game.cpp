// Runs the game over the scripted back-end, and works out the clicks that solve a puzzle.
#include "headless/headless_game.h"

#include "core/puzzle.h"
#include "core/solving.h"
#include "game/game.h"
#include "platform/script/toolkit_script.h"

int RunScriptedGame() {
    try {
        RunGame();
    } catch (const ScriptEnded& end) {
        return end.exitCode;
    }
}

std::vector<Event> SolvingClicks(std::int32_t seed) {
    std::uint8_t turns[BOARD_ROWS][BOARD_COLUMNS] = {};
    BuildPuzzle(seed, turns);
    std::vector<Event> clicks;
    for (int y = 0; y < BOARD_ROWS; ++y) {
        for (int x = 0; x < BOARD_COLUMNS; ++x) {
            for (int k = 0; k < UndoingTurns(turns[y][x]); ++k)
                clicks.push_back(
                    ClickAt(x * TILE_SIZE + TILE_SIZE / 2, y * TILE_SIZE + TILE_SIZE / 2));
        }
    }
    return clicks;
}
