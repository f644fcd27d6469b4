// Start-up, the event loop, new puzzles, board clicks, the win and the About box.
#include "game/game.h"

#include <cstdio>

#include "core/puzzle.h"
#include "game/seed_text.h"
#include "toolkit/toolkit.h"

// The version is the project's (CMakeLists.txt); the platform is the back-end's.
const std::string ABOUT_TEXT = std::string("Wendrel.09 ") + WENDREL_VERSION + "\n" +
                               "Turn the pipes until every square joins the source.\n" +
                               "Built on libpng and zlib, with " + PLATFORM_NAME + ".";

bool puzzleSolved = false;
bool quitRequested = false;

void NewPuzzle() {
    // The title shows the seed of the puzzle about to be built, before any draw is taken.
    SetWindowTitle(std::string(GAME_TITLE) + " seed:$" + FormatSeedHex(RandomState));
    BuildPuzzle(RandomState);
    DrawBoard();
}

void HandleBoardClick(int x, int y) {
    const int column = x / TILE_SIZE;
    const int row = y / TILE_SIZE;
    // Row BOARD_ROWS is the strip below the board: it turns nothing, but the board is still
    // re-flooded, redrawn and tested like after any other click.
    if (column >= 0 && column < BOARD_COLUMNS && row >= 0 && row < BOARD_ROWS)
        Board[row][column] = TurnClockwise(Board[row][column]);
    UpdateFlow();
    DrawBoard();
    if (CountConnected() == CELL_COUNT) {
        ShowMessageBox("Winner!", "You win! Click on screen to continue", false);
        puzzleSolved = true;
    }
}

void ShowAboutBox() {
    ShowMessageBox("About", ABOUT_TEXT, true);
}

namespace {

void HandleEvent(const Event& event) {
    switch (event.kind) {
        case EventKind::CloseRequest:
            quitRequested = true;
            break;
        case EventKind::MenuCommand:
            if (event.menuId == MENU_ABOUT)
                ShowAboutBox();
            else if (event.menuId == MENU_QUIT)
                quitRequested = true;
            else if (event.menuId == MENU_SEED && !puzzleSolved)
                PromptForSeed();
            break;
        case EventKind::CanvasLeftClick:
            if (puzzleSolved) {
                NewPuzzle();
                puzzleSolved = false;
            } else {
                HandleBoardClick(event.x, event.y);
            }
            break;
        case EventKind::Other:
            break;
    }
}

}  // namespace

void RunGame() {
    RandomState = DEFAULT_SEED;
    puzzleSolved = false;
    if (!OpenMainWindow(GAME_TITLE, WINDOW_INNER_WIDTH, WINDOW_INNER_HEIGHT)) {
        // Without a window there is no game; say why instead of pretending all went well.
        std::fputs("wendrel09: cannot open the main window (is there a display?)\n", stderr);
        EndProcess(1);
    }
    CreateCanvas(0, 0, CANVAS_WIDTH, CANVAS_HEIGHT);
    if (CreateMenuBar()) {
        AddMenuTitle("Game");
        AddMenuItem(MENU_SEED, "Seed...");
        AddMenuSeparator();
        AddMenuItem(MENU_QUIT, "Quit");
        AddMenuTitle("?");
        AddMenuItem(MENU_ABOUT, "About...");
    }
    LoadTileSheet();
    NewPuzzle();

    quitRequested = false;
    while (!quitRequested) HandleEvent(WaitForEvent());
    EndProcess(0);
}
