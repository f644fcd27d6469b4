// The contract, and what it brings along.
#pragma once
#include "game/image.h"
