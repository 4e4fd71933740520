#include "Orvane/NotchViews/NotchSkipChevronMetrics.h"

#include <algorithm>

namespace NotchSkipChevronMetrics {

Chevron chevron(Side side, NotchSwipeDirection direction, double progress, bool hasPassedThreshold, bool skipsWithin)
{
    const bool previous = side == Side::previous;
    const bool towards = direction == (previous ? NotchSwipeDirection::left : NotchSwipeDirection::right);
    Chevron c;
    if (previous) c.symbol = skipsWithin ? QStringLiteral("backward.fill") : QStringLiteral("backward.end.fill");
    else c.symbol = skipsWithin ? QStringLiteral("forward.fill") : QStringLiteral("forward.end.fill");
    c.isPrimary = towards && hasPassedThreshold;
    // The within-track glyphs sit off centre; nudge them back outwards.
    c.offsetX = skipsWithin ? (previous ? 1.5 : -1.5) : 0;
    c.blur = 10 - std::min(10 * (progress + 0.1), 10.0);
    c.opacity = towards ? progress : 0;
    c.scaleX = towards ? progress : 0;
    return c;
}

double pointSize(bool usesNotchMetrics) { return usesNotchMetrics ? 12 : 10; }
double frameSize(bool usesNotchMetrics) { return usesNotchMetrics ? 20 : 18; }
double groupScaleX(bool isElevated) { return isElevated ? 1.075 : 1; }
double groupScaleY(bool isElevated, bool isPressed) { return isElevated && isPressed ? 1.06 : 1; }

}
