/*
 * Turns a volume or brightness level and a style name into the offsets, colours, fractions and
 * text of the heads-up displays. The functions keep no state of their own; accent and named
 * colours come from the shared palette at each call. The fill and empty colours go through the
 * same style index and volume colour name, so both parts of a bar change together when a level
 * crosses a bound.
 */
#include "Orvane/NotchViews/HudMetrics.h"

#include "Orvane/Status/ConnectivityManager.h"

#include "Orvane/Settings/Palette.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdio>

double HudMetrics::speakerOffset(float volume)
{
    // The bounds mirror those of waveShown: each hidden wave adds 1.5. So 0.8 gives -1, 0.5 gives
    // 0.5, and 0.25 gives 2.
    double offset = -1;
    if (volume <= 0.25f) offset += 1.5;
    if (volume < 0.75f) offset += 1.5;
    return offset;
}

bool HudMetrics::waveShown(float volume, int wave)
{
    // Any wave number other than 1 is treated as wave 2. At exactly 0.25 wave 1 is still hidden,
    // while at exactly 0.75 wave 2 already shows.
    return wave == 1 ? volume > 0.25f : volume >= 0.75f;
}

bool HudMetrics::isComputer(const QString& deviceCase)
{
    static const QStringList computers{QStringLiteral("macBook"), QStringLiteral("macStudio"), QStringLiteral("iMac"),
                                       QStringLiteral("macMini"), QStringLiteral("macPro")};
    return computers.contains(deviceCase);
}

bool HudMetrics::showsDeviceImage(const QString& deviceCase, const QString& volumeOutputDevice)
{
    return !deviceCase.isEmpty() && !isComputer(deviceCase) && volumeOutputDevice == QLatin1String("device");
}

QString HudMetrics::deviceSymbolName(const QString& deviceCase)
{
    // The connectivity model's own table names every device.
    const auto kind = ConnectivityManager::VirtualDevice::caseFromName(deviceCase);
    // A name the table does not know gives a null string.
    return kind ? ConnectivityManager::VirtualDevice::plain(*kind).symbolName() : QString();
}

QString HudMetrics::stylizedVolumeColorName(float volume)
{
    if (volume >= 0.9f && volume <= 1.0f) return QStringLiteral("OrvaneRoseColor");
    if (volume >= 0.75f && volume < 0.9f) return QStringLiteral("OrvaneCoralColor");
    return QStringLiteral("OrvaneEmeraldColor");
}

QColor HudMetrics::accentColor() { return Palette::shared().accent(); }

namespace {
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}
QColor gray() { return QColor(128, 128, 128); }
int styleIndex(const QString& style)
{
    if (style == QLatin1String("accent")) return 1;
    if (style == QLatin1String("stylized")) return 2;
    return 0;   // white, and anything unknown
}
}

QVariantList HudMetrics::fillColors(const QString& style, bool isVolume, float level)
{
    switch (styleIndex(style)) {
    case 1: return {HudMetrics::accentColor()};
    case 2:
        if (isVolume) return {Palette::shared().colorFor(stylizedVolumeColorName(level), true)};
        // The one case with two colours: callers must take the result as a list, not as a single
        // colour.
        return {withAlpha(gray(), 0.4), QColor(Qt::white)};
    default: return {QColor(Qt::white)};
    }
}

QColor HudMetrics::emptyColor(const QString& style, bool isVolume, float level)
{
    switch (styleIndex(style)) {
    case 1: return withAlpha(accentColor(), 0.3);
    case 2:
        if (isVolume) return withAlpha(Palette::shared().colorFor(stylizedVolumeColorName(level), true), 0.25);
        return withAlpha(gray(), 0.25);
    default: return withAlpha(gray(), 0.4);
    }
}

double HudMetrics::fillFraction(double value, double lower, double upper)
{
    // The negated test also turns away NaN bounds, and an empty range never reaches the division.
    // The result is not clamped: 1.5 in 0 to 1 gives 1.5.
    if (!(upper > lower) || !std::isfinite(value)) return 0;
    return (value - lower) / (upper - lower);
}

double HudMetrics::glowOpacity(double fraction, bool progressive)
{
    // Clamped here because fillFraction can return values outside 0 to 1.
    return progressive ? std::clamp(fraction, 0.0, 1.0) : 0.9;
}

QString HudMetrics::percentageText(float level)
{
    // The C library's "%.0f" rounds an exact half to the even neighbour in the
    // default rounding mode; Qt's own formatting would round it away from zero.
    const float percent = level * 100.0f;
    // Even the largest finite float prints as 39 digits, so 64 bytes are enough. A level of 0.125
    // becomes 12.5 and prints "12"; 0.375 becomes 37.5 and prints "38".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", double(percent));
    return QString::fromLatin1(buffer);
}
