// The clipped copy of an image onto a canvas, at every position around and far beyond its edges.
#include "toolkit/image.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// A 3 x 2 image whose every pixel is different, so a copy from the wrong place shows.
Image Numbered() {
    Image image{3, 2, {}};
    for (int i = 0; i < 6; ++i)
        image.pixels.insert(image.pixels.end(), {std::uint8_t(10 + i), 0, 0});
    return image;
}

// The target as a pixel-by-pixel copy would leave it: the reference the clipping must match.
Image CopiedPixelByPixel(int x, int y) {
    Image target = MakeImage(5, 4, 255, 255, 255);
    const Image image = Numbered();
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const long long tx = static_cast<long long>(x) + column;
            const long long ty = static_cast<long long>(y) + row;
            if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
            for (int c = 0; c < 3; ++c)
                target.pixels[(ty * target.width + tx) * 3 + c] =
                    image.pixels[(row * image.width + column) * 3 + c];
        }
    }
    return target;
}

TEST(BlitImage, ClipsAtEveryEdgeAndFarBeyond) {
    // (x, y) of the image's top left corner on a 5 x 4 target.
    const struct {
        int x, y;
    } positions[] = {
        // clang-format off
        {0, 0}, {2, 1}, {-1, 0}, {-2, 1}, {-3, 0}, {-4, 0}, {3, 0}, {4, 2}, {5, 0}, {6, 1},
        {0, -1}, {1, -2}, {0, 3}, {0, 4}, {0, 5}, {-2, -1}, {4, 3}, {-3, -2}, {5, 4},
        {700, 0}, {-50, 0}, {0, 700}, {0, -50},
        {INT_MAX, 0}, {INT_MIN, 0}, {0, INT_MAX}, {0, INT_MIN}, {INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN}, {INT_MIN, 1}, {INT_MAX - 1, 1}, {-2, INT_MAX},
        // clang-format on
    };
    for (const auto& p : positions) {
        Image target = MakeImage(5, 4, 255, 255, 255);
        BlitImage(target, Numbered(), p.x, p.y);
        EXPECT_EQ(target.pixels, CopiedPixelByPixel(p.x, p.y).pixels)
            << "at (" << p.x << ", " << p.y << ")";
    }
}

TEST(BlitImage, AnImageShortOfItsPixelsCopiesNothing) {
    Image broken = Numbered();
    broken.pixels.pop_back();
    Image target = MakeImage(5, 4, 255, 255, 255);
    BlitImage(target, broken, 0, 0);
    EXPECT_EQ(target.pixels, MakeImage(5, 4, 255, 255, 255).pixels);
}

}  // namespace
