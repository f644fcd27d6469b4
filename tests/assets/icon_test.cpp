// The committed application icon: the ICO structure, its PNG copies and what the picture shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "asset_files.h"

namespace assets_test {
namespace {

const Bytes& IconFile() {
    static const Bytes bytes = ReadFile(AssetPath("icon.ico"));
    return bytes;
}

struct IconImage {
    int width = 0, height = 0;
    std::uint32_t size = 0, offset = 0;
};

// The directory entries, in file order.
std::vector<IconImage> Directory() {
    const Bytes& ico = IconFile();
    std::vector<IconImage> images;
    if (ico.size() < 6) return images;
    const std::uint32_t count = Little16(&ico[4]);
    for (std::uint32_t i = 0; i < count && 6 + 16 * (i + 1) <= ico.size(); ++i) {
        const std::uint8_t* e = &ico[6 + 16 * i];
        images.push_back(
            {e[0] == 0 ? 256 : e[0], e[1] == 0 ? 256 : e[1], Little32(e + 8), Little32(e + 12)});
    }
    return images;
}

TEST(IconFile, DirectoryListsA32And16PixelImageOf32Bits) {
    const Bytes& ico = IconFile();
    ASSERT_GE(ico.size(), 6u + 2 * 16);
    EXPECT_EQ(Little16(&ico[0]), 0u);  // reserved
    EXPECT_EQ(Little16(&ico[2]), 1u);  // an icon
    ASSERT_EQ(Little16(&ico[4]), 2u);
    const int sizes[] = {32, 16};
    std::uint32_t end = 6 + 2 * 16;
    for (int i = 0; i < 2; ++i) {
        const std::uint8_t* e = &ico[6 + 16 * i];
        EXPECT_EQ(e[0], sizes[i]);
        EXPECT_EQ(e[1], sizes[i]);
        EXPECT_EQ(e[2], 0) << "no palette";
        EXPECT_EQ(Little16(e + 4), 1u) << "planes";
        EXPECT_EQ(Little16(e + 6), 32u) << "bits per pixel";
        EXPECT_EQ(Little32(e + 12), end) << "images follow each other";
        end += Little32(e + 8);
    }
    EXPECT_EQ(end, ico.size());
}

class EachIconImage : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        const std::vector<IconImage> images = Directory();
        ASSERT_EQ(images.size(), 2u);
        image = images[GetParam()];
        ASSERT_LE(std::uint64_t{image.offset} + image.size, IconFile().size());
        ASSERT_GE(image.size, 40u);
        body = &IconFile()[image.offset];
    }
    IconImage image;
    const std::uint8_t* body = nullptr;
};

// The ICO image as 0xRRGGBB, rows from the top, and its alpha.
std::uint32_t IcoPixel(const std::uint8_t* body, const IconImage& image, int x, int y) {
    const std::uint8_t* p = body + 40 + ((image.height - 1 - y) * image.width + x) * 4;
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}
std::uint8_t IcoAlpha(const std::uint8_t* body, const IconImage& image, int x, int y) {
    return body[40 + ((image.height - 1 - y) * image.width + x) * 4 + 3];
}

// The PNG copy of the ICO image: the same colours and the same alpha, pixel for pixel; the AND
// mask, for whatever draws icons without alpha, is set exactly where the picture is clear.
TEST_P(EachIconImage, IsABottomUpBitmapWithThePngCopysPixelsAlphaAndMask) {
    EXPECT_EQ(Little32(body), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(Little32(body + 4), static_cast<std::uint32_t>(image.width));
    EXPECT_EQ(Little32(body + 8), static_cast<std::uint32_t>(2 * image.height))
        << "colour and mask rows";
    EXPECT_EQ(Little16(body + 12), 1u);
    EXPECT_EQ(Little16(body + 14), 32u);
    EXPECT_EQ(Little32(body + 16), 0u) << "BI_RGB";
    const std::uint32_t pixels = image.width * image.height * 4;
    const std::uint32_t maskRow = (image.width + 31) / 32 * 4;
    ASSERT_EQ(image.size, 40 + pixels + maskRow * image.height);
    const RgbImage png =
        DecodeRgbaPng(ReadFile(AssetPath("icon-" + std::to_string(image.width) + ".png")));
    ASSERT_EQ(png.error, "");
    ASSERT_EQ(png.width, image.width);
    ASSERT_EQ(png.height, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t alpha = png.alpha[static_cast<std::size_t>(y) * png.width + x];
            ASSERT_EQ(png.At(x, y), IcoPixel(body, image, x, y)) << "(" << x << ", " << y << ")";
            ASSERT_EQ(alpha, IcoAlpha(body, image, x, y)) << "alpha at (" << x << ", " << y << ")";
            const std::uint8_t maskByte =
                body[40 + pixels + (image.height - 1 - y) * maskRow + x / 8];
            ASSERT_EQ((maskByte >> (7 - x % 8)) & 1, alpha == 0 ? 1 : 0)
                << "AND mask at (" << x << ", " << y << ")";
        }
}

// What every size of the icon shows: the green hook across the top and down the right, the
// red piece at the lower left, on black. Counts the clearly green and clearly red pixels in
// each quarter of the picture; pixel(x, y) gives 0xRRGGBB.
template <typename Pixel>
void ExpectHookAndRedEnd(int size, Pixel pixel) {
    const int half = size / 2;
    int green[2][2] = {}, red[2][2] = {};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint32_t c = pixel(x, y);
            const int r = c >> 16, g = (c >> 8) & 0xFF;
            if (g > r + 40) ++green[y / half][x / half];
            if (r > g + 40) ++red[y / half][x / half];
        }
    const int last = size - 1;
    for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
        EXPECT_EQ(pixel(x, y), 0u) << "corner (" << x << ", " << y << ")";
    EXPECT_GT(green[0][0], 0) << "short leg and bend at the upper left";
    EXPECT_GT(green[0][1], 0) << "run across the top";
    EXPECT_GT(green[1][1], 0) << "long leg down the right";
    EXPECT_EQ(green[1][0], 0) << "nothing green at the lower left";
    EXPECT_GT(red[1][0], 0) << "red piece at the lower left";
    EXPECT_EQ(red[0][0] + red[0][1] + red[1][1], 0) << "red only at the lower left";
}

