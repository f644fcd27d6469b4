// How a pipe surface is lit: the arm ramps, the lit-sphere shade of a surface normal, the colours.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tilegen {

// The darkest and lightest shade a pipe pixel may have.
inline constexpr int MIN_SHADE = 102;
inline constexpr int MAX_SHADE = 472;

// The shades across a straight arm, from its left (vertical arm) or top (horizontal arm) edge.
inline constexpr std::array<int, 14> VERTICAL_RAMP = {315, 326, 336, 340, 335, 316, 280,
                                                      245, 223, 199, 176, 155, 137, 122};
inline constexpr std::array<int, 14> HORIZONTAL_RAMP = {400, 405, 406, 400, 381, 345, 290,
                                                        242, 212, 182, 155, 131, 110, 102};

struct Rgb {
    std::uint8_t red, green, blue;
};

// The base colours of the two sheet rows: red for pieces cut off from the source, green for
// connected ones.
inline constexpr Rgb RED_BASE = {0xFF, 0x00, 0x00};
inline constexpr Rgb GREEN_BASE = {0x1D, 0xA6, 0x19};

// The colour of shade k on a base colour: up to 255 the base darkened towards black, above it
// the base lightened towards white, each channel rounded to the nearest integer.
Rgb ShadeColour(int shade, Rgb base);

// A point or direction in the drawing plane, x to the right and y downwards.
struct Vec {
    double x = 0, y = 0;
};

// The shade of a surface whose unit normal has the in-plane part tilt (|tilt| <= 1; the rest
// of the normal faces the viewer). A tube whose normals sweep along the x axis shows exactly
// the vertical ramp, one whose normals sweep along the y axis the horizontal ramp, sampled at
// tilts (i - 6.5) / 7; in between the two lights combine, brightest (472) at the tilt where
// both ramps peak, towards the upper left.
double LitSphereShade(Vec tilt);

// A rounded bend or end of a pipe: a ball centred on the pipe's axis. A rounded end knows
// the direction it faces, away from its tube, and eases out of the tube there instead of
// curving over at once, so that the end's first rows keep the tube's light.
struct Ball {
    Vec centre;
    Vec facing;  // unit length for a rounded end, zero for a bend
};

// The centre lines of a piece of pipe of one radius. A segment carries the tube only where a
// point lies beside it (its foot falls between the ends). Where two tubes meet at an angle
// their normals are blended over `blend` units, as in a welded joint, so the surface stays
// continuous; balls join the tubes tangentially and need no blend.
struct PipeShape {
    double radius = 7;
    double blend = 4;
    std::vector<std::pair<Vec, Vec>> segments;
    std::vector<Ball> balls;

    // The distance from p to the nearest centre line, if p lies beside any of them.
    std::optional<double> Distance(Vec p) const;
    // The in-plane part of the surface normal at p (p must have a distance).
    Vec Tilt(Vec p) const;
};

}  // namespace tilegen
