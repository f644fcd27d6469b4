// Draws the icon's two pipes with the tiles' lit-sphere shading, smoothed against the black, on
// a black tile with rounded, see-through corners.
#include "tools/tilegen/icon.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tilegen {

namespace {

// Where the pipes lie, in pixels; each size is laid out on its own pixel grid so that the
// straight edges fall on pixel boundaries.
struct Layout {
    int size;
    double radius;
    double leftX, topY, rightX;  // the hook's short leg, its run across, its long leg
    double shortLegEnd;          // the open end of the short leg
    double longLegEnd;           // the centre of the long leg's rounded end
    double redY, redEnd;         // the red piece: its axis and its open right end
};

// The 32-pixel drawing is the original; 64, 128, 192, 256 and 512 are it at two, four, six,
// eight and sixteen times the scale, and 48 rounds its one and a half times to whole pixels.
constexpr Layout LAYOUTS[] = {
    {16, 2, 4, 4, 12, 8, 12, 12, 8},
    {32, 4, 7, 7, 25, 15, 25, 23, 15},
    {48, 6, 10, 10, 38, 22, 38, 34, 22},
    {64, 8, 14, 14, 50, 30, 50, 46, 30},
    {128, 16, 28, 28, 100, 60, 100, 92, 60},
    {192, 24, 42, 42, 150, 90, 150, 138, 90},
    {256, 32, 56, 56, 200, 120, 200, 184, 120},
    {512, 64, 112, 112, 400, 240, 400, 368, 240},
};

// The maskable icon: the 32-pixel drawing at ten times the scale in the middle of 512 pixels
// of black, so that the pipes stay inside the circle of 40 % of the width that every mask
// keeps (the corners of the pipes' box lie 184 pixels from the centre, the circle's edge 204).
constexpr int MASKABLE_SCALE = 10, MASKABLE_MARGIN = (MASKABLE_SIZE - 32 * MASKABLE_SCALE) / 2;
constexpr Layout MaskableLayout() {
    const Layout& l = LAYOUTS[1];
    auto at = [](double v) { return v * MASKABLE_SCALE + MASKABLE_MARGIN; };
    return {MASKABLE_SIZE,     l.radius * MASKABLE_SCALE, at(l.leftX), at(l.topY),  at(l.rightX),
            at(l.shortLegEnd), at(l.longLegEnd),          at(l.redY),  at(l.redEnd)};
}

// Samples per pixel along each axis, for edges smoothed against the background.
constexpr int SAMPLES = 8;

// At every size the icon's black is a tile with rounded corners, and outside them the icon is
// see-through. The corner radius is this fraction of the size, but at least 3.5 pixels, so
// that at 16 pixels too the corner pixel is wholly clear (the pipes start 2 pixels in there).
constexpr double TILE_CORNER = 3.0 / 16, TILE_CORNER_LEAST = 3.5;

// Whether a point lies on the tile of the given size, inside its rounded corners.
bool OnTile(Vec p, int size) {
    const double r = std::max(TILE_CORNER * size, TILE_CORNER_LEAST);
    const double cx = std::clamp(p.x, r, size - r), cy = std::clamp(p.y, r, size - r);
    return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) <= r * r;
}

struct Pipe {
    PipeShape shape;
    Rgb base;
};

Pipe Hook(const Layout& l) {
    PipeShape s;
    s.radius = l.radius;
    s.blend = 4 * l.radius / 7;
    const Vec bottomLeft{l.leftX, l.shortLegEnd}, topLeft{l.leftX, l.topY};
    const Vec topRight{l.rightX, l.topY}, end{l.rightX, l.longLegEnd};
    s.segments = {{bottomLeft, topLeft}, {topLeft, topRight}, {topRight, end}};
    s.balls = {{topLeft, {}}, {topRight, {}}, {end, {0, 1}}};  // two bends, the end faces down
    return {s, GREEN_BASE};
}

Pipe RedEnd(const Layout& l) {
    PipeShape s;
    s.radius = l.radius;
    s.blend = 4 * l.radius / 7;
    const Vec roundEnd{l.leftX, l.redY}, openEnd{l.redEnd, l.redY};
    s.segments = {{roundEnd, openEnd}};
    s.balls = {{roundEnd, {-1, 0}}};
    return {s, RED_BASE};
}

// The pipes of the layout, on the desktop's rounded tile or on black to the edges.
Picture Draw(const Layout& layout, bool tile) {
    const int size = layout.size;
    const Pipe pipes[] = {Hook(layout), RedEnd(layout)};

    Picture picture(size, size);
    if (tile) picture.alpha.resize(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double sum[3] = {0, 0, 0};
            int covered = 0;  // samples on the tile, or all of them without one
            for (int j = 0; j < SAMPLES; ++j) {
                for (int i = 0; i < SAMPLES; ++i) {
                    const Vec p{x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES};
                    if (tile && !OnTile(p, size)) continue;
                    ++covered;
                    for (const Pipe& pipe : pipes) {
                        const auto d = pipe.shape.Distance(p);
                        if (!d || *d > pipe.shape.radius) continue;
                        const double lit = LitSphereShade(pipe.shape.Tilt(p));
                        const int shade = std::clamp(static_cast<int>(std::floor(lit + 0.5)),
                                                     MIN_SHADE, MAX_SHADE);
                        const Rgb c = ShadeColour(shade, pipe.base);
                        sum[0] += c.red, sum[1] += c.green, sum[2] += c.blue;
                        break;
                    }
                }
            }
            // The colour is the mean over the samples on the tile; the edge of the tile shows
            // in the alpha alone, so a half-covered corner pixel is black, half see-through.
            auto mean = [covered](double s) {
                return static_cast<std::uint8_t>(covered ? std::floor(s / covered + 0.5) : 0);
            };
            picture.Set(x, y, {mean(sum[0]), mean(sum[1]), mean(sum[2])});
            if (tile)
                picture.alpha[static_cast<std::size_t>(y) * size + x] = static_cast<std::uint8_t>(
                    std::floor(255.0 * covered / (SAMPLES * SAMPLES) + 0.5));
        }
    }
    return picture;
}

}  // namespace

Picture DrawIcon(int size) {
    for (const Layout& l : LAYOUTS)
        if (l.size == size) return Draw(l, true);
    throw std::invalid_argument(
        "the icon comes in 16, 32, 48, 64, 128, 192, 256 and 512 pixels only");
}

Picture DrawMaskableIcon() {
    return Draw(MaskableLayout(), false);
}

}  // namespace tilegen
