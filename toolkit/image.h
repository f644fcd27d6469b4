// Plain RGB images, the pictures the game and every back-end speak in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// 24 bits per pixel, three bytes red, green, blue; rows from the top, no padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 3 bytes
};

// A width x height image filled with one colour.
Image MakeImage(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Copies image into target with its top left corner at (x, y), clipped to the target.
void BlitImage(Image& target, const Image& image, int x, int y);

// The clipping every copy of an image onto a canvas shares. For image placed with its top left
// corner at (x, y) on a targetWidth x targetHeight area, calls
//   copyRow(targetX, targetY, from, count)
// once for each row that lands on the area, from top to bottom: count RGB pixels starting at
// from go to the area's row targetY from column targetX. An image whose pixels do not fill its
// size copies nothing; the clipping is done in 64 bits, so no position overflows.
template <typename CopyRow>
void ForEachClippedRow(const Image& image, int x, int y, int targetWidth, int targetHeight,
                       CopyRow copyRow) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 3)
        return;
    const long long left = std::max<long long>(0, x);
    const long long top = std::max<long long>(0, y);
    const long long right =
        std::min<long long>(targetWidth, static_cast<long long>(x) + image.width);
    const long long bottom =
        std::min<long long>(targetHeight, static_cast<long long>(y) + image.height);
    if (left >= right) return;  // wholly left or right of the area: no row has a pixel on it
    for (long long row = top; row < bottom; ++row) {
        const std::uint8_t* from = image.pixels.data() + ((row - y) * image.width + (left - x)) * 3;
        copyRow(static_cast<int>(left), static_cast<int>(row), from,
                static_cast<int>(right - left));
    }
}
