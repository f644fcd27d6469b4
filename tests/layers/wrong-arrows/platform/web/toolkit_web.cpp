// A back-end reaching past the contract, also by a relative path and angle brackets.
#include "game/toolkit.h"
#include "game/image.h"
#include "game/game.h"
#include "../../core/puzzle.h"
#include <core/puzzle.h>
#include "platform/qt/canvas.h"
