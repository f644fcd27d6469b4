// The art the game draws with: the tile sheet as PNG bytes (the icon is in toolkit/toolkit_look.h).
#pragma once

#include <cstddef>

extern const unsigned char TileSheetPng[];
extern const std::size_t TileSheetPngSize;
