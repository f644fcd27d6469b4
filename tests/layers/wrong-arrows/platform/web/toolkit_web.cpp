// A back-end reaching past the contract, also by a relative path and angle brackets.
#include "toolkit/toolkit.h"
#include "../../toolkit/image.h"
#include "game/game.h"
#include "game/art.h"
#include "../../core/puzzle.h"
#include <core/puzzle.h>
#include "platform/qt/canvas.h"
