// The game, not part of the contract.
#pragma once
#include "core/puzzle.h"
#include "platform/qt/canvas.h"
