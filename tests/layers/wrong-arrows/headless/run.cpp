// The headless runner: the game and a back-end, but no test code.
#include "game/game.h"
#include "platform/qt/canvas.h"
#include "../tests/support.h"
