// The canvas's memory of what it holds where: passing over a drawing never loses a pixel.
#include "platform/qt/drawn_places.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// An image of the given size, different for every seed below 65,536.
Image Patterned(int width, int height, int seed) {
    Image image{width, height, {}};
    for (int i = 0; i < width * height * 3; ++i)
        image.pixels.push_back(static_cast<std::uint8_t>(seed * 37 + i * 11));
    image.pixels[0] = static_cast<std::uint8_t>(seed >> 8);
    return image;
}

// The canvas as the Qt back-end keeps it: a drawing the memory knows is there is passed over.
struct Canvas {
    Image pixels = MakeImage(12, 10, 255, 255, 255);
    DrawnPlaces drawn;
    int passedOver = 0;

    void Draw(const Image& image, int x, int y) {
        if (DrawnBefore(drawn, image, x, y)) {
            ++passedOver;
            return;
        }
        BlitImage(pixels, image, x, y);
        RememberDrawing(drawn, image, x, y);
    }
};

struct Drawing {
    int image, x, y;
};

TEST(DrawnPlaces, EveryDrawingShowsAsACopyWouldLeaveIt) {
    const Image a = Patterned(4, 3, 1);
    Image differsUnsampled = a;  // the same size and the same sampled bytes as a
    differsUnsampled.pixels[1] ^= 0xff;
    Image longer = Patterned(4, 3, 2);  // more pixels than its size: drawn as far as it goes
    longer.pixels.resize(longer.pixels.size() + 9, 7);
    const std::vector<Image> images = {a,      Patterned(4, 3, 3), differsUnsampled,
                                       longer, Patterned(3, 3, 4), Image{0, 0, {}}};
    const struct {
        const char* what;
        std::vector<Drawing> drawings;
    } cases[] = {
        {"another image at the same place", {{0, 2, 2}, {0, 2, 2}, {1, 2, 2}, {0, 2, 2}}},
        {"an image that differs only where no byte is sampled", {{0, 2, 2}, {2, 2, 2}, {0, 2, 2}}},
        {"an overlapping image between two of the same", {{0, 2, 2}, {1, 4, 3}, {0, 2, 2}}},
        {"a narrower image at the same corner", {{0, 2, 2}, {4, 2, 2}, {0, 2, 2}}},
        {"an image longer than its size over the place", {{0, 2, 2}, {3, 3, 2}, {0, 2, 2}}},
        {"clipped at the top left, then drawn over", {{0, -2, -1}, {1, -1, 0}, {0, -2, -1}}},
        {"clipped at the bottom right, then drawn over", {{0, 10, 8}, {4, 11, 9}, {0, 10, 8}}},
        {"wholly off the canvas, then on it", {{0, 40, 40}, {0, 2, 2}, {1, 40, 40}, {0, 2, 2}}},
        {"an empty image between two of the same", {{0, 2, 2}, {5, 2, 2}, {0, 2, 2}}},
        {"neighbours drawn again in turn", {{0, 0, 0}, {1, 4, 0}, {0, 0, 0}, {1, 4, 0}, {1, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas;
        Image copied = canvas.pixels;
        for (const Drawing& d : c.drawings) {
            canvas.Draw(images[d.image], d.x, d.y);
            BlitImage(copied, images[d.image], d.x, d.y);
            ASSERT_EQ(canvas.pixels.pixels, copied.pixels);
        }
    }
}

TEST(DrawnPlaces, PassesOverOnlyWhatIsThere) {
    // A board of 3 x 2 squares drawn three times over with the same tiles but one.
    const std::vector<Image> tiles = {Patterned(4, 4, 1), Patterned(4, 4, 2)};
    Canvas canvas;
    Image copied = canvas.pixels;
    for (int round = 0; round < 3; ++round) {
        for (int square = 0; square < 6; ++square) {
            const Image& tile = tiles[(square == 4 && round == 1) ? 1 : square % 2];
            canvas.Draw(tile, square % 3 * 4, square / 3 * 4);
            BlitImage(copied, tile, square % 3 * 4, square / 3 * 4);
        }
    }
    EXPECT_EQ(canvas.pixels.pixels, copied.pixels);
    EXPECT_EQ(canvas.passedOver, 10);  // all of the second and third rounds but square 4 twice
}

TEST(DrawnPlaces, LettingGoOfKeptImagesLosesNothing) {
    // More distinct images than are kept, each at a place of its own, then all again.
    const int count = static_cast<int>(DRAWN_PLACES_KEPT_BYTES / (10 * 10 * 3)) + 8;
    Canvas canvas;
    canvas.pixels = MakeImage(40, 40, 255, 255, 255);
    Image copied = canvas.pixels;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < count; ++i) {
            const Image image = Patterned(10, 10, i + round);
            canvas.Draw(image, i % 4 * 10, i / 4 % 4 * 10);
            BlitImage(copied, image, i % 4 * 10, i / 4 % 4 * 10);
            ASSERT_EQ(canvas.pixels.pixels, copied.pixels) << "round " << round << ", image " << i;
        }
    }
    EXPECT_LE(canvas.drawn.keptBytes, DRAWN_PLACES_KEPT_BYTES);
    EXPECT_LT(canvas.drawn.kept.size(), static_cast<std::size_t>(count));  // some were let go
}

}  // namespace
