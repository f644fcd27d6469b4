// Telling, before an image is copied onto the canvas, that the canvas holds it there already.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/image.h"

// The game draws the same few tiles at the same places after every click. What was last drawn
// at each place is remembered as a reference to a kept copy of the image, each image kept once,
// so that telling an unchanged place is one comparison with a copy that stays in the processor's
// caches, rather than one with the canvas's own pixels row by row.
struct DrawnPlaces {
    // An image kept as drawn, with a few of its bytes as a quick first test of equality.
    struct Kept {
        std::uint64_t sample;
        std::vector<std::uint8_t> pixels;
    };
    // A rectangle of the canvas that holds, clipped, the image kept[kept].
    struct Place {
        int x, y, width, height;
        std::size_t kept;
    };
    std::vector<Kept> kept;
    std::size_t keptBytes = 0;
    std::vector<Place> places;
    std::size_t nextPlace = 0;  // where to look first for the next place
};

// At most this many bytes of images are kept; the game's tiles take a small part of it.
constexpr std::size_t DRAWN_PLACES_KEPT_BYTES = 512 * 1024;

// True when the canvas holds exactly this image at (x, y), as the last drawing there left it.
bool DrawnBefore(DrawnPlaces& drawn, const Image& image, int x, int y);

// Called after every image copied onto the canvas: the places it drew over are forgotten, and
// its own is remembered when the image can be kept.
void RememberDrawing(DrawnPlaces& drawn, const Image& image, int x, int y);
