#include "Orvane/NotchViews/CalendarActivityMetrics.h"

#include "Orvane/Settings/TextFormatting.h"

#include <cmath>

namespace CalendarActivityMetrics {

bool isInProgress(const QDateTime& now, const QDateTime& start, const QDateTime& end)
{
    if (!now.isValid() || !start.isValid() || !end.isValid()) return false;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    return nowMs >= start.toMSecsSinceEpoch() && nowMs < end.toMSecsSinceEpoch() + qint64(endMargin * 1000);
}

std::optional<double> secondsUntilNextChange(const QDateTime& now, const QDateTime& start, const QDateTime& end)
{
    if (!now.isValid() || !start.isValid() || !end.isValid()) return std::nullopt;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 startMs = start.toMSecsSinceEpoch();
    const qint64 endMs = end.toMSecsSinceEpoch() + qint64(endMargin * 1000);
    if (nowMs < startMs) return (startMs - nowMs) / 1000.0;
    if (nowMs < endMs) return (endMs - nowMs) / 1000.0;
    return std::nullopt;
}

double calendarBadgeShift(bool isNowPlayingAvailable, bool hasScreen, bool hasCameraHousing, bool forceSimulatedNotch)
{
    if (!isNowPlayingAvailable) return 0;
    if (hasScreen && hasCameraHousing) return 0;
    if (hasScreen && forceSimulatedNotch) return -1;
    return -1.5;
}

Glyph glyph(bool uses, bool isNowPlayingAvailable, double badgeShift)
{
    const auto reducedLength = [uses](double x) { return uses ? x : x - 2; };
    Glyph g;
    g.size = reducedLength(14);
    g.s = g.size / 14;
    g.circleWidth = reducedLength(7);
    g.circleHeight = reducedLength(7.25);
    g.circleOffsetX = 5.75 * g.s;
    g.circleOffsetY = 2.75 * g.s;
    g.circleLineWidth = isNowPlayingAvailable ? 2.5 : 0;
    g.badgeOffsetX = isNowPlayingAvailable ? g.s : 0;
    g.badgeOffsetY = isNowPlayingAvailable ? 4 * g.s + badgeShift : 0;
    g.leadingPadding = uses ? 9 : 7.5;
    return g;
}

Timer timer(bool inProgress, std::optional<double> progressUntilEnd, std::optional<double> timeUntilStart)
{
    if (inProgress && progressUntilEnd) return Timer::ring;
    if (timeUntilStart) return Timer::countdown;
    return Timer::none;
}

TimerHover timerHover(bool hovered, bool inProgress)
{
    if (!hovered) return {};
    TimerHover h;
    h.opacity = inProgress ? 0.5 : 0.75;
    h.scale = inProgress ? 0.95 : 1.2;
    h.blur = 3.5;
    h.brightness = 0.3;
    h.saturation = 1.5;
    h.cameraOpacity = 0.85;
    h.cameraScale = 1;
    h.cameraBlur = 0;
    return h;
}

PeekSymbol peekSymbol(bool running, std::optional<double> progressUntilEnd)
{
    if (!running || !progressUntilEnd) return PeekSymbol::gauge;
    const double v = 1 - *progressUntilEnd;
    // A value outside 0...1 (or not a number) matches no range.
    if (0 <= v && v < 0.25) return PeekSymbol::hourglassTopHalf;
    if (0.25 <= v && v < 0.75) return PeekSymbol::hourglass;
    if (0.75 <= v && v <= 1) return PeekSymbol::hourglassBottomHalf;
    return PeekSymbol::none;
}

QString peekSymbolName(PeekSymbol symbol)
{
    switch (symbol) {
    case PeekSymbol::hourglassTopHalf: return QStringLiteral("hourglass.tophalf.fill");
    case PeekSymbol::hourglass: return QStringLiteral("hourglass");
    case PeekSymbol::hourglassBottomHalf: return QStringLiteral("hourglass.bottomhalf.fill");
    case PeekSymbol::gauge: return QStringLiteral("gauge.with.needle.fill");
    case PeekSymbol::none: break;
    }
    return {};
}

QString peekDurationText(std::optional<double> timeUntilEnd, double duration)
{
    if (timeUntilEnd && std::isfinite(*timeUntilEnd)) return TextFormatting::compactDuration(*timeUntilEnd);
    if (!std::isfinite(duration)) return {};
    return TextFormatting::compactDuration(duration);
}

}
