// What a drawing changed on the canvas: the rectangle to show, and pixels as a plain copy leaves
// them.
#include "toolkit/canvas_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

void PrintTo(const CanvasArea& area, std::ostream* out) {
    *out << "(" << area.x << ", " << area.y << ") " << area.width << " x " << area.height;
}

namespace {

// A small board as the game draws one: 4 x 2 squares of 4 x 4 pixels, over a canvas with a
// strip of 2 rows below that nothing draws on.
constexpr int SQUARE = 4;
constexpr int COLUMNS = 4;
constexpr int ROWS = 2;
constexpr int CANVAS_WIDTH = COLUMNS * SQUARE;
constexpr int CANVAS_HEIGHT = ROWS * SQUARE + 2;

// A square's image, different for every seed.
Image Patterned(int seed) {
    Image image{SQUARE, SQUARE, {}};
    for (int i = 0; i < SQUARE * SQUARE * 3; ++i)
        image.pixels.push_back(static_cast<std::uint8_t>(seed * 37 + i * 11));
    return image;
}

// The tiles a board names by number. Tile 2 is a copy of tile 0 (the same pixels in another
// image), tile 3 differs from tile 0 in its very last byte only.
std::vector<Image> Tiles() {
    std::vector<Image> tiles = {Patterned(1), Patterned(2), Patterned(1), Patterned(1)};
    tiles[3].pixels[(SQUARE * (SQUARE - 1) + 3) * 3 + 2] ^= 0xff;  // its last byte
    return tiles;
}

using Board = std::vector<int>;  // a tile number per square, row by row

// What a window shows, as a back-end keeps it: only the changed area is converted into it (here
// copied as it is) and shown.
struct Window {
    Image shown = MakeImage(CANVAS_WIDTH, CANVAS_HEIGHT, 0, 0, 0);  // no white from the start

    CanvasArea Show(CanvasImage& canvas) {
        const CanvasArea area = TakeChangedArea(canvas);
        for (int row = area.y; row < area.y + area.height; ++row) {
            const auto from = canvas.image.pixels.begin() + (row * canvas.image.width + area.x) * 3;
            BlitImage(shown,
                      Image{area.width, 1, std::vector<std::uint8_t>(from, from + area.width * 3)},
                      area.x, row);
        }
        return area;
    }
};

// Draws every square of the board, as DrawBoard does, on the canvas and on a plain copy.
void DrawBoard(CanvasImage& canvas, Image& copied, const Board& board) {
    const std::vector<Image> tiles = Tiles();
    for (int square = 0; square < COLUMNS * ROWS; ++square) {
        const int x = square % COLUMNS * SQUARE, y = square / COLUMNS * SQUARE;
        DrawOnCanvas(canvas, tiles[board[square]], x, y);
        BlitImage(copied, tiles[board[square]], x, y);
    }
}

TEST(CanvasImage, ShowsAllOfItselfFirstThenNothingUntilADrawingChangesIt) {
    CanvasImage canvas = MakeCanvasImage(CANVAS_WIDTH, CANVAS_HEIGHT);
    const Image white = MakeImage(CANVAS_WIDTH, CANVAS_HEIGHT, 255, 255, 255);
    EXPECT_EQ(canvas.image.pixels, white.pixels);
    Window window;
    EXPECT_EQ(window.Show(canvas), (CanvasArea{0, 0, CANVAS_WIDTH, CANVAS_HEIGHT}));
    EXPECT_EQ(window.shown.pixels, white.pixels);
    EXPECT_EQ(window.Show(canvas), CanvasArea{});
    DrawOnCanvas(canvas, MakeImage(3, 2, 255, 255, 255), 5, 5);  // white on white
    EXPECT_EQ(window.Show(canvas), CanvasArea{});
}

TEST(CanvasImage, AfterARedrawJustTheSquaresThatLookDifferentAreShown) {
    const Board start = {0, 1, 0, 1, 1, 0, 1, 0};
    const struct {
        const char* what;
        Board redrawn;
        CanvasArea changed;
    } cases[] = {
        {"no change", start, {}},
        {"one square", {0, 0, 0, 1, 1, 0, 1, 0}, {4, 0, 4, 4}},
        {"two distant squares", {1, 1, 0, 1, 1, 0, 1, 1}, {0, 0, 16, 8}},
        {"two squares side by side", {0, 1, 0, 1, 1, 1, 0, 0}, {4, 4, 8, 4}},
        {"the whole board", {1, 0, 1, 0, 0, 1, 0, 1}, {0, 0, 16, 8}},
        {"a redraw with identical pixels", {2, 1, 2, 1, 1, 2, 1, 2}, {}},
        {"a square whose last byte differs", {0, 1, 3, 1, 1, 0, 1, 0}, {8, 3, 4, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CanvasImage canvas = MakeCanvasImage(CANVAS_WIDTH, CANVAS_HEIGHT);
        Image copied = canvas.image;
        Window window;
        DrawBoard(canvas, copied, start);
        window.Show(canvas);  // the first board
        DrawBoard(canvas, copied, c.redrawn);
        EXPECT_EQ(canvas.image.pixels, copied.pixels);
        EXPECT_EQ(window.Show(canvas), c.changed);
        EXPECT_EQ(window.shown.pixels, copied.pixels);
        DrawBoard(canvas, copied, c.redrawn);  // the same board again changes nothing
        EXPECT_EQ(window.Show(canvas), CanvasArea{});
        EXPECT_EQ(window.shown.pixels, copied.pixels);
    }
}

TEST(CanvasImage, ADrawingOverTheEdgeChangesOnlyWhatLandsOnTheCanvas) {
    const Image tile = Patterned(5);
    const struct {
        int x, y;
        CanvasArea changed;
    } cases[] = {
        {-2, -3, {0, 0, 2, 1}}, {14, 8, {14, 8, 2, 2}}, {-4, 0, {}}, {16, 0, {}}, {0, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at (" << c.x << ", " << c.y << ")");
        CanvasImage canvas = MakeCanvasImage(CANVAS_WIDTH, CANVAS_HEIGHT);
        Window window;
        window.Show(canvas);
        Image copied = canvas.image;
        DrawOnCanvas(canvas, tile, c.x, c.y);
        BlitImage(copied, tile, c.x, c.y);
        EXPECT_EQ(canvas.image.pixels, copied.pixels);
        EXPECT_EQ(window.Show(canvas), c.changed);
        EXPECT_EQ(window.shown.pixels, copied.pixels);
    }
}

}  // namespace
