#include "Orvane/NotchViews/NotchExpandedRules.h"

#include "Orvane/Effects/Motion.h"
#include "Orvane/Effects/Transitions.h"

#include <algorithm>
#include <cmath>

namespace NotchExpandedRules {

double snapshotScale(std::optional<double> screenScale, double displayScale)
{
    const double screen = screenScale && std::isfinite(*screenScale) ? *screenScale : 0;
    const double display = std::isfinite(displayScale) && displayScale > 0 ? displayScale : 0;
    const double larger = std::max(screen, display);
    return larger > 0 ? larger : 2.0;
}

double pixelAligned(double value, double scale)
{
    // std::round takes halves away from zero.
    if (scale > 0) return std::round(value * scale) / scale;
    return std::round(value);
}

QSizeF duoColumnSize(double expandedWidth, double expandedHeight, double scale)
{
    return {std::max(0.0, pixelAligned((expandedWidth - dividerWidth) * 0.5, scale)),
            pixelAligned(expandedHeight, scale)};
}

QSizeF calendarSnapshotSize(double expandedWidth, double expandedHeight, double scale, bool isDuo)
{
    if (isDuo) return duoColumnSize(expandedWidth, expandedHeight, scale);
    return {pixelAligned(expandedWidth, scale), pixelAligned(expandedHeight, scale)};
}

QSizeF controlStripSnapshotSize(double expandedWidth, double expandedHeight, double scale, bool isDuo)
{
    const double height = pixelAligned(46, scale);
    if (!isDuo) return {std::max(0.0, pixelAligned(expandedWidth - 36, scale)), height};
    const double column = duoColumnSize(expandedWidth, expandedHeight, scale).width();
    return {pixelAligned(std::max(0.0, column - 18 - 16), scale), height};
}

double dividerTopPadding(bool screenHasNotch, double notchHeight) { return screenHasNotch ? notchHeight + 18 : 18; }

std::optional<bool> calendarLayout(ExpandedActivity activity)
{
    if (activity == ExpandedActivity::calendar) return false;
    if (activity == ExpandedActivity::duo) return true;
    return std::nullopt;
}

std::optional<bool> controlStripLayout(ExpandedActivity activity)
{
    if (activity == ExpandedActivity::nowPlaying) return false;
    if (activity == ExpandedActivity::duo) return true;
    return std::nullopt;
}

QString calendarConfigurationKey(bool isDuo)
{
    return isDuo ? QStringLiteral("calendar-true") : QStringLiteral("calendar-false");
}

QString controlStripConfigurationKey(bool isDuo)
{
    return isDuo ? QStringLiteral("media-controls-true") : QStringLiteral("media-controls-false");
}

ExpandedActivity snapshotTargetActivity(bool isPresented, ExpandedActivity expandedActivity, bool isDuoForced,
                                        std::optional<ExpandedActivity> available, ExpandedActivity effectiveIdle)
{
    if (isPresented) return expandedActivity;
    if (isDuoForced) return ExpandedActivity::duo;
    return available ? *available : effectiveIdle;
}

namespace {
QVariantMap state(double opacity, double blur, double offset)
{
    return {{QStringLiteral("opacity"), opacity},
            {QStringLiteral("blur"), blur},
            {QStringLiteral("offsetX"), 0.0},
            {QStringLiteral("offsetY"), offset}};
}
}   // namespace

QVariantMap activityTransition(bool isFullyExpanded)
{
    const QVariantMap removal = Transitions::modifier(state(0, 5.6, -12), state(1, 0, 0));
    const QVariantMap insertion = isFullyExpanded ? Transitions::modifier(state(0, 8, 12), state(1, 0, 0))
                                                  : Transitions::identity();
    QVariantMap transition = Transitions::asymmetric(insertion, removal);
    transition.insert(QStringLiteral("insertionMotion"),
                      isFullyExpanded ? Motion::delayed(Motion::spring(0.3, 1.0), 0.06) : Motion::none());
    transition.insert(QStringLiteral("removalMotion"), Motion::spring(0.3 * 0.75, 1.0));
    return transition;
}

}   // namespace NotchExpandedRules
