#include "Orvane/NotchViews/NotchLiveActivitiesMetrics.h"

#include "Orvane/NotchViews/NotchViewMetrics.h"
#include "Orvane/Settings/TextFormatting.h"

#include <algorithm>
#include <cmath>

namespace NotchLiveActivitiesMetrics {

bool usesNotchMetrics(bool hasScreen, bool hasCameraHousing, bool forceSimulatedNotch)
{
    return hasScreen && (hasCameraHousing || forceSimulatedNotch);
}

double dismissProgress(const FrameInputs& in)
{
    const bool dismissing = in.gestureVerticalDirection == NotchSwipeDirection::up && !in.isQuickPeeking
        && !in.isQuickPeekSwiping;
    return dismissing ? in.gestureVerticalProgress : 0;
}

double restoreProgress(const FrameInputs& in)
{
    const bool restoring = in.gestureVerticalDirection == NotchSwipeDirection::down && in.hasLiveActivity
        && in.hasRestorableEntry;
    return restoring ? in.gestureVerticalProgress : 0;
}

Frame frame(const FrameInputs& in)
{
    const Sizing size{in.usesNotchMetrics};
    Frame f;
    f.dismissProgress = dismissProgress(in);
    f.restoreProgress = restoreProgress(in);
    const double d = f.dismissProgress;
    const double r = f.restoreProgress;

    f.horizontalPadding = in.isExpanded ? size.reducedInset(18) : 0;
    f.opacity = in.isExpanded ? 0 : 1;
    f.blur = in.isExpanded ? 10 : 0;
    const bool pops = in.isElevated || in.isQuickPeeking;
    const bool squeezed = in.isElevated && in.isPressed;
    f.popX = pops ? 1.075 : 1;
    f.popY = pops ? 1.15 : 1;
    f.squeezeX = squeezed ? 0.96 : 1;
    f.squeezeY = squeezed ? 0.9 : 1;
    f.hitTesting = in.hasLiveActivity && !in.isExpanded;
    f.columnHeight = in.notchHeight + in.adjustedNotchHeight;

    // A downward pull with nothing to bring back stretches the columns like rubber.
    const bool pulls = in.gestureVerticalDirection == NotchSwipeDirection::down && !in.hasRestorableEntry
        && (in.hasLiveActivity || in.preferredLiveActivityIsNone);
    const auto column = [&](bool leading) {
        Column c;
        c.opacity = in.hasLiveActivity ? 1 - 0.5 * d - 0.2 * r : 0;
        c.blur = in.hasLiveActivity ? 1.5 * d + 1.5 * r : 10;
        c.widthScale = in.hasLiveActivity ? 1 - 0.15 * d - 0.125 * r : 0.1;
        c.elevatedScaleX = pops ? 1.075 : 1;
        c.pressedScaleY = squeezed ? 1.06 : 1;
        c.expandedScale = in.isExpanded ? (leading ? 1.5 : 1.15) : 1;
        const bool stretches = pulls && (leading || (in.swipeToToggle && !in.isExpanded));
        const double k = leading ? size.leadingStretchFactor() : size.trailingStretchFactor();
        c.pullScale = stretches ? 1 + k * in.gestureVerticalProgress : 1;
        return c;
    };
    f.leading = column(true);
    f.trailing = column(false);
    return f;
}

ArtworkSlot artworkSlot(bool usesNotchMetrics, bool hasCameraHousing, bool peekScaling, bool isQuickPeeking,
                        bool isPressed)
{
    const Sizing size{usesNotchMetrics};
    ArtworkSlot slot;
    slot.side = size.artworkSide() - (usesNotchMetrics ? 0 : 1.5);
    slot.leadingPadding = size.reducedInset(7) + (usesNotchMetrics ? 0 : 1);
    // A simulated notch on a screen without a housing sits a point higher.
    slot.offsetY = usesNotchMetrics && !hasCameraHousing ? -1 : 0;
    slot.peekScale = peekScaling && isQuickPeeking && !isPressed ? 1.2 : 1;
    return slot;
}

double baseArtworkCornerRadius(bool usesNotchMetrics, bool isElevated)
{
    return (usesNotchMetrics ? 5.0 : 4.0) + (isElevated ? 0.5 : 0);
}

double artworkCornerRadius(double base, std::optional<double> width, std::optional<double> height)
{
    if (!width || !height) return base;
    const double w = *width;
    const double h = *height;
    if (!std::isfinite(w) || !std::isfinite(h)) return base;
    if (h <= 0) return base;
    if (std::abs(w / h - 1) < 0.01) return base;
    return std::min(base, base * h / w);
}

bool replacesWaveformWithFocus(bool enableFocus, bool replaceWaveformDuringFocus, bool isFocus, bool hasFocusMode,
                               bool isActiveMode)
{
    return enableFocus && replaceWaveformDuringFocus && isFocus && hasFocusMode && isActiveMode;
}

Trailing trailing(bool usesNotchMetrics, bool replacesWithFocus, bool disableWaveform, bool expandNotchOnHover)
{
    const Sizing size{usesNotchMetrics};
    Trailing t;
    if (replacesWithFocus) t.layer = TrailingLayer::focusSymbol;
    else if (!disableWaveform) t.layer = TrailingLayer::waveform;
    else if (!expandNotchOnHover) t.layer = TrailingLayer::playPause;
    t.hasHoverGlyph = replacesWithFocus || !disableWaveform;
    t.trailingPadding = replacesWithFocus ? (usesNotchMetrics ? size.reducedLength(2) : size.reducedLength(-2))
                                          : size.reducedLength(1);
    return t;
}

HoverEffect hoverEffect(bool usesNotchMetrics, bool hovered)
{
    if (!hovered) return {};
    const Sizing size{usesNotchMetrics};
    return {0.75, size.hoverScale(), size.hoverBlurRadius(), 0.3, 1.5};
}

LockGlyph lockGlyph(bool usesNotchMetrics, bool isLocked)
{
    const Sizing size{usesNotchMetrics};
    const double s = usesNotchMetrics ? 16 : 20;
    const double u = size.reducedLength(s);
    LockGlyph g;
    g.imageSide = u;
    g.symbolSize = size.reducedLength(14);
    g.shackleMirrored = !isLocked;
    g.shackleOffsetX = isLocked ? 0 : -13 * u * 0.0625;
    g.bodyOffsetX = isLocked ? 0 : -u * 0.0625;
    g.frameSide = size.reducedLength(20);
    g.offsetY = -0.5;
    g.leadingPadding = size.reducedInset(7);
    return g;
}

QString adjustmentText(double points)
{
    // The adjustment is shown as a whole number with its fraction dropped.
    return TextFormatting::signedNumberFormatter().string(std::trunc(NotchViewMetrics::clampedAdjustment(points)));
}

}
