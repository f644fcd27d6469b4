// game-facts: prints the game's constants that its browser page is built with, as JSON.
//
// make_page.py (platform/web/) sizes the page's canvas and names the page and its manifest
// from what this prints, so that the page takes them from the game itself.
#include <cstdio>

#include "game/game.h"

int main() {
    std::printf("{\"title\": \"%s\", \"canvasWidth\": %d, \"canvasHeight\": %d}\n", GAME_TITLE,
                CANVAS_WIDTH, CANVAS_HEIGHT);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
