// The tile sheet as decoded and the board as drawn onto the canvas.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "canvas_check.h"
#include "core/puzzle.h"
#include "game/assets.h"
#include "game/game.h"
#include "toolkit/png_decoding.h"
#include "toolkit/toolkit_look.h"
#include "platform/script/toolkit_script.h"

namespace {

class Drawing : public testing::Test {
  protected:
    void SetUp() override {
        ResetScript();
        CreateCanvas(0, 0, CANVAS_WIDTH, CANVAS_HEIGHT);
        LoadTileSheet();
        std::memset(Board, 0, sizeof Board);
    }
    static std::uint32_t Pixel(const Image& image, int x, int y) {
        const std::uint8_t* p = &image.pixels[(y * image.width + x) * 3];
        return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
};

TEST_F(Drawing, TheSheetDecodesToItsStoredSamples) {
    ASSERT_TRUE(TileSheet);
    EXPECT_EQ(TileSheet->width, 672);
    EXPECT_EQ(TileSheet->height, 84);
    // No gamma or profile correction: the red vertical straight's column 17 and the green
    // horizontal straight's row 16 keep their stored colours.
    for (int i = 0; i < 42; ++i) {
        EXPECT_EQ(Pixel(*TileSheet, 42 * 5 + 17, i), 0xFF5555u) << i;
        EXPECT_EQ(Pixel(*TileSheet, 42 * 10 + i, 42 + 16), 0xA3DBA1u) << i;
    }
}

TEST_F(Drawing, EverySquareShowsTheTileOfItsCellValue) {
    for (int y = 0; y < BOARD_ROWS; ++y)
        for (int x = 0; x < BOARD_COLUMNS; ++x)
            Board[y][x] = static_cast<CellValue>(((x + y) % 16) | ((x % 3 == 0) ? FLOW_MARK : 0));
    Board[6][8] = 0x85;
    Board[0][0] = 0x05;
    DrawBoard();
    EXPECT_EQ(Script.imagesDrawnInLastPass, 192);
    EXPECT_TRUE(CanvasShowsCells(Script.canvas, Board));
    EXPECT_TRUE(StripIsWhite(Script.canvas));
    // The green vertical straight comes from the sheet at (210, 42), the red one at (210, 0).
    for (int j = 0; j < 42; ++j)
        for (int i = 0; i < 42; ++i) {
            ASSERT_EQ(Pixel(Script.canvas, 8 * 42 + i, 6 * 42 + j),
                      Pixel(*TileSheet, 210 + i, 42 + j));
            ASSERT_EQ(Pixel(Script.canvas, i, j), Pixel(*TileSheet, 210 + i, j));
        }
}

TEST_F(Drawing, WithoutASheetTheBoardStaysWhiteAndTheGameGoesOn) {
    TileSheet.reset();
    BuildPuzzle(DEFAULT_SEED);
    const CellValue before = Board[0][0];
    DrawBoard();
    HandleBoardClick(0, 0);
    EXPECT_EQ(Board[0][0] & ARM_MASK, TurnClockwise(before));
    EXPECT_EQ(Script.drawPasses, 2);
    EXPECT_EQ(Script.imagesDrawnInLastPass, 0);
    for (std::uint8_t byte : Script.canvas.pixels) ASSERT_EQ(byte, 0xFF);
}

TEST(DecodePng, BadBytesGiveNoImage) {
    const std::vector<std::uint8_t> sheet(TileSheetPng, TileSheetPng + TileSheetPngSize);
    std::vector<std::uint8_t> badSignature = sheet;
    badSignature[1] = 'X';
    std::vector<std::uint8_t> badHeaderCrc = sheet;
    badHeaderCrc[29] ^= 0xFF;  // the IHDR chunk's checksum
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        std::vector<std::uint8_t>(sheet.begin(), sheet.begin() + 8),
        std::vector<std::uint8_t>(sheet.begin(), sheet.begin() + sheet.size() / 2),
        badSignature,
        badHeaderCrc,
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_FALSE(DecodePng(cases[i].data(), cases[i].size())) << "case " << i;
    EXPECT_TRUE(DecodePng(sheet.data(), sheet.size()));
}

// The icon has see-through corners: its alpha comes out only for a caller that asks for it
// (the tile sheet's decoding takes RGB alone), and an RGB picture asked for it is all opaque.
TEST(DecodePng, AlphaOnlyWhenAskedFor) {
    EXPECT_FALSE(DecodePng(Icon32Png, Icon32PngSize)) << "RGBA without a place for the alpha";
    std::vector<std::uint8_t> alpha;
    const std::optional<Image> icon = DecodePng(Icon32Png, Icon32PngSize, &alpha);
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width, 32);
    ASSERT_EQ(icon->pixels.size(), 32u * 32 * 3);
    ASSERT_EQ(alpha.size(), 32u * 32);
    EXPECT_EQ(alpha[0], 0) << "the top left corner is see-through";
    EXPECT_EQ(alpha[16 * 32 + 16], 255) << "the middle is opaque";
    EXPECT_EQ(icon->pixels[0] | icon->pixels[1] | icon->pixels[2], 0) << "black under the corner";
    std::vector<std::uint8_t> sheetAlpha;
    const std::optional<Image> sheet = DecodePng(TileSheetPng, TileSheetPngSize, &sheetAlpha);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheetAlpha, std::vector<std::uint8_t>(sheet->pixels.size() / 3, 255));
}

}  // namespace