TEST_P(EachIconImage, ShowsAGreenHookAndARedEndOnBlack) {
    ExpectHookAndRedEnd(image.width, [&](int x, int y) { return IcoPixel(body, image, x, y); });
}

INSTANTIATE_TEST_SUITE_P(Sizes, EachIconImage, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? "Size32" : "Size16";
                         });

// The desktop's larger copies are drawn at their own size, not scaled up from 32 pixels: each
// shows the same picture, and its edges are smoothed, so it holds many more distinct colours
// than a blown-up 32-pixel icon could.
TEST(DesktopIcon, EachLargerSizeIsDrawnAtItsOwnScale) {
    const RgbImage icon32 = DecodeRgbaPng(ReadFile(AssetPath("icon-32.png")));
    ASSERT_EQ(icon32.error, "");
    std::vector<std::uint32_t> colours32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) colours32.push_back(icon32.At(x, y));
    std::sort(colours32.begin(), colours32.end());
    const auto distinct32 = std::unique(colours32.begin(), colours32.end()) - colours32.begin();
    for (const int size : {48, 64, 128, 192, 256, 512}) {
        SCOPED_TRACE(size);
        const RgbImage png =
            DecodeRgbaPng(ReadFile(AssetPath("icon-" + std::to_string(size) + ".png")));
        ASSERT_EQ(png.error, "");
        ASSERT_EQ(png.width, size);
        ASSERT_EQ(png.height, size);
        ExpectHookAndRedEnd(size, [&](int x, int y) { return png.At(x, y); });
        std::vector<std::uint32_t> colours;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) colours.push_back(png.At(x, y));
        std::sort(colours.begin(), colours.end());
        EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), distinct32);
    }
}

// In a menu, a title bar or the taskbar every copy reads as a rounded tile, not a black
// square: the corners are see-through, the straight edges and the middle opaque, and the
// tile's edge is smoothed in the alpha alone. Every pixel short of opaque is black, so the
// edge cuts no pipe, even at 16 pixels.
TEST(DesktopIcon, SitsOnABlackTileWithSeeThroughRoundedCorners) {
    for (const int size : {16, 32, 48, 64, 128, 192, 256, 512}) {
        SCOPED_TRACE(size);
        const RgbImage png =
            DecodeRgbaPng(ReadFile(AssetPath("icon-" + std::to_string(size) + ".png")));
        ASSERT_EQ(png.error, "");
        ASSERT_EQ(png.alpha.size(), static_cast<std::size_t>(size) * size);
        auto alpha = [&](int x, int y) {
            return png.alpha[static_cast<std::size_t>(y) * size + x];
        };
        const int last = size - 1, half = size / 2;
        for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
            EXPECT_EQ(alpha(x, y), 0) << "corner (" << x << ", " << y << ")";
        for (auto [x, y] : {std::pair{half, 0}, {0, half}, {last, half}, {half, last}}) {
            EXPECT_EQ(alpha(x, y), 255) << "edge (" << x << ", " << y << ")";
            EXPECT_EQ(png.At(x, y), 0u) << "edge (" << x << ", " << y << ")";
        }
        // Along the diagonal from the corner in, the tile once opaque stays so.
        for (int i = 1; i < half; ++i)
            EXPECT_GE(alpha(i, i), alpha(i - 1, i - 1)) << "diagonal " << i;
        int seeThrough = 0, partial = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                if (alpha(x, y) == 255) continue;
                ++seeThrough;
                partial += alpha(x, y) > 0;
                ASSERT_EQ(png.At(x, y), 0u) << "(" << x << ", " << y << ") on the tile's edge";
            }
        // Each corner loses a good part of its square, but the tile is mostly opaque; the
        // four quarter circles are smoothed, about a pixel of partial alpha along their length.
        EXPECT_GT(seeThrough, 4 * (size / 16) * (size / 16));
        EXPECT_LT(seeThrough, size * size / 10);
        EXPECT_GT(partial, size / 2) << "the rounded edge is smoothed";
    }
}

// A home screen may cut the maskable icon to a circle, a squircle or a rounded square; all of
// them keep the circle of 40 % of the width round the centre, so the pipes must lie inside it,
// on black that fills the whole square.
TEST(MaskableIcon, ThePipesLieInsideTheSafeCircle) {
    const RgbImage png = DecodeRgbPng(ReadFile(AssetPath("icon-maskable-512.png")));
    ASSERT_EQ(png.error, "") << "the maskable icon is an RGB picture, opaque to its edges";
    ASSERT_EQ(png.width, 512);
    ASSERT_EQ(png.height, 512);
    ExpectHookAndRedEnd(512, [&](int x, int y) { return png.At(x, y); });
    const double safe = 0.4 * 512;
    int outside = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            if (png.At(x, y) != 0 && std::hypot(x + 0.5 - 256, y + 0.5 - 256) > safe) ++outside;
    EXPECT_EQ(outside, 0) << "pixels of the pipes outside the safe circle";
}

}  // namespace
}  // namespace assets_test
