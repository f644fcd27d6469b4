// Core reaching up into the game.
#include "core/puzzle.h"
#include "toolkit/toolkit.h"
#include <vector>
