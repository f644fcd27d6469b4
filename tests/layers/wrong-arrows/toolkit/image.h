// Part of the contract, reaching up into the game.
#pragma once
#include "image.h"
#include "game/game.h"
