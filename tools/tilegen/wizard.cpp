// Lays the game's tiles out on the installer pages' picture and writes it as a bitmap.
#include "tools/tilegen/wizard.h"

#include "core/puzzle.h"
#include "tools/tilegen/tiles.h"

namespace tilegen {

namespace {

// The board squares shown: four columns and eight rows with the source square in the middle,
// cut down evenly on every side to the picture's size.
constexpr int FIRST_COLUMN = SOURCE_X - 2, COLUMNS = 4;
constexpr int FIRST_ROW = SOURCE_Y - 4, ROWS = 8;
constexpr int LEFT_CUT = (COLUMNS * TILE_SIZE - WIZARD_WIDTH) / 2;
constexpr int TOP_CUT = (ROWS * TILE_SIZE - WIZARD_HEIGHT) / 2;
static_assert(LEFT_CUT >= 0 && TOP_CUT >= 0);

void PutLittle(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

Picture DrawWizardPicture(bool solved) {
    // The puzzle is built from the game's own first seed; the generated tree is the solution.
    RandomState = DEFAULT_SEED;
    GeneratePuzzle();
    if (!solved) ScrambleBoard();
    UpdateFlow();

    TileShades shades[MASK_COUNT];
    for (int mask = 0; mask < MASK_COUNT; ++mask) shades[mask] = ShadeTile(mask);
    Picture picture(WIZARD_WIDTH, WIZARD_HEIGHT);
    for (int y = 0; y < WIZARD_HEIGHT; ++y) {
        for (int x = 0; x < WIZARD_WIDTH; ++x) {
            const int boardX = x + LEFT_CUT, boardY = y + TOP_CUT;
            const CellValue cell =
                Board[FIRST_ROW + boardY / TILE_SIZE][FIRST_COLUMN + boardX / TILE_SIZE];
            const int shade = shades[cell & ARM_MASK][boardY % TILE_SIZE][boardX % TILE_SIZE];
            if (shade != 0)
                picture.Set(x, y, ShadeColour(shade, cell & FLOW_MARK ? GREEN_BASE : RED_BASE));
        }
    }
    return picture;
}

Bytes EncodeBmp(const Picture& picture) {
    const std::uint32_t rowBytes = (picture.width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowBytes * picture.height;
    Bytes out;
    // BITMAPFILEHEADER: the signature, the file size, two reserved words, the pixels' offset.
    out.push_back('B'), out.push_back('M');
    PutLittle(out, 14 + 40 + pixelBytes, 4);
    PutLittle(out, 0, 4);
    PutLittle(out, 14 + 40, 4);
    // BITMAPINFOHEADER: a positive height, so the rows run from the bottom up.
    PutLittle(out, 40, 4);
    PutLittle(out, picture.width, 4);
    PutLittle(out, picture.height, 4);
    PutLittle(out, 1, 2);   // planes
    PutLittle(out, 24, 2);  // bits per pixel
    PutLittle(out, 0, 4);   // BI_RGB
    PutLittle(out, pixelBytes, 4);
    PutLittle(out, 2835, 4);  // 72 dpi across and down, as the PNGs say
    PutLittle(out, 2835, 4);
    PutLittle(out, 0, 4);  // no palette
    PutLittle(out, 0, 4);
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p =
                &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
            out.insert(out.end(), {p[2], p[1], p[0]});
        }
        out.insert(out.end(), rowBytes - picture.width * 3, 0);
    }
    return out;
}

}  // namespace tilegen
