/*
 * Computes the blur height and the placement of the luminance strip from plain inputs, with no
 * state. Sizes are held to at least 1, so an empty or negative input still gives a usable frame.
 */
#include "Orvane/NotchViews/NotchBackdropMetrics.h"

#include <algorithm>
#include <cmath>

namespace NotchBackdropMetrics {

double blurHeight(double expandedHeight, bool hasOutput, bool isNowPlaying, double verticalScroll,
                  NotchSwipeDirection verticalDirection)
{
    double h = expandedHeight;
    if (hasOutput && isNowPlaying) h += 32;
    const double v = verticalScroll;
    double f;
    // A pull reaches its full effect at 30, a push at 40. For a height of 200, a pull of 15 gives
    // 204 and a push of -20 gives 185. A scroll whose sign disagrees with the direction leaves the
    // height unstretched.
    if (verticalDirection == NotchSwipeDirection::down && v > 0) f = 1 + 0.04 * std::min(v / 30, 1.0);
    else if (verticalDirection == NotchSwipeDirection::up && v < 0) f = 1 - 0.15 * std::min(std::abs(v) / 40, 1.0);
    else return std::max(1.0, h);
    const double result = h * f;
    return result > 1 ? result : 1;
}

LumaGeometry lumaGeometry(const LumaInputs& in)
{
    LumaGeometry g;
    const bool wanted = in.isAtLeast26 && in.contrastOutline;
    if (in.isExpanded || in.isExpanding || in.isCollapsing) g.isSampling = wanted;
    else if (!wanted) g.isSampling = false;
    else {
        const bool showsSomething = in.hasNotification || in.hasLiveActivity;
        // A closed notch samples only while showing something; without camera housing it must also
        // be visible.
        g.isSampling = in.hasNotch ? showsSomething : in.isVisible && showsSomething;
    }

    g.edgeInset = !in.hasScreen ? 2.5 : (in.hasNotch || in.forceSimulatedNotch) ? 0 : 2.5;
    const bool expanded = in.hasExpandedBackdropLuma;
    g.width = std::max(1.0, expanded ? in.expandedWidth : in.currentWidth);
    double l = expanded ? in.expandedHeight + (in.hasOutput && in.isNowPlaying ? 32 : 0) : in.currentHeight;
    g.lumaHeight = std::max(1.0, l);
    g.stripHeight = expanded ? std::min(g.lumaHeight, 32.0) : g.lumaHeight;
    // When expanded, the strip covers the bottom 32 of the area: a height of 200 with no inset
    // puts it at 168.
    g.stripOffset = g.edgeInset + (expanded ? std::max(0.0, g.lumaHeight - 32) : 0);
    g.frameHeight = std::max(1.0, g.lumaHeight + g.edgeInset);
    return g;
}

}
