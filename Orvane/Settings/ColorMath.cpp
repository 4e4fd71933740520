#include "Orvane/Settings/ColorMath.h"

#include <algorithm>

namespace ColorMath {

QColor blended(const QColor& base, double fraction, const QColor& other)
{
    const double f = fraction > 0 ? std::min(fraction, 1.0) : 0.0;   // NaN counts as 0
    if (!base.isValid() || !other.isValid()) return base;
    const QColor a = base.toExtendedRgb();
    const QColor b = other.toExtendedRgb();
    if (!a.isValid() || !b.isValid()) return base;
    auto mix = [f](float x, float y) { return float(x + (y - x) * f); };
    const QColor result = QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                                           mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
    // Inside the sRGB gamut the result is an ordinary colour again.
    const bool inGamut = result.redF() >= 0 && result.redF() <= 1 && result.greenF() >= 0 && result.greenF() <= 1
        && result.blueF() >= 0 && result.blueF() <= 1;
    return inGamut ? result.toRgb() : result;
}

double luminance(const QColor& color)
{
    if (!color.isValid()) return 0.0;
    const QColor c = color.toRgb();
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

namespace {
float unit(double v) { return float(std::clamp(v, 0.0, 1.0)); }
}

QColor brightened(const QColor& color, double amount)
{
    if (!color.isValid() || !(amount == amount)) return color;
    const QColor c = color.toRgb();
    return QColor::fromRgbF(unit(c.redF() + amount), unit(c.greenF() + amount), unit(c.blueF() + amount), c.alphaF());
}

QColor saturated(const QColor& color, double amount)
{
    if (!color.isValid() || !(amount == amount)) return color;
    const QColor c = color.toRgb();
    const double y = luminance(c);
    auto scale = [&](double v) { return unit(y + (v - y) * amount); };
    return QColor::fromRgbF(scale(c.redF()), scale(c.greenF()), scale(c.blueF()), c.alphaF());
}

}
