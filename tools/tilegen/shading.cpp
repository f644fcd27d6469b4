// The lit-sphere shading of the pipes and the colour rule of the two sheet rows.
#include "tools/tilegen/shading.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tilegen {

namespace {

// The shade both ramps pass through at the tube's crest, where the normal faces the viewer;
// it lies between the two middle samples of each ramp.
constexpr double CREST_SHADE = 264;

// A monotone cubic through one ramp's samples and the crest, flat beyond the outer samples,
// so that the curve never overshoots the lightest or darkest sample it is built from.
class RampCurve {
  public:
    explicit RampCurve(const std::array<int, 14>& ramp) {
        for (int i = 0; i < 14; ++i) {
            if (i == 7) add(0.0, CREST_SHADE);
            add((i - 6.5) / 7.0, ramp[i]);
        }
        const std::size_t n = u_.size();
        std::vector<double> secant(n - 1);
        for (std::size_t i = 0; i + 1 < n; ++i)
            secant[i] = (v_[i + 1] - v_[i]) / (u_[i + 1] - u_[i]);
        slope_.assign(n, 0.0);
        // Fritsch-Carlson: the harmonic mean of neighbouring secants, zero at a turning point.
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const double a = secant[i - 1], b = secant[i];
            if (a * b > 0) slope_[i] = 2 * a * b / (a + b);
        }
    }

    double operator()(double u) const {
        if (u <= u_.front()) return v_.front();
        if (u >= u_.back()) return v_.back();
        const std::size_t i = std::upper_bound(u_.begin(), u_.end(), u) - u_.begin() - 1;
        const double h = u_[i + 1] - u_[i];
        const double s = (u - u_[i]) / h;
        const double s2 = s * s, s3 = s2 * s;
        return (2 * s3 - 3 * s2 + 1) * v_[i] + (s3 - 2 * s2 + s) * h * slope_[i] +
               (-2 * s3 + 3 * s2) * v_[i + 1] + (s3 - s2) * h * slope_[i + 1];
    }

  private:
    void add(double u, double v) {
        u_.push_back(u);
        v_.push_back(v);
    }
    std::vector<double> u_, v_, slope_;
};

const RampCurve& VerticalCurve() {
    static const RampCurve curve(VERTICAL_RAMP);
    return curve;
}

const RampCurve& HorizontalCurve() {
    static const RampCurve curve(HORIZONTAL_RAMP);
    return curve;
}

double Length(Vec v) {
    return std::hypot(v.x, v.y);
}

// How far out, in radii, a rounded end eases from the tube into a hemisphere.
constexpr double END_EASE = 0.5;

// A tilt can face no further sideways than the tube's rim.
Vec ClampTilt(Vec t) {
    const double length = Length(t);
    if (length <= 1) return t;
    return {t.x / length, t.y / length};
}

}  // namespace

Rgb ShadeColour(int shade, Rgb base) {
    auto channel = [shade](int b) {
        // Exact integer rounding to nearest; no channel value ever lands on a half.
        const int numerator = shade <= 255 ? b * shade : b * 255 + (255 - b) * (shade - 255);
        return static_cast<std::uint8_t>((2 * numerator + 255) / 510);
    };
    return {channel(base.red), channel(base.green), channel(base.blue)};
}

double LitSphereShade(Vec tilt) {
    // What each ramp adds to the crest shade: sideways light along x, overhead light along y.
    const double a = VerticalCurve()(tilt.x) - CREST_SHADE;
    const double b = HorizontalCurve()(tilt.y) - CREST_SHADE;
    // Two lights add up; the product term makes them saturate where both are strong, just
    // enough that the brightest spot is 472, and where both are dark, so that the shadow side
    // bottoms out at the darkest shade instead of going black.
    constexpr double peakA = 340 - CREST_SHADE, peakB = 406 - CREST_SHADE;
    constexpr double lightSaturation = peakA * peakB / (peakA + peakB + CREST_SHADE - MAX_SHADE);
    constexpr double darkSaturation = CREST_SHADE - MIN_SHADE;
    double shade = CREST_SHADE + a + b;
    if (a > 0 && b > 0) shade -= a * b / lightSaturation;
    if (a < 0 && b < 0) shade += a * b / darkSaturation;
    return shade;
}

namespace {

struct Foot {
    double distance;
    Vec tilt;
};

// The foot of p on segment (a, b) when it falls between the ends.
std::optional<Foot> SegmentFoot(Vec p, Vec a, Vec b, double radius) {
    const Vec ab{b.x - a.x, b.y - a.y};
    const double s = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (ab.x * ab.x + ab.y * ab.y);
    if (s < 0 || s > 1) return std::nullopt;
    const Vec off{p.x - (a.x + s * ab.x), p.y - (a.y + s * ab.y)};
    return Foot{Length(off), ClampTilt({off.x / radius, off.y / radius})};
}

}  // namespace

std::optional<double> PipeShape::Distance(Vec p) const {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [a, b] : segments)
        if (auto foot = SegmentFoot(p, a, b, radius)) best = std::min(best, foot->distance);
    for (const Ball& ball : balls)
        best = std::min(best, Length({p.x - ball.centre.x, p.y - ball.centre.y}));
    if (std::isinf(best)) return std::nullopt;
    return best;
}

Vec PipeShape::Tilt(Vec p) const {
    std::vector<Foot> feet;
    double nearestTube = std::numeric_limits<double>::infinity();
    for (const auto& [a, b] : segments) {
        if (auto foot = SegmentFoot(p, a, b, radius)) {
            feet.push_back(*foot);
            nearestTube = std::min(nearestTube, foot->distance);
        }
    }
    // A rounded end or bend: the ball is the surface where it is nearer than every tube.
    const Ball* ball = nullptr;
    double nearestBall = nearestTube;
    for (const Ball& b : balls) {
        const double d = Length({p.x - b.centre.x, p.y - b.centre.y});
        if (d < nearestBall) ball = &b, nearestBall = d;
    }
    if (ball) {
        Vec off{(p.x - ball->centre.x) / radius, (p.y - ball->centre.y) / radius};
        // Along a rounded end's facing, the tilt s of a hemisphere becomes a cubic that leaves
        // the tube flat and joins the hemisphere, slope and all, at half the radius.
        const double s = off.x * ball->facing.x + off.y * ball->facing.y;
        if (s > 0 && s < END_EASE) {
            const double eased = s * s * (2 * END_EASE - s) / (END_EASE * END_EASE);
            off.x += (eased - s) * ball->facing.x;
            off.y += (eased - s) * ball->facing.y;
        }
        return ClampTilt(off);
    }
    // Tubes meeting at an angle: each tube's normal counts the more, the closer it is to
    // being the nearest; beyond `blend` units behind the nearest a tube has no say.
    Vec sum;
    double weights = 0;
    for (const Foot& foot : feet) {
        const double behind = foot.distance - nearestTube;
        if (behind >= blend) continue;
        const double w = (1 - behind / blend) * (1 - behind / blend);
        sum.x += w * foot.tilt.x;
        sum.y += w * foot.tilt.y;
        weights += w;
    }
    return {sum.x / weights, sum.y / weights};
}

}  // namespace tilegen
