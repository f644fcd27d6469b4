// Checks a canvas against the tile sheet, pixel by pixel, for given cell values.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "core/puzzle.h"
#include "game/game.h"

// True when every square (x, y) of the canvas shows exactly the sheet's tile for cells[y][x].
inline testing::AssertionResult CanvasShowsCells(
    const Image& canvas, const CellValue (&cells)[BOARD_ROWS][BOARD_COLUMNS]) {
    if (!TileSheet) return testing::AssertionFailure() << "no tile sheet";
    for (int y = 0; y < BOARD_ROWS; ++y)
        for (int x = 0; x < BOARD_COLUMNS; ++x) {
            const int tileX = TILE_SIZE * (cells[y][x] & ARM_MASK),
                      tileY = (cells[y][x] & FLOW_MARK) ? TILE_SIZE : 0;
            for (int j = 0; j < TILE_SIZE; ++j) {
                const std::uint8_t* want =
                    &TileSheet->pixels[((tileY + j) * TileSheet->width + tileX) * 3];
                const std::uint8_t* got =
                    &canvas.pixels[((TILE_SIZE * y + j) * canvas.width + TILE_SIZE * x) * 3];
                if (std::memcmp(want, got, TILE_SIZE * 3) != 0)
                    return testing::AssertionFailure()
                           << "square " << x << "," << y << " row " << j
                           << " differs from tile of cell 0x" << std::hex << int{cells[y][x]};
            }
        }
    return testing::AssertionSuccess();
}

// True when the strip below the board is white.
inline testing::AssertionResult StripIsWhite(const Image& canvas) {
    for (std::size_t i = std::size_t{BOARD_ROWS} * TILE_SIZE * CANVAS_WIDTH * 3;
         i < canvas.pixels.size(); ++i)
        if (canvas.pixels[i] != 0xFF)
            return testing::AssertionFailure() << "byte " << i << " is not white";
    return testing::AssertionSuccess();
}
