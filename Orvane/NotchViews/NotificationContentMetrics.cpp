/*
 * Turns notification state into what a view needs to draw it: colour names, text and text keys,
 * symbol names, sizes and arc angles. Each function computes its result from its arguments alone.
 * The one thing kept between calls is the list of clip names, built on first use and then only
 * read. Missing or non-finite input mostly ends in an empty string, a zero or a default.
 */
#include "Orvane/NotchViews/NotificationContentMetrics.h"

#include "Orvane/Settings/TextFormatting.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace NotificationContentMetrics {

BatteryColors batteryColors(double level, double threshold, bool isLowPowerMode)
{
    if (isLowPowerMode) return {QStringLiteral("OrvaneAmberBrightColor"), QStringLiteral("OrvaneAmberBrighterColor")};
    // Compared as given: a threshold outside 0...1 simply moves the ranges.
    if (0 <= level && level <= threshold) return {QStringLiteral("OrvaneRoseColor"), QStringLiteral("LowBatteryColor")};
    if (threshold < level && level <= 1) return {QStringLiteral("ChargingColor"), QStringLiteral("OrvaneGreenColor")};
    // Reached by levels outside both ranges, and by NaN, which fails every comparison.
    return {QStringLiteral("clear"), QStringLiteral("clear")};
}

QString batteryPercentText(double level)
{
    if (!std::isfinite(level)) return {};
    // 0.29 * 100 is 28.999999999999996 in binary; the nudge is far below a
    // percent, so it never lifts a real 28.9 % to 29.
    const double percent = level * 100 + (level >= 0 ? 1e-9 : -1e-9);
    // Converting a double beyond the qint64 range (about 9.22e18) is undefined, so such values
    // stop here.
    if (std::abs(percent) >= 9.0e18) return {};
    // Truncates instead of rounding, so 0.999 shows 99 and only a full level shows 100.
    return QString::number(static_cast<qint64>(std::trunc(percent)));
}

BatteryGlyph batteryGlyph(double r)
{
    // Each part shrinks at its own rate as r grows and stops at zero. With r = 2 the body is 23 by
    // 9.5 with radius 4; at r = 7 the tip width has already reached 0.
    const auto held = [](double x) { return std::max(x, 0.0); };
    BatteryGlyph g;
    g.width = held(25 - r);
    g.height = held(11.5 - r);
    g.bodyRadius = held(5 - 0.5 * r);
    g.spacing = held(1.25 - 0.15 * r);
    g.tipWidth = held(1.75 - 0.25 * r);
    g.tipHeight = held(5 - 0.35 * r);
    g.tipOuterRadius = held(2 - 0.2 * r);
    return g;
}

double batteryChargeWidth(double level, double width)
{
    if (!std::isfinite(level)) return 0;
    // A level of 0.25 in a width of 20 gives 20 - 15 = 5, and levels outside 0...1 give an empty
    // or full bar. The width must not be negative, because std::clamp needs ordered bounds.
    return std::clamp(width - (1 - level) * width, 0.0, width);
}

std::optional<BatteryNotification> batteryNotification(const QString& name)
{
    if (name == QLatin1String("isCharging")) return BatteryNotification::charging;
    if (name == QLatin1String("isLowBattery")) return BatteryNotification::lowBattery;
    if (name == QLatin1String("isLowPowerMode")) return BatteryNotification::lowPower;
    return std::nullopt;
}

QString batteryTextKey(BatteryNotification notification)
{
    switch (notification) {
    case BatteryNotification::charging: return QStringLiteral("notification.battery.charging");
    case BatteryNotification::lowBattery: return QStringLiteral("notification.battery.lowBattery");
    case BatteryNotification::lowPower: return QStringLiteral("notification.battery.lowPower");
    }
    return {};
}

// Only charging follows the real setting. The other two are fixed, so the low battery glyph stays
// out of low power styling even while that mode is on.
bool batteryGlyphLowPowerMode(BatteryNotification notification, bool isLowPowerModeEnabled)
{
    switch (notification) {
    case BatteryNotification::charging: return isLowPowerModeEnabled;
    case BatteryNotification::lowBattery: return false;
    case BatteryNotification::lowPower: return true;
    }
    return false;
}

