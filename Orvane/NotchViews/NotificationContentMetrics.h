#pragma once

#include "Orvane/Settings/SettingsEnums.h"
#include "Orvane/Status/ConnectivityManager.h"

#include <QPointF>
#include <QString>

#include <optional>

// The numbers and names of the notification contents beside the notch (the
// battery glyph and its texts, the progress ring, the Focus, connected-device
// and time-to-leave sides), as pure functions of what the views observe.
// `uses` is whether the notch is drawn with notch metrics.
namespace NotificationContentMetrics {

// Battery glyph

// Colour asset names of the number and of the charge ("clear" for none).
struct BatteryColors {
    QString text;
    QString fill;
    bool operator==(const BatteryColors&) const = default;
};
// Low Power Mode is amber; otherwise the level against the threshold, which is
// inclusive; a level outside 0...1, or one that is not a number, draws nothing.
BatteryColors batteryColors(double level, double threshold, bool isLowPowerMode);

// The whole percent of a charge: truncated, after a nudge that keeps binary
// fractions such as 0.29 from showing one less. Empty for a level that is not a
// finite number or too large to be a whole number.
QString batteryPercentText(double level);

// The glyph's measures for a symbol reduction r, none below 0.
struct BatteryGlyph {
    double width = 25;
    double height = 11.5;
    double bodyRadius = 5;
    double spacing = 1.25;   // between body and tip
    double tipWidth = 1.75;
    double tipHeight = 5;
    double tipOuterRadius = 2;
    double tipInnerRadius = 0.5;
    double topPadding = 0.5;
    bool operator==(const BatteryGlyph&) const = default;
};
BatteryGlyph batteryGlyph(double symbolReduction);
// The charge's width in a glyph w wide: the level's share, held inside the glyph.
double batteryChargeWidth(double level, double width);

// Battery notifications

enum class BatteryNotification { charging, lowBattery, lowPower };
std::optional<BatteryNotification> batteryNotification(const QString& notificationName);
QString batteryTextKey(BatteryNotification notification);
// The glyph's Low Power Mode for each notification: as it is now while
// charging, never for low battery, always for Low Power Mode.
bool batteryGlyphLowPowerMode(BatteryNotification notification, bool isLowPowerModeEnabled);
inline double batteryTextPadding(bool uses) { return uses ? 11 : 9.5; }
inline double batteryGlyphPadding(bool uses) { return uses ? 10 : 8.5; }
inline double symbolReduction(bool uses) { return uses ? 0 : 1; }

// Progress ring

// The arc starts at the top and runs clockwise: the point where it ends for a
// progress, in a square `size` wide (y down, as drawn).
QPointF ringEndPoint(double progress, double size);
// Start and span of the arc in the painter's sixteenths of a degree (counter-clockwise positive).
struct RingArc {
    int startAngle = 90 * 16;
    int spanAngle = 0;
    bool operator==(const RingArc&) const = default;
};
RingArc ringArc(double progress);

// Time to leave

QString transportSymbol(TransportType transport);
inline double transportSymbolSize(bool uses) { return uses ? 14 : 12; }
// The travel time as one unit rounded up ("25m"), or nothing.
QString travelTimeText(std::optional<double> timeToTravel);
inline double timeToLeaveLeadingPadding(bool uses) { return uses ? 9 : 7.5; }
inline double timeToLeaveTrailingPadding(bool uses) { return uses ? 9 : 7.5; }

// Focus

struct FocusContent {
    QString symbol;      // empty: no symbol (no mode, or a name without an image)
    QString stateText;   // "On", "Off", or empty without a mode
    bool tinted = false; // the mode's tint while on, else grey at 0.6
    double symbolSize = 14;
    double symbolOffsetY = 0;
    bool showsLabel = true;
    bool operator==(const FocusContent&) const = default;
};
FocusContent focusContent(bool hasMode, const QString& symbol, bool symbolHasImage, bool isFocus, bool hideLabel,
                          bool uses);
inline double focusLeadingPadding(bool uses) { return uses ? 8 : 6.5; }
inline double focusTrailingPadding(bool uses) { return uses ? 9 : 7.5; }

// Connected device

using VirtualDevice = ConnectivityManager::VirtualDevice;

// The clip of a device with a picture, from the fixed list of bundled clips;
// empty for every other device or a name without a clip.
QString modelVideoName(const std::optional<VirtualDevice>& device);
// Every bundled clip name (one per picture).
QStringList bundledModelVideoNames();
bool hasPicture(const std::optional<VirtualDevice>& device);

struct DeviceTile {
    double side = 32;            // the video's square frame
    double offsetY = -0.5;
    double width = 32;           // the clipped tile
    double height = 32;
    double leadingPadding = 3.5;
    bool operator==(const DeviceTile&) const = default;
};
DeviceTile deviceTile(const std::optional<VirtualDevice>& device, bool uses, double notchHeight,
                      double adjustedNotchHeight);
inline double deviceSymbolSize(bool uses) { return uses ? 15 : 13; }
inline double deviceSymbolPadding(bool uses) { return uses ? 7 : 5.5; }
inline double deviceRingSize(bool uses) { return uses ? 14 : 12; }
inline double deviceRingLineWidth(bool uses) { return uses ? 2.5 : 2.0; }
inline double deviceRingPadding(bool uses) { return uses ? 10 : 7.5; }
// Rose at or below the threshold (percent), green above it or below 0.
QString batteryRingColor(double level, double thresholdPercent);

}
