#pragma once

#include "Orvane/Notch/NotchSwipeDirection.h"

#include <QString>
#include <Qt>

// The numbers the notch views draw with, as pure functions of what the views
// observe, so that QML only composes and animates them.
namespace NotchViewMetrics {

// The user's size corrections and the hover delay come from the preferences file;
// a damaged entry (out of range, not finite) must never yield a negative size or
// an endless wait, so every reader clamps first.
double clampedAdjustment(double points);        // -2 ... 2 points, not finite -> 0
double clampedHoverDuration(double seconds);    // 0 ... 0.6 s, not finite -> 0

// The widening of the closed notch by a skip swipe or a media key pushed past its end.
struct StretchInputs {
    bool isExpanded = false;
    bool isWidening = false;
    bool hasNotification = false;
    bool swipeToSkip = true;
    bool usesNotchMetrics = true;
    double gestureHorizontalScroll = 0;
    double mediaKeyEdgeScroll = 0;
    double mediaKeyStretchMaxScroll = 0;
    NotchSwipeDirection mediaKeyEdgeDirection = NotchSwipeDirection::right;
};

struct Stretch {
    double extraWidth = 0;
    double swipeOffsetX = 0;
    double edgeOffsetX = 0;
    double edgeExtraWidth = 0;
    Qt::Alignment alignment = Qt::AlignTop | Qt::AlignHCenter;
    bool operator==(const Stretch&) const = default;
};

Stretch stretch(const StretchInputs& in);

enum class QuickPeekKind { none, isAdjusting, isCalendar, isPlaying };

// Everything the root view, its stack, the expanded layer and the compact slots read.
struct Inputs {
    // Screen of the controller.
    bool hasScreen = true;
    bool hasCameraHousing = true;
    bool forceSimulatedNotch = false;
    // Controller state.
    bool isVisible = true;
    bool hasPresentableContent = false;
    bool isExpanded = false;
    bool isExpanding = false;
    bool isCollapsing = false;
    bool isAdjusting = false;
    bool isElevated = false;
    bool isPressed = false;
    bool isWidening = false;
    bool hasNotification = false;
    bool hasLiveActivity = false;
    bool isQuickPeeking = false;
    QuickPeekKind quickPeek = QuickPeekKind::none;
    bool isQuickPeekSwiping = false;
    bool isCollapsingSwipe = false;
    double gestureVerticalProgress = 0;
    NotchSwipeDirection gestureVerticalDirection = NotchSwipeDirection::down;
    double gestureHorizontalScroll = 0;
    double mediaKeyEdgeScroll = 0;
    double mediaKeyStretchMaxScroll = 0;
    NotchSwipeDirection mediaKeyEdgeDirection = NotchSwipeDirection::right;
    double notchHeight = 0;
    double notchExpandedWidth = 0;
    // The controller's size functions, already asked with the view's metric inputs.
    double currentWidth = 0;
    double currentHeight = 0;
    double currentCornerRadius = 0;
    double currentTopCornerRadius = 0;
    double shadowOpacity = 0;
    double shadowRadius = 0;
    double shadowOffsetY = 0;
    // Settings of the view (raw; the adjustments are clamped here).
    bool swipeToSkip = true;
    double notchAdjustedWidth = 0;
    double notchAdjustedHeight = 0;
    // A dismissed live activity could come back now (decides the blur of a pull-down).
    bool hasRestorableDismissedActivity = false;
    bool preferredLiveActivityIsNone = true;
    // View state moved by the cutout transition.
    double cutoutScale = 0.001;
    double cutoutWidthProgress = 0;
    double cutoutContentWidthProgress = 0;
};

struct Layout {
    // Terms of the root view.
    bool usesNotchMetrics = false;
    bool isSimulatedNotch = false;
    bool isNotchless = true;
    bool showsContent = false;
    bool isExpandedPhase = false;
    bool outlineVisible = false;
    double adjustedNotchWidth = 0;
    double adjustedNotchHeight = 0;
    double quickPeekSwipeProgress = 0;
    Stretch stretch;
    double currentWidth = 0;
    double currentHeight = 0;
    double halfHeight = 0;
    double effectiveWidth = 0;
    double contentOpacityProgress = 1;
    double contentWidthScale = 1;
    double collapsedScale = 1;
    double bottomCornerRadius = 0;
    double topCornerRadius = 0;
    double outlineThickness = 1.5;
    double stretchedWidth = 0;
    double edgeStretchedWidth = 0;
    double quickPeekHeight = 0;

    // Notch stack.
    double shadowOpacity = 0;
    double shadowRadius = 0;
    double shadowOffsetY = 0;
    double bodyPopX = 1, bodyPopY = 1;
    double chevronPopX = 1, chevronPopY = 1;
    double squeezeX = 1, squeezeY = 1;
    double chevronPadding = 8;
    double chevronRowMaxHeight = 0;
    double chevronOpacity = 1;
    double compactBlur = 0;
    double stackTopPadding = 0;
    double hidingOffsetY = 0;
    double hidingOpacity = 1;
    double hidingBlur = 0;
    double swipeUpScaleY = 1;
    double swipeDownScaleY = 1;
    bool hitTesting = false;
    double expandedPadding = 0;
    QString cutoutKey;

    // Expanded layer.
    double closingSwipe = 0;
    double expandedOpacity = 0;
    double expandedSwipeOpacity = 1;
    double expandedBlur = 16;
    double expandedSwipeBlur = 0;
    double expandedScale = 1;
    double closingShadeOpacity = 0;

    // Compact slots.
    double upperSlotOffsetY = 0;
    double upperSlotBlur = 0;
    bool hasQuickPeekSlot = false;
    double quickPeekOffsetY = -6;
    double quickPeekOpacity = 0;
    double quickPeekSwipeOpacity = 1;
    double quickPeekBlur = 10;
    double quickPeekSwipeBlur = 0;
    double quickPeekScaleX = 0.75;
    double quickPeekScaleY = 0;
    double quickPeekSwipeScaleY = 1;

    bool operator==(const Layout&) const = default;
};

Layout layout(const Inputs& in);

// The identity of the cutout transition: a change restarts it.
QString cutoutKey(bool showsContent, bool hasNotch, bool usesNotchMetrics);

// Lengths that shrink on a display drawn without notch metrics.
double reducedLength(double x, bool usesNotchMetrics);   // x - 2
double reducedInset(double x, bool usesNotchMetrics);    // x - 1.5
}
