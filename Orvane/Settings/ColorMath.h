#pragma once

#include <QColor>

// Colour arithmetic shared by styles and views.
namespace ColorMath {
// `base` moved toward `other` by `fraction` (clamped to 0...1), in extended
// sRGB; `base` unchanged when either colour cannot be converted.
QColor blended(const QColor& base, double fraction, const QColor& other);
// 0.2126 r + 0.7152 g + 0.0722 b of the sRGB components as they are (not
// linearised); 0 for a colour without an sRGB form.
double luminance(const QColor& color);
// Each sRGB component moved by `amount` (-1...1) and held in 0...1, alpha kept:
// +0.1 lightens, -0.05 darkens; an invalid colour is returned as it is.
QColor brightened(const QColor& color, double amount);
// Saturation scaled by `amount` about the colour's luminance (1 keeps it, 0
// gives grey, 1.2 is richer), components held in 0...1, alpha kept.
QColor saturated(const QColor& color, double amount);
}
