// Telling, before an image is copied onto the canvas, that the canvas holds it there already.
#include "platform/qt/drawn_places.h"

#include <algorithm>

namespace {

// Images whose pixels do not fill their size are drawn, as far as they go, but not kept.
bool FillsItsSize(const Image& image) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() ==
               static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
}

std::uint64_t Sample(const std::vector<std::uint8_t>& pixels) {
    std::uint64_t sample = pixels.size();
    const std::size_t step = pixels.size() / 32 + 1;
    for (std::size_t i = 0; i < pixels.size(); i += step)
        sample = (sample ^ pixels[i]) * 0x100000001b3u;
    return sample;
}

// The place of exactly this rectangle, if one is remembered. The game draws its squares in the
// same order every time, so the place after the last one found is looked at first.
const DrawnPlaces::Place* FindPlace(DrawnPlaces& drawn, int x, int y, int width, int height) {
    const auto at = [&](std::size_t i) {
        const DrawnPlaces::Place& p = drawn.places[i];
        return p.x == x && p.y == y && p.width == width && p.height == height;
    };
    if (drawn.nextPlace < drawn.places.size() && at(drawn.nextPlace))
        return &drawn.places[drawn.nextPlace++];
    for (std::size_t i = 0; i < drawn.places.size(); ++i) {
        if (at(i)) {
            drawn.nextPlace = i + 1;
            return &drawn.places[i];
        }
    }
    return nullptr;
}

// The index of the kept image equal to pixels, kept now if need be; kept.size() when it cannot
// be kept. When the kept images would take too much room, all are let go first, and with them
// every place.
std::size_t Keep(DrawnPlaces& drawn, const std::vector<std::uint8_t>& pixels) {
    const std::uint64_t sample = Sample(pixels);
    for (std::size_t i = 0; i < drawn.kept.size(); ++i)
        if (drawn.kept[i].sample == sample && drawn.kept[i].pixels == pixels) return i;
    if (pixels.size() > DRAWN_PLACES_KEPT_BYTES) return drawn.kept.size();
    if (drawn.keptBytes + pixels.size() > DRAWN_PLACES_KEPT_BYTES) {
        drawn.kept.clear();
        drawn.places.clear();
        drawn.keptBytes = 0;
    }
    drawn.kept.push_back(DrawnPlaces::Kept{sample, pixels});
    drawn.keptBytes += pixels.size();
    return drawn.kept.size() - 1;
}

}  // namespace

bool DrawnBefore(DrawnPlaces& drawn, const Image& image, int x, int y) {
    if (!FillsItsSize(image)) return false;
    const DrawnPlaces::Place* place = FindPlace(drawn, x, y, image.width, image.height);
    return place && drawn.kept[place->kept].pixels == image.pixels;
}

void RememberDrawing(DrawnPlaces& drawn, const Image& image, int x, int y) {
    if (image.width <= 0 || image.height <= 0) return;  // it drew nothing
    const std::size_t kept = FillsItsSize(image) ? Keep(drawn, image.pixels) : drawn.kept.size();
    const long long right = static_cast<long long>(x) + image.width;
    const long long bottom = static_cast<long long>(y) + image.height;
    std::erase_if(drawn.places, [&](const DrawnPlaces::Place& p) {
        return p.x < right && x < static_cast<long long>(p.x) + p.width && p.y < bottom &&
               y < static_cast<long long>(p.y) + p.height;
    });
    if (kept < drawn.kept.size())
        drawn.places.push_back(DrawnPlaces::Place{x, y, image.width, image.height, kept});
}
