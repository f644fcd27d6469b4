// The canvas image: the copy of each drawing into it, and the rectangle the drawings changed.
#include "toolkit/canvas_image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool IsEmpty(const CanvasArea& area) {
    return area.width <= 0 || area.height <= 0;
}

bool Holds(const CanvasArea& area, int left, int row, int count) {
    return row >= area.y && row < area.y + area.height && left >= area.x &&
           left + count <= area.x + area.width;
}

void Widen(CanvasArea& area, int left, int row, int count) {
    if (IsEmpty(area)) {
        area = CanvasArea{left, row, count, 1};
        return;
    }
    const int right = std::max(area.x + area.width, left + count);
    const int bottom = std::max(area.y + area.height, row + 1);
    area.x = std::min(area.x, left);
    area.y = std::min(area.y, row);
    area.width = right - area.x;
    area.height = bottom - area.y;
}

// Whether two rows of bytes are the same, eight bytes at a time. memcmp would do, but
// Emscripten's compares byte by byte unless both rows start on a four-byte boundary, and a
// tile's rows start on one only every other time; the page compares a whole board's rows after
// each click.
bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
    std::uint64_t differs = 0;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t wordA, wordB;
        std::memcpy(&wordA, a + i, 8);
        std::memcpy(&wordB, b + i, 8);
        differs |= wordA ^ wordB;
    }
    for (; i < count; ++i) differs |= a[i] ^ b[i];
    return differs == 0;
}

}  // namespace

CanvasImage MakeCanvasImage(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // White is every bit set: one fill of bytes, which the browser does natively, rather than a
    // loop over pixels, slow where WebAssembly runs before it is compiled.
    return CanvasImage{
        Image{width, height,
              std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, 0xff)},
        CanvasArea{0, 0, width, height}};
}

void DrawOnCanvas(CanvasImage& canvas, const Image& image, int x, int y) {
    Image& target = canvas.image;
    ForEachClippedRow(image, x, y, target.width, target.height,
                      [&](int left, int row, const std::uint8_t* from, int count) {
                          std::uint8_t* to =
                              target.pixels.data() +
                              (static_cast<std::size_t>(row) * target.width + left) * 3;
                          const std::size_t bytes = static_cast<std::size_t>(count) * 3;
                          if (!Holds(canvas.changed, left, row, count)) {
                              if (SameBytes(to, from, bytes)) return;
                              Widen(canvas.changed, left, row, count);
                          }
                          std::memcpy(to, from, bytes);
                      });
}

CanvasArea TakeChangedArea(CanvasImage& canvas) {
    const CanvasArea changed = IsEmpty(canvas.changed) ? CanvasArea{} : canvas.changed;
    canvas.changed = CanvasArea{};
    return changed;
}
