// The game: start-up, the event loop, new puzzles, clicks, the About box, drawing, seed entry.
#pragma once

#include <optional>
#include <string>

#include "toolkit/image.h"
#include "toolkit/toolkit_look.h"

inline constexpr const char* GAME_TITLE = "Wendrel.09";
inline constexpr int TILE_SIZE = 42;
inline constexpr int CANVAS_WIDTH = 672;
inline constexpr int CANVAS_HEIGHT = 524;
// The menu bar and the canvas below it fill the client area exactly.
inline constexpr int WINDOW_INNER_WIDTH = CANVAS_WIDTH;
inline constexpr int WINDOW_INNER_HEIGHT = 544;
static_assert(MENU_BAR_HEIGHT + CANVAS_HEIGHT == WINDOW_INNER_HEIGHT);
inline constexpr int MENU_QUIT = 0;
inline constexpr int MENU_SEED = 1;
inline constexpr int MENU_ABOUT = 2;

// The About box's three lines: the game and its version, what it is, what it is built on.
extern const std::string ABOUT_TEXT;

// Game-wide flags.
extern bool puzzleSolved;   // a win was announced; the next canvas click starts the next puzzle
extern bool quitRequested;  // ends the event loop

// The decoded tile sheet: row 0 red (not connected), row 1 green, column = arm mask.
extern std::optional<Image> TileSheet;

// Runs the whole game and ends the process: 0 after every normal ending, 1 when the main
// window cannot be opened.
[[noreturn]] void RunGame();

void NewPuzzle();
void HandleBoardClick(int x, int y);
void ShowAboutBox();

void LoadTileSheet();
void DrawBoard();

void PromptForSeed();
