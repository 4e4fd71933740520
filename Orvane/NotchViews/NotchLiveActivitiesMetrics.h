#pragma once

#include "Orvane/Notch/NotchSwipeDirection.h"

#include <QString>

#include <optional>

// The numbers of the compact live activity beside the notch (its two columns,
// the now-playing artwork and trailing side, the padlock and the adjustment
// value), as pure functions of what the view observes.
namespace NotchLiveActivitiesMetrics {

// The root view's rule: a screen that has a camera housing, or any screen while
// a simulated notch is forced; never without a screen.
bool usesNotchMetrics(bool hasScreen, bool hasCameraHousing, bool forceSimulatedNotch);

// Lengths that shrink on a display drawn without notch metrics.
struct Sizing {
    bool uses = true;
    double reducedLength(double x) const { return uses ? x : x - 2; }
    double reducedInset(double x) const { return uses ? x : x - 1.5; }
    double gap(double x) const { return uses ? x : x - 1; }
    double ringLineWidth() const { return uses ? 2.5 : 2.0; }
    double artworkSide() const { return uses ? 20 : 17; }
    double leadingStretchFactor() const { return uses ? 0.2375 : 0.2; }
    double trailingStretchFactor() const { return uses ? 0.15 : 0.125; }
    double hoverScale() const { return uses ? 1.25 : 1.2; }
    double hoverBlurRadius() const { return uses ? 3.5 : 3.0; }
};

// What the frame of the two columns reads.
struct FrameInputs {
    bool usesNotchMetrics = true;
    bool hasLiveActivity = false;
    bool isExpanded = false;
    bool isElevated = false;
    bool isPressed = false;
    bool isQuickPeeking = false;
    bool isQuickPeekSwiping = false;
    NotchSwipeDirection gestureVerticalDirection = NotchSwipeDirection::down;
    double gestureVerticalProgress = 0;
    // The dismissed stack holds an activity that may come back now.
    bool hasRestorableEntry = false;
    bool preferredLiveActivityIsNone = true;
    bool swipeToToggle = true;
    double notchHeight = 0;
    double adjustedNotchHeight = 0;
};

struct Column {
    double opacity = 0;
    double blur = 10;
    double widthScale = 0.1;     // about the centre (leading) or the trailing edge
    double elevatedScaleX = 1;   // about the column's outer edge
    double pressedScaleY = 1;
    double expandedScale = 1;
    double pullScale = 1;
    bool operator==(const Column&) const = default;
};

struct Frame {
    double dismissProgress = 0;
    double restoreProgress = 0;
    // The whole view.
    double horizontalPadding = 0;
    double opacity = 1;
    double blur = 0;
    double popX = 1, popY = 1;          // about the top centre
    double squeezeX = 1, squeezeY = 1;  // about the top centre
    bool hitTesting = false;
    // Each column, 35 wide.
    double columnWidth = 35;
    double columnHeight = 0;
    Column leading;
    Column trailing;
    bool operator==(const Frame&) const = default;
};

double dismissProgress(const FrameInputs& in);
double restoreProgress(const FrameInputs& in);
Frame frame(const FrameInputs& in);

// The square that holds the artwork in the leading column.
struct ArtworkSlot {
    double side = 20;
    double leadingPadding = 7;
    double offsetY = 0;
    double peekScale = 1;   // about the top leading corner
    bool operator==(const ArtworkSlot&) const = default;
};
ArtworkSlot artworkSlot(bool usesNotchMetrics, bool hasCameraHousing, bool peekScaling, bool isQuickPeeking,
                        bool isPressed);

// The corner radius of the artwork: 5 (4 without notch metrics), half a point
// more while elevated; an image that is not square keeps the same rounding on
// its shorter side.
double baseArtworkCornerRadius(bool usesNotchMetrics, bool isElevated);
double artworkCornerRadius(double base, std::optional<double> width, std::optional<double> height);

// What the trailing side of the now-playing activity draws first.
enum class TrailingLayer { none, focusSymbol, waveform, playPause };
struct Trailing {
    TrailingLayer layer = TrailingLayer::none;
    bool hasHoverGlyph = false;
    double trailingPadding = 1;
    bool operator==(const Trailing&) const = default;
};
bool replacesWaveformWithFocus(bool enableFocus, bool replaceWaveformDuringFocus, bool isFocus, bool hasFocusMode,
                               bool isActiveMode);
Trailing trailing(bool usesNotchMetrics, bool replacesWithFocus, bool disableWaveform, bool expandNotchOnHover);

// The effects of a hovered trailing side on the Focus symbol and the meter.
struct HoverEffect {
    double opacity = 1;
    double scale = 1;
    double blur = 0;
    double brightness = 0;
    double saturation = 1;
    bool operator==(const HoverEffect&) const = default;
};
HoverEffect hoverEffect(bool usesNotchMetrics, bool hovered);

// The padlock: two images in one u x u square, the shackle mirrored about its
// trailing edge and both shifted while unlocked.
struct LockGlyph {
    double imageSide = 16;
    double symbolSize = 14;
    bool shackleMirrored = false;
    double shackleOffsetX = 0;
    double bodyOffsetX = 0;
    double frameSide = 20;
    double offsetY = -0.5;
    double leadingPadding = 7;
    bool operator==(const LockGlyph&) const = default;
};
LockGlyph lockGlyph(bool usesNotchMetrics, bool isLocked);

// A size adjustment as the notch draws it: held to its range, then written as a
// signed whole number ("+2", "-1", "+0").
QString adjustmentText(double points);

}
