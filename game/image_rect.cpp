// Cutting a rectangle out of an image, row by row.
#include "game/image_rect.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

bool CopyImageRect(const Image& source, int x, int y, int width, int height, Image& copy) {
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > source.width ||
        y + height > source.height)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    copy.width = width;
    copy.height = height;
    copy.pixels.resize(rowBytes * height);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* from =
            source.pixels.data() + (static_cast<std::size_t>(y + row) * source.width + x) * 3;
        std::memcpy(copy.pixels.data() + rowBytes * row, from, rowBytes);
    }
    return true;
}
