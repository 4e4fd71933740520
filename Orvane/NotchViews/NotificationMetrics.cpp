#include "Orvane/NotchViews/NotificationMetrics.h"

#include <algorithm>
#include <cmath>

double NotificationMetrics::tileCornerRadius(bool uses, double currentCornerRadius, double currentHeight,
                                             double notchHeight, double adjustedNotchHeight)
{
    const double r = uses ? currentCornerRadius : currentHeight * 0.5;
    const double usable = std::min(notchHeight + adjustedNotchHeight - 2 * std::abs(contentVerticalOffset(uses)),
                                   contentSize(32, uses));
    return usable > 0 ? std::min(r, usable / 2) : std::min(r, 0.0);
}

NotificationMetrics::EdgeStretch NotificationMetrics::mediaKeyEdgeStretch(bool isHud, bool hasNotification,
                                                                          bool isExpanded, double edgeScroll,
                                                                          double maxScroll,
                                                                          NotchSwipeDirection direction)
{
    if (!isHud || !hasNotification || isExpanded || !(std::abs(edgeScroll) > 0.0001)) return {};
    const double ratio = edgeScroll / std::max(maxScroll, 0.0001);
    double factor = ratio == 0 ? 1 : 1 + 0.015 * std::abs(ratio);
    if (std::abs(ratio) > 1) factor = 1.015;
    if (direction == NotchSwipeDirection::left) return {factor, 1};
    return {1, factor};
}
