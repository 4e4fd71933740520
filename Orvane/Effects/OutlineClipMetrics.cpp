#include "Orvane/Effects/OutlineClipMetrics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace {
// A corner: a quarter circle from angle `from` to `from` + 90 degrees (a square
// corner is one of no radius at its vertex).
struct Corner {
    double x, y, r, from;
};

// A box's absolute place: its top-left corner and its angle in degrees.
struct Frame {
    double ox = 0, oy = 0, angle = 0;
};

struct Box {
    Frame frame;
    double width = 0, height = 0;
};

std::array<Corner, 4> corners(const QRectF& s, double bottomRadius, double topRadius)
{
    const double b = std::max(0.0, std::min({bottomRadius, s.width() / 2, s.height()}));
    const double t = std::max(0.0, std::min({topRadius, s.width() / 2, s.height() - b}));
    return {Corner{s.left() + t, s.top() + t, t, 180}, Corner{s.right() - t, s.top() + t, t, 270},
            Corner{s.right() - b, s.bottom() - b, b, 0}, Corner{s.left() + b, s.bottom() - b, b, 90}};
}

// How far a corner's arc reaches past its centre along the direction at `angle`,
// in radii: all the way where the arc faces that way, else as far as its nearer end.
double reach(const Corner& corner, double angle)
{
    const double into = std::fmod(std::fmod(angle - corner.from, 360) + 360, 360);
    if (into <= 90) return 1;
    const double a = into * std::numbers::pi / 180;
    return std::max(std::cos(a), std::cos(a - std::numbers::pi / 2));
}

// The bounding box of the corners along axes turned by `angle`.
Box boxAt(const std::array<Corner, 4>& corners, double angle)
{
    const double a = angle * std::numbers::pi / 180;
    const double c = std::cos(a), n = std::sin(a);
    double min1 = std::numeric_limits<double>::infinity(), max1 = -min1, min2 = min1, max2 = -min1;
    for (const Corner& p : corners) {
        const double u = p.x * c + p.y * n;
        const double v = -p.x * n + p.y * c;
        min1 = std::min(min1, u - p.r * reach(p, angle + 180));
        max1 = std::max(max1, u + p.r * reach(p, angle));
        min2 = std::min(min2, v - p.r * reach(p, angle + 270));
        max2 = std::max(max2, v + p.r * reach(p, angle + 90));
    }
    return {{min1 * c - min2 * n, min1 * n + min2 * c, angle}, max1 - min1, max2 - min2};
}

double stepAngle(int k)
{
    return k * 90.0 / (OutlineClipMetrics::turns + 1);
}

// `frame` in the coordinates of a parent at `parent`.
QVariantMap place(const Frame& parent, const Frame& frame, double width, double height)
{
    const double a = -parent.angle * std::numbers::pi / 180;
    const double dx = frame.ox - parent.ox, dy = frame.oy - parent.oy;
    return {{QStringLiteral("x"), dx * std::cos(a) - dy * std::sin(a)},
            {QStringLiteral("y"), dx * std::sin(a) + dy * std::cos(a)},
            {QStringLiteral("width"), width},
            {QStringLiteral("height"), height},
            {QStringLiteral("rotation"), frame.angle - parent.angle}};
}
}

QVariantList OutlineClipMetrics::levels(const QRectF& shape, double bottomRadius, double topRadius,
                                        const QSizeF& size, bool active)
{
    QVariantList out;
    if (!active || shape.isEmpty()) {
        for (int k = 0; k <= turns + 1; ++k) out.append(place({}, {}, size.width(), size.height()));
        return out;
    }
    const auto arcs = corners(shape, bottomRadius, topRadius);
    Frame previous;
    for (int k = 0; k <= turns; ++k) {
        const Box box = boxAt(arcs, stepAngle(k));
        out.append(place(previous, box.frame, box.width, box.height));
        previous = box.frame;
    }
    out.append(place(previous, {}, size.width(), size.height()));
    return out;
}
