#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The numbers of the next event beside the notch (the calendar live activity)
// and under it (the calendar quick peek), as pure functions of what the views
// observe.
namespace CalendarActivityMetrics {

// An event counts as running from its start until 0.35 s after its end.
constexpr double endMargin = 0.35;
bool isInProgress(const QDateTime& now, const QDateTime& start, const QDateTime& end);
// Seconds from now to the next moment the running state can change (the start,
// or the end plus the margin); none once both have passed.
std::optional<double> secondsUntilNextChange(const QDateTime& now, const QDateTime& start, const QDateTime& end);

// How far the clock badge moves down over the artwork: nothing without a
// playing track; 0 on a screen with a camera housing, -1 on a forced simulated
// notch, else -1.5 (also with no screen).
double calendarBadgeShift(bool isNowPlayingAvailable, bool hasScreen, bool hasCameraHousing, bool forceSimulatedNotch);

// The glyph and its badge.
struct Glyph {
    double size = 14;           // the symbol's point size
    double s = 1;               // reducedLength(14) / 14
    double circleWidth = 7;
    double circleHeight = 7.25;
    double circleOffsetX = 5.75;
    double circleOffsetY = 2.75;
    double circleLineWidth = 0;
    double badgeOffsetX = 0;
    double badgeOffsetY = 0;
    double leadingPadding = 9;
    bool operator==(const Glyph&) const = default;
};
Glyph glyph(bool usesNotchMetrics, bool isNowPlayingAvailable, double badgeShift);

// The trailing timer: a ring while the event runs, else the countdown to its start.
enum class Timer { none, ring, countdown };
Timer timer(bool inProgress, std::optional<double> progressUntilEnd, std::optional<double> timeUntilStart);

// The timer under the pointer, and the camera symbol over it.
struct TimerHover {
    double opacity = 1;
    double scale = 1;
    double blur = 0;
    double brightness = 0;
    double saturation = 1;
    double cameraOpacity = 0;
    double cameraScale = 0.5;
    double cameraBlur = 2;
    bool operator==(const TimerHover&) const = default;
};
TimerHover timerHover(bool hovered, bool inProgress);

// The quick peek's symbol: the hourglass by the remaining share of a running
// event, else the gauge.
enum class PeekSymbol { none, hourglassTopHalf, hourglass, hourglassBottomHalf, gauge };
PeekSymbol peekSymbol(bool running, std::optional<double> progressUntilEnd);
QString peekSymbolName(PeekSymbol symbol);
// The peek's duration text: what is left while the model knows it, else the event's length.
QString peekDurationText(std::optional<double> timeUntilEnd, double duration);

}
