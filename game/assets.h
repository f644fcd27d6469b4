// The art built into the program: the tile sheet and the application icon as PNG bytes.
#pragma once

#include <cstddef>

extern const unsigned char TileSheetPng[];
extern const std::size_t TileSheetPngSize;
extern const unsigned char Icon32Png[];  // 32 x 32, the window and About box icon
extern const std::size_t Icon32PngSize;
extern const unsigned char Icon16Png[];  // 16 x 16, for captions and task bars
extern const std::size_t Icon16PngSize;
