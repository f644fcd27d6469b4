// The committed installer pictures: bitmaps of the welcome and finish pages' size, in the tiles'
// colours.
#include <gtest/gtest.h>

#include <string>

#include "asset_files.h"

namespace assets_test {
namespace {

constexpr int WIDTH = 164, HEIGHT = 314;

// The pixel at (x, y) of a bottom-up 24-bit bitmap of the pages' size, as 0xRRGGBB.
std::uint32_t BmpPixel(const Bytes& bmp, int x, int y) {
    const std::uint8_t* p = &bmp[54 + (static_cast<std::size_t>(HEIGHT - 1 - y) * WIDTH + x) * 3];
    return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

// Counts the pixels that are mostly red, mostly green, or neither (black and the edges).
struct Colours {
    int red = 0, green = 0;
};
Colours CountColours(const Bytes& bmp) {
    Colours colours;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const std::uint32_t c = BmpPixel(bmp, x, y);
            const int r = c >> 16, g = c >> 8 & 0xFF;
            if (r > 2 * g && r > 40) ++colours.red;
            if (g > 2 * r && g > 40) ++colours.green;
        }
    }
    return colours;
}

TEST(InstallerArt, BothPagesHaveAnUncompressed24BitBitmapOfThePagesSize) {
    for (const char* name : {"installer-welcome.bmp", "installer-finish.bmp"}) {
        const Bytes bmp = ReadFile(AssetPath(name));
        ASSERT_EQ(bmp.size(), 54u + WIDTH * 3 * HEIGHT) << name;
        EXPECT_EQ(std::string(bmp.begin(), bmp.begin() + 2), "BM") << name;
        EXPECT_EQ(Little32(&bmp[2]), bmp.size()) << name;
        EXPECT_EQ(Little32(&bmp[10]), 54u) << name;  // the pixels right after the headers
        EXPECT_EQ(Little32(&bmp[14]), 40u) << name;  // BITMAPINFOHEADER
        EXPECT_EQ(Little32(&bmp[18]), std::uint32_t(WIDTH)) << name;
        EXPECT_EQ(Little32(&bmp[22]), std::uint32_t(HEIGHT)) << name;  // positive: bottom up
        EXPECT_EQ(Little16(&bmp[26]), 1u) << name;
        EXPECT_EQ(Little16(&bmp[28]), 24u) << name;
        EXPECT_EQ(Little32(&bmp[30]), 0u) << name;  // BI_RGB
    }
}

TEST(InstallerArt, TheWelcomePageShowsThePuzzleAndTheFinishPageItSolved) {
    const Colours welcome = CountColours(ReadFile(AssetPath("installer-welcome.bmp")));
    EXPECT_GT(welcome.red, 0);
    EXPECT_GT(welcome.green, 0);
    const Colours finish = CountColours(ReadFile(AssetPath("installer-finish.bmp")));
    EXPECT_EQ(finish.red, 0);
    EXPECT_GT(finish.green, WIDTH * HEIGHT / 5);
}

}  // namespace
}  // namespace assets_test
