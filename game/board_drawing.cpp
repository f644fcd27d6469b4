// The tile sheet and the drawing of the board onto the canvas.
#include "core/puzzle.h"
#include "game/assets.h"
#include "game/game.h"
#include "game/image_rect.h"
#include "toolkit/png_decoding.h"
#include "toolkit/toolkit.h"

std::optional<Image> TileSheet;

void LoadTileSheet() {
    TileSheet = DecodePng(TileSheetPng, TileSheetPngSize);
}

namespace {

// The scratch tile image: every square's tile is copied into it in turn and drawn from there.
// Every tile is the same size, so one image serves every square of every drawing, and no copy
// allocates.
Image scratchTile;

}  // namespace

void DrawBoard() {
    BeginDrawing();
    // Without a sheet every copy fails, nothing is drawn and the board stays white while the game
    // goes on.
    for (int y = 0; y < BOARD_ROWS; ++y) {
        for (int x = 0; x < BOARD_COLUMNS; ++x) {
            const CellValue v = Board[y][x];
            const int tileX = TILE_SIZE * (v & ARM_MASK);
            const int tileY = (v & FLOW_MARK) ? TILE_SIZE : 0;
            if (TileSheet &&
                CopyImageRect(*TileSheet, tileX, tileY, TILE_SIZE, TILE_SIZE, scratchTile))
                DrawImage(scratchTile, TILE_SIZE * x, TILE_SIZE * y);
        }
    }
    EndDrawing();
}
