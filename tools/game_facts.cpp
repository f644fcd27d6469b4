// game-facts: prints the game's constants that its browser page is built with, as JSON.
//
// The browser build (platform/web/CMakeLists.txt) builds it for Node.js and runs it; make_page.py
// sizes the page's canvas and names the page and its manifest from what it prints, so that the
// page takes them from the game itself.
#include <cstdio>

#include "game/game.h"

int main() {
    std::printf("{\"title\": \"%s\", \"canvasWidth\": %d, \"canvasHeight\": %d}\n", GAME_TITLE,
                CANVAS_WIDTH, CANVAS_HEIGHT);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
