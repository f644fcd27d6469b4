// The program's entry point: the game takes no command line and runs until the player quits.
#include "game/game.h"

int main() {
    RunGame();
}
