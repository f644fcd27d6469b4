// RGB images: filling one, and the clipped copy of one image into another.
#include "toolkit/image.h"

#include <cstring>

Image MakeImage(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    Image image{width, height, {}};
    image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
        image.pixels[i] = red;
        image.pixels[i + 1] = green;
        image.pixels[i + 2] = blue;
    }
    return image;
}

void BlitImage(Image& target, const Image& image, int x, int y) {
    ForEachClippedRow(image, x, y, target.width, target.height,
                      [&](int left, int row, const std::uint8_t* from, int count) {
                          std::uint8_t* to =
                              target.pixels.data() +
                              (static_cast<std::size_t>(row) * target.width + left) * 3;
                          std::memcpy(to, from, static_cast<std::size_t>(count) * 3);
                      });
}
