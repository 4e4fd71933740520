#pragma once

#include "Orvane/Notch/NotchSwipeDirection.h"

#include <QString>

// The two chevrons at the ends of the closed notch that follow a sideways swipe
// to skip a track: the one on the side the swipe moves towards fades in,
// sharpens and widens with the swipe's progress.
namespace NotchSkipChevronMetrics {

enum class Side { previous, next };

struct Chevron {
    QString symbol;
    bool isPrimary = false;   // past the threshold: the primary colour, else grey at 0.55
    double offsetX = 0;
    double blur = 0;
    double opacity = 0;
    double scaleX = 0;
    bool operator==(const Chevron&) const = default;
};

// `skipsWithin`: the side's skip moves within the track (rewind, fast forward).
Chevron chevron(Side side, NotchSwipeDirection direction, double progress, bool hasPassedThreshold, bool skipsWithin);

double pointSize(bool usesNotchMetrics);   // 12 (10)
double frameSize(bool usesNotchMetrics);   // 20 (18)
double groupScaleX(bool isElevated);
double groupScaleY(bool isElevated, bool isPressed);

}
