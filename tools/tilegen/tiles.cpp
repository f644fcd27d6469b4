// Draws the pipe tiles: exact silhouettes, exact arm ramps, lit-sphere shading where arms meet.
#include "tools/tilegen/tiles.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/puzzle.h"

namespace tilegen {

namespace {

constexpr int LAST = TILE_SIZE - 1;
// The pipe band, 14 pixels wide and centred: columns (or rows) 14 to 27.
constexpr int BAND_FIRST = 14, BAND_LAST = 27;
// How far beyond the centre square the arms of a bend, T or cross are reshaped.
constexpr int JOINT_REACH = 7;

bool Has(int mask, int arm) {
    return (mask & arm) != 0;
}

bool InBand(int i) {
    return i >= BAND_FIRST && i <= BAND_LAST;
}

struct Span {
    int first, last;
};

// Rows 14-27 of the two drawn pieces (above row 14 both are the up arm, below 27 nothing):
// the rounded end of mask 1 and the bend of mask 3, whose outer corner is rounded.
constexpr Span ROUNDED_END[14] = {{14, 27}, {14, 27}, {14, 27}, {14, 27}, {14, 27},
                                  {14, 27}, {14, 27}, {14, 26}, {14, 26}, {15, 26},
                                  {15, 25}, {16, 25}, {18, 23}, {20, 20}};
constexpr Span ROUNDED_BEND[14] = {{14, 41}, {14, 41}, {14, 41}, {14, 41}, {14, 41},
                                   {14, 41}, {14, 41}, {14, 41}, {14, 41}, {15, 41},
                                   {15, 41}, {16, 41}, {18, 41}, {20, 41}};

bool InDrawnPiece(const Span (&rows)[14], int x, int y) {
    if (y < BAND_FIRST) return InBand(x);
    if (y > BAND_LAST) return false;
    const Span span = rows[y - BAND_FIRST];
    return x >= span.first && x <= span.last;
}

bool IsSingleOrBend(int mask) {
    const int arms = std::popcount(static_cast<unsigned>(mask));
    return arms == 1 ||
           (arms == 2 && mask != (ARM_UP | ARM_DOWN) && mask != (ARM_LEFT | ARM_RIGHT));
}

bool InSilhouette(int mask, int x, int y) {
    if (mask == 0) return false;
    if (IsSingleOrBend(mask)) {
        // Turned copies of mask 1 or 3: undo the quarter turns, (x, y) came from (y, 41 - x).
        const int drawn =
            std::popcount(static_cast<unsigned>(mask)) == 1 ? ARM_UP : ARM_UP | ARM_RIGHT;
        int m = drawn;
        while (m != mask) {
            m = TurnClockwise(m);
            const int px = y, py = LAST - x;
            x = px, y = py;
        }
        return InDrawnPiece(drawn == ARM_UP ? ROUNDED_END : ROUNDED_BEND, x, y);
    }
    // Straight pieces, T pieces and the cross: their arm bands and the whole centre square.
    if (InBand(x) && InBand(y)) return true;
    if (InBand(x) &&
        ((y < BAND_FIRST && Has(mask, ARM_UP)) || (y > BAND_LAST && Has(mask, ARM_DOWN))))
        return true;
    return InBand(y) &&
           ((x < BAND_FIRST && Has(mask, ARM_LEFT)) || (x > BAND_LAST && Has(mask, ARM_RIGHT)));
}

// Where the shading may leave the arm ramps: a rounded end's centre square; the pipe near the
// centre of a bend, T or cross, except the half of a T's through pipe away from its branch.
bool InJunctionZone(int mask, int x, int y) {
    const int arms = std::popcount(static_cast<unsigned>(mask));
    if (arms == 1) return InBand(x) && InBand(y);
    if (!IsSingleOrBend(mask) && arms == 2) return false;
    const bool nearCentre = x >= BAND_FIRST - JOINT_REACH && x <= BAND_LAST + JOINT_REACH &&
                            y >= BAND_FIRST - JOINT_REACH && y <= BAND_LAST + JOINT_REACH;
    if (!nearCentre) return false;
    if (arms == 3) {
        constexpr int half = (BAND_FIRST + BAND_LAST) / 2;  // 20: the last column left of the axis
        if (!Has(mask, ARM_LEFT)) return x > half;
        if (!Has(mask, ARM_RIGHT)) return x <= half;
        if (!Has(mask, ARM_UP)) return y > half;
        return y <= half;
    }
    return true;
}

// The ramp shade of a pixel on a straight stretch of pipe.
int RampShade(int mask, int x, int y) {
    const bool vertical = InBand(x) && (!InBand(y) || (Has(mask, ARM_UP) && Has(mask, ARM_DOWN)));
    return vertical ? VERTICAL_RAMP[x - BAND_FIRST] : HORIZONTAL_RAMP[y - BAND_FIRST];
}

// The pipe's centre lines: a through pipe for each pair of opposite arms, a tube from the
// centre out for every other arm, and a ball at the centre when no pipe passes through it.
PipeShape ShapeOf(int mask) {
    constexpr double centre = (BAND_FIRST + BAND_LAST) / 2.0;  // pixel centres are integers
    constexpr double far = 3.0 * TILE_SIZE;
    const Vec c{centre, centre};
    const Vec up{centre, -far}, down{centre, far}, left{-far, centre}, right{far, centre};
    PipeShape shape;
    const bool vertical = Has(mask, ARM_UP) && Has(mask, ARM_DOWN);
    const bool horizontal = Has(mask, ARM_LEFT) && Has(mask, ARM_RIGHT);
    if (vertical) shape.segments.push_back({up, down});
    if (horizontal) shape.segments.push_back({left, right});
    if (!vertical && Has(mask, ARM_UP)) shape.segments.push_back({c, up});
    if (!vertical && Has(mask, ARM_DOWN)) shape.segments.push_back({c, down});
    if (!horizontal && Has(mask, ARM_LEFT)) shape.segments.push_back({c, left});
    if (!horizontal && Has(mask, ARM_RIGHT)) shape.segments.push_back({c, right});
    if (!vertical && !horizontal) {
        // A single arm's rounded end faces away from the arm; a bend's ball faces nowhere.
        Vec facing;
        if (std::popcount(static_cast<unsigned>(mask)) == 1)
            facing = {Has(mask, ARM_LEFT)    ? 1.0
                      : Has(mask, ARM_RIGHT) ? -1.0
                                             : 0.0,
                      Has(mask, ARM_UP)     ? 1.0
                      : Has(mask, ARM_DOWN) ? -1.0
                                            : 0.0};
        shape.balls.push_back({c, facing});
    }
    return shape;
}

}  // namespace

TileShades ShadeTile(int mask) {
    TileShades shades{};
    const PipeShape shape = ShapeOf(mask);
    for (int y = 0; y < TILE_SIZE; ++y) {
        for (int x = 0; x < TILE_SIZE; ++x) {
            if (!InSilhouette(mask, x, y)) continue;
            if (!InJunctionZone(mask, x, y)) {
                shades[y][x] = RampShade(mask, x, y);
                continue;
            }
            const double lit = LitSphereShade(shape.Tilt({double(x), double(y)}));
            shades[y][x] =
                std::clamp(static_cast<int>(std::floor(lit + 0.5)), MIN_SHADE, MAX_SHADE);
        }
    }
    return shades;
}

Picture DrawTileSheet() {
    Picture sheet(MASK_COUNT * TILE_SIZE, 2 * TILE_SIZE);
    for (int mask = 0; mask < MASK_COUNT; ++mask) {
        const TileShades shades = ShadeTile(mask);
        for (int row = 0; row < 2; ++row) {
            const Rgb base = row == 0 ? RED_BASE : GREEN_BASE;
            for (int y = 0; y < TILE_SIZE; ++y)
                for (int x = 0; x < TILE_SIZE; ++x)
                    if (shades[y][x] != 0)
                        sheet.Set(mask * TILE_SIZE + x, row * TILE_SIZE + y,
                                  ShadeColour(shades[y][x], base));
        }
    }
    return sheet;
}

}  // namespace tilegen
