// Cutting a rectangle out of an image, row by row.
#include "game/image_rect.h"

#include <cstddef>
#include <cstdint>

std::optional<Image> CopyImageRect(const Image& source, int x, int y, int width, int height) {
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > source.width ||
        y + height > source.height)
        return std::nullopt;
    Image copy{width, height, {}};
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    copy.pixels.reserve(rowBytes * height);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* from =
            source.pixels.data() + (static_cast<std::size_t>(y + row) * source.width + x) * 3;
        copy.pixels.insert(copy.pixels.end(), from, from + rowBytes);
    }
    return copy;
}