QPointF ringEndPoint(double progress, double size)
{
    const double radius = size / 2;
    // Progress is not clamped: 0 is the top, and 0.25 with size 20 gives (20, 10), the rightmost
    // point.
    const double angle = -M_PI / 2 + 2 * M_PI * progress;   // from the top, clockwise with y down
    return {radius + radius * std::cos(angle), radius + radius * std::sin(angle)};
}

RingArc ringArc(double progress)
{
    const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock. So 90 * 16
    // starts at the top and the negative span runs clockwise: 0.25 gives -1440.
    return {90 * 16, -int(std::lround(p * 360 * 16))};
}

QString transportSymbol(TransportType transport)
{
    switch (transport) {
    case TransportType::drive: return QStringLiteral("car.fill");
    case TransportType::walk: return QStringLiteral("figure.walk");
    case TransportType::transit: return QStringLiteral("tram.fill");
    }
    return QStringLiteral("car.fill");
}

QString travelTimeText(std::optional<double> timeToTravel)
{
    if (!timeToTravel || !std::isfinite(*timeToTravel)) return {};
    return TextFormatting::roundedDuration(*timeToTravel);
}

FocusContent focusContent(bool hasMode, const QString& symbol, bool symbolHasImage, bool isFocus, bool hideLabel,
                          bool uses)
{
    FocusContent c;
    c.symbolSize = uses ? 14 : 12;
    c.symbolOffsetY = uses ? 0 : -0.5;
    c.tinted = isFocus;
    c.showsLabel = !hideLabel;
    // Size, offset, tint and label visibility are already set and hold without a mode; the symbol
    // and state text keep their defaults.
    if (!hasMode) return c;
    if (symbolHasImage) c.symbol = symbol;
    c.stateText = isFocus ? QStringLiteral("On") : QStringLiteral("Off");
    return c;
}

namespace {
using Case = VirtualDevice::Case;

// The clips that ship with the application, one per picture.
const QStringList& clips()
{
    static const QStringList names = [] {
        QStringList list{QStringLiteral("airpods-3"), QStringLiteral("airpods-4"), QStringLiteral("airpods-pro"),
                         QStringLiteral("airpods-pro-2"), QStringLiteral("airpods-pro-3")};
        // Names come from imageName(), the same call modelVideoName() looks up, so the two agree.
        // The loop ends at purple, so a colour numbered after it would get no clip.
        for (int c = 0; c <= int(ConnectivityManager::AirPodsMaxColor::purple); ++c)
            list << VirtualDevice::maxCase(Case::airPodsMax, ConnectivityManager::AirPodsMaxColor(c)).imageName();
        return list;
    }();
    return names;
}
}

bool hasPicture(const std::optional<VirtualDevice>& device) { return device && device->isAirPodsFamily(); }

QString modelVideoName(const std::optional<VirtualDevice>& device)
{
    // This check must come before the dereference, as it also rejects an empty device.
    if (!hasPicture(device)) return {};
    const QString name = device->imageName();
    // Belonging to the family is not enough: a picture without a clip in the list gives an empty
    // name.
    return clips().contains(name) ? name : QString();
}

QStringList bundledModelVideoNames() { return clips(); }

DeviceTile deviceTile(const std::optional<VirtualDevice>& device, bool uses, double notchHeight,
                      double adjustedNotchHeight)
{
    DeviceTile t;
    const double offset = uses ? -0.5 : -1.0;
    t.side = uses ? 32 : 28;
    t.offsetY = offset;
    t.width = t.side;
    // The offset is taken off twice, once for each edge. With uses false and heights 24 and 0, the
    // tile is 24 - 2 = 22 high but still 28 wide.
    t.height = std::max(std::min(t.side, notchHeight + adjustedNotchHeight - 2 * std::abs(offset)), 0.0);
    const bool isMax = device && (device->kind == Case::airPodsMax || device->kind == Case::airPodsMax2);
    t.leadingPadding = isMax ? 0.5 : 3.5;
    return t;
}

QString batteryRingColor(double level, double thresholdPercent)
{
    // The threshold is a percentage but the level a fraction, so 20 becomes 0.2. Levels outside
    // 0...1 turn green here, where batteryColors() gives clear.
    const double t = thresholdPercent / 100;
    return 0 <= level && level <= t ? QStringLiteral("OrvaneRoseColor") : QStringLiteral("OrvaneGreenColor");
}

}
