// Plain RGB images owned by the game, and the PNG decoding of the built-in art.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// 24 bits per pixel, three bytes red, green, blue; rows from the top, no padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 3 bytes
};

// A width x height image filled with one colour.
Image MakeImage(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Decodes an 8-bit RGB PNG held in memory, samples exactly as stored (no gamma, background
// or colour-profile transformation). Anything else, or any decoding error, gives no image.
std::optional<Image> DecodePng(const std::uint8_t* data, std::size_t size);

// A new image holding the width x height rectangle of source at (x, y); no image when the
// rectangle does not lie wholly inside the source.
std::optional<Image> CopyImageRect(const Image& source, int x, int y, int width, int height);

// Copies image into target with its top left corner at (x, y), clipped to the target.
void BlitImage(Image& target, const Image& image, int x, int y);
