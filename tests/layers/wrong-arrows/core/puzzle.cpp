// Core reaching up into the game.
#include "core/puzzle.h"
#include "game/toolkit.h"
#include <vector>
