// A game header that takes the contract and the core, as the game may.
#pragma once
#include "toolkit/image.h"
#include "core/puzzle.h"
