// The 32 pipe tiles: their silhouettes, their shades and the sheet that holds them.
#pragma once

#include <array>

#include "tools/tilegen/picture.h"

namespace tilegen {

inline constexpr int TILE_SIZE = 42;
inline constexpr int MASK_COUNT = 16;

// The shade of every pixel of the piece with arm mask 0-15, [row][column]; 0 is background.
// Both sheet rows share these shades.
using TileShades = std::array<std::array<int, TILE_SIZE>, TILE_SIZE>;
TileShades ShadeTile(int mask);

// The 672 x 84 sheet: one column per arm mask, the red pieces above the green ones.
Picture DrawTileSheet();

}  // namespace tilegen
