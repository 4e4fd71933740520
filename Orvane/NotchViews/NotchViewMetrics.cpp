#include "Orvane/NotchViews/NotchViewMetrics.h"

#include "Orvane/Notch/NotchController.h"

#include <algorithm>
#include <cmath>

namespace NotchViewMetrics {

namespace {
double clampFinite(double value, double low, double high)
{
    if (!std::isfinite(value)) return 0;
    return std::clamp(value, low, high);
}

constexpr double kStretchEpsilon = 0.0001;
}

double clampedAdjustment(double points) { return NotchController::clampedAdjustment(points); }
double clampedHoverDuration(double seconds) { return clampFinite(seconds, 0, 0.6); }

double reducedLength(double x, bool usesNotchMetrics) { return usesNotchMetrics ? x : x - 2; }
double reducedInset(double x, bool usesNotchMetrics) { return usesNotchMetrics ? x : x - 1.5; }

Stretch stretch(const StretchInputs& in)
{
    const bool edgeActive = in.hasNotification && std::abs(in.mediaKeyEdgeScroll) > kStretchEpsilon;
    if (in.isExpanded || (in.isWidening && !edgeActive)) return {};

    Stretch result;
    const double scroll = in.gestureHorizontalScroll;
    if (in.swipeToSkip && std::abs(scroll) > kStretchEpsilon) {
        const double k = in.usesNotchMetrics ? 14.0 / 15.0 : 0.75;
        result.extraWidth = k * std::abs(scroll);
        result.swipeOffsetX = k * scroll / 2;
        return result;
    }
    const double edge = in.mediaKeyEdgeScroll;
    if (std::abs(edge) > kStretchEpsilon) {
        const double maxScroll = std::max(kStretchEpsilon, in.mediaKeyStretchMaxScroll);
        const double ratio = std::abs(edge / maxScroll);
        const double factor = ratio <= 1 ? ratio + 1 : 2;
        const double s = std::abs(0.96 * edge) * factor;
        result.extraWidth = s;
        result.edgeExtraWidth = s;
        if (in.mediaKeyEdgeDirection == NotchSwipeDirection::right) {
            result.edgeOffsetX = s / 2;
            result.alignment = Qt::AlignTop | Qt::AlignLeft;
        } else {
            result.edgeOffsetX = -s / 2;
            result.alignment = Qt::AlignTop | Qt::AlignRight;
        }
    }
    return result;
}

QString cutoutKey(bool showsContent, bool hasNotch, bool usesNotchMetrics)
{
    const auto word = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return word(showsContent) + QLatin1Char('-') + word(hasNotch) + QLatin1Char('-') + word(usesNotchMetrics);
}

Layout layout(const Inputs& in)
{
    Layout out;
    const bool hasNotch = in.hasScreen && in.hasCameraHousing;
    out.usesNotchMetrics = in.hasScreen && (in.hasCameraHousing || in.forceSimulatedNotch);
    out.isSimulatedNotch = in.hasScreen && !in.hasCameraHousing && in.forceSimulatedNotch;
    out.isNotchless = !out.usesNotchMetrics;
    out.adjustedNotchWidth = hasNotch ? clampedAdjustment(in.notchAdjustedWidth) : 0;
    out.adjustedNotchHeight = hasNotch ? clampedAdjustment(in.notchAdjustedHeight) : 0;
    out.quickPeekSwipeProgress = in.isQuickPeekSwiping ? in.gestureVerticalProgress : 0;
    out.showsContent = hasNotch || (in.isVisible && in.hasPresentableContent);
    out.isExpandedPhase = in.isExpanded || in.isExpanding || in.isCollapsing;
    out.outlineVisible = !in.isAdjusting
        && (out.isExpandedPhase || (out.showsContent && (in.hasNotification || in.hasLiveActivity)));

    out.stretch = stretch({in.isExpanded, in.isWidening, in.hasNotification, in.swipeToSkip, out.usesNotchMetrics,
                           in.gestureHorizontalScroll, in.mediaKeyEdgeScroll, in.mediaKeyStretchMaxScroll,
                           in.mediaKeyEdgeDirection});

    const double w = in.currentWidth;
    out.currentWidth = w;
    out.currentHeight = in.currentHeight;
    out.halfHeight = std::max(0.0, in.currentHeight) / 2;
    const double height1 = std::max(1.0, in.currentHeight);
    out.effectiveWidth = out.usesNotchMetrics
        ? w
        : height1 + (std::max(height1, w) - height1) * in.cutoutWidthProgress;
    out.contentOpacityProgress = out.usesNotchMetrics ? 1 : in.cutoutWidthProgress;
    out.contentWidthScale = out.usesNotchMetrics ? 1 : std::max(0.001, in.cutoutContentWidthProgress);
    out.collapsedScale = in.notchExpandedWidth > 0 ? out.effectiveWidth / in.notchExpandedWidth : 1;

    const auto shapeRadius = [&](double controllerRadius) {
        if (out.usesNotchMetrics) return controllerRadius;
        return in.isExpanded ? 36.0 : out.halfHeight;
    };
    out.bottomCornerRadius = shapeRadius(in.currentCornerRadius);
    out.topCornerRadius = shapeRadius(in.currentTopCornerRadius);
    out.outlineThickness = 1.5;
    out.stretchedWidth = out.effectiveWidth + out.stretch.extraWidth * in.cutoutWidthProgress;
    out.edgeStretchedWidth = out.effectiveWidth + out.stretch.edgeExtraWidth * in.cutoutWidthProgress;
    if (in.isQuickPeeking) {
        const double base = in.quickPeek == QuickPeekKind::isAdjusting ? 36.8 : 32.0;
        out.quickPeekHeight = (1 - 0.35 * out.quickPeekSwipeProgress) * base;
    }

    // Notch stack.
    out.shadowOpacity = std::clamp(in.shadowOpacity, 0.0, 1.0);
    out.shadowRadius = std::max(0.0, in.shadowRadius);
    out.shadowOffsetY = in.shadowOffsetY;
    const bool pops = (in.isElevated || (in.isQuickPeeking && in.quickPeek != QuickPeekKind::isAdjusting))
        && !in.isExpanded;
    out.bodyPopX = pops ? 1.075 : 1;
    out.bodyPopY = pops ? 1.15 : 1;
    const bool chevronPops = in.isElevated && !in.isExpanded;
    out.chevronPopX = chevronPops ? 1.075 : 1;
    out.chevronPopY = chevronPops ? 1.15 : 1;
    const bool squeezed = in.isElevated && in.isPressed;
    out.squeezeX = squeezed ? 0.96 : 1;
    out.squeezeY = squeezed ? 0.9 : 1;
    out.chevronPadding = reducedInset(8, out.usesNotchMetrics);
    out.chevronRowMaxHeight = in.notchHeight + out.adjustedNotchHeight;
    out.chevronOpacity = in.isExpanded ? 0 : 1;
    out.compactBlur = 10 * (1 - out.contentOpacityProgress);
    out.stackTopPadding = out.usesNotchMetrics ? 0 : 2.5;
    if (out.isSimulatedNotch && !in.isVisible) {
        out.hidingOffsetY = -(in.notchHeight + 3);
        out.hidingOpacity = 0.2;
        out.hidingBlur = 3;
    }
    const double p = in.gestureVerticalProgress;
    out.swipeUpScaleY = in.isExpanded && in.gestureVerticalDirection == NotchSwipeDirection::up ? 1 - 0.15 * p : 1;
    out.swipeDownScaleY = in.isExpanded && in.gestureVerticalDirection == NotchSwipeDirection::down ? 1 + 0.04 * p : 1;
    out.hitTesting = out.showsContent && in.cutoutScale > 0.001;
    out.expandedPadding = in.isExpanded ? 32 : 0;
    out.cutoutKey = cutoutKey(out.showsContent, hasNotch, out.usesNotchMetrics);

    // Expanded layer.
    out.closingSwipe = in.isExpanded && in.gestureVerticalDirection == NotchSwipeDirection::up ? p : 0;
    out.expandedOpacity = in.isExpanded ? 1 : 0;
    out.expandedSwipeOpacity = 1 - 0.15 * out.closingSwipe;
    out.expandedBlur = in.isExpanded ? 0 : 16;
    out.expandedSwipeBlur = 3 * out.closingSwipe;
    out.expandedScale = in.isExpanded ? 1 : out.collapsedScale;
    out.closingShadeOpacity = in.isCollapsingSwipe && !in.isExpanded ? 1 : out.closingSwipe;

    // Compact slots.
    const double a = out.adjustedNotchHeight;
    out.upperSlotOffsetY = a < 0 ? a * 0.5 : 0;
    if (!in.isExpanded && in.gestureVerticalDirection == NotchSwipeDirection::down
        && !in.hasRestorableDismissedActivity)
        out.upperSlotBlur = (in.hasLiveActivity || in.preferredLiveActivityIsNone) ? p : 0;
    out.hasQuickPeekSlot = out.usesNotchMetrics;
    const double q = out.quickPeekSwipeProgress;
    out.quickPeekOffsetY = in.isQuickPeeking ? 0 : -6;
    out.quickPeekOpacity = in.isQuickPeeking ? 1 : 0;
    out.quickPeekSwipeOpacity = q > 0 ? 1 - 0.35 * q : 1;
    out.quickPeekBlur = in.isQuickPeeking ? 0 : 10;
    out.quickPeekSwipeBlur = q > 0 ? 3 * q : 0;
    out.quickPeekScaleX = in.isQuickPeeking ? 1 : 0.75;
    out.quickPeekScaleY = in.isQuickPeeking ? 1 : 0;
    out.quickPeekSwipeScaleY = q > 0 ? 1 - 0.35 * q : 1;
    return out;
}
}
