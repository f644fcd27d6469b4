// A plain RGB picture as the generator draws it, before it is written to a file.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/tilegen/shading.h"

namespace tilegen {

// 8 bits per channel, red, green, blue; rows from the top, no padding. A picture with see-through
// parts also has one alpha value per pixel (0 clear to 255 opaque); an opaque one has none.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> alpha;

    Picture(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3, 0) {}
    void Set(int x, int y, Rgb c) {
        std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] = c.red, p[1] = c.green, p[2] = c.blue;
    }
};

}  // namespace tilegen
