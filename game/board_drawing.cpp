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

void DrawBoard() {
    BeginDrawing();
    // Each square's tile goes through a scratch copy of its own; without a sheet every copy
    // fails, nothing is drawn and the board stays white while the game goes on.
    std::optional<Image> scratch;
    for (int y = 0; y < BOARD_ROWS; ++y) {
        for (int x = 0; x < BOARD_COLUMNS; ++x) {
            const CellValue v = Board[y][x];
            const int tileX = TILE_SIZE * (v & ARM_MASK);
            const int tileY = (v & FLOW_MARK) ? TILE_SIZE : 0;
            scratch.reset();
            if (TileSheet) scratch = CopyImageRect(*TileSheet, tileX, tileY, TILE_SIZE, TILE_SIZE);
            if (scratch) DrawImage(*scratch, TILE_SIZE * x, TILE_SIZE * y);
        }
    }
    EndDrawing();
}
