#include "Orvane/NotchViews/NotificationContentModel.h"

#include "Orvane/Hardware/BatteryManager.h"
#include "Orvane/NotchViews/NotchLiveActivitiesMetrics.h"
#include "Orvane/NotchViews/NotchViewMetrics.h"
#include "Orvane/NotchViews/NotificationContentMetrics.h"
#include "Orvane/Settings/Palette.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SymbolImage.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Orvane/Status/FocusManager.h"
#include "Runtime/NotifySignals.h"

#include <QColor>
#include <QRegularExpression>

using namespace NotificationContentMetrics;

namespace {
QColor named(const QString& name)
{
    if (name == QLatin1String("clear")) return Qt::transparent;
    return Palette::shared().color(name);
}
}

NotificationContentModel::NotificationContentModel(QObject* parent) : QObject(parent) {}

void NotificationContentModel::setCalendarSource(NotchCalendarSource* calendar)
{
    disconnect(m_calendarConnection);
    m_calendarSource = calendar;
    if (calendar)
        m_calendarConnection =
            connect(calendar, &NotchCalendarSource::changed, this, &NotificationContentModel::recompute);
}

void NotificationContentModel::setController(NotchController* controller)
{
    if (m_controller == controller) return;
    for (const auto& connection : std::as_const(m_connections)) disconnect(connection);
    m_connections.clear();
    m_controller = controller;
    if (controller) {
        m_connections << connectEveryNotifySignal(controller, this, "recompute()");
        m_connections << connect(controller, &NotchController::drawnMetricsChanged, this,
                                 &NotificationContentModel::recompute);
        SettingsStore& settings = controller->settings();
        for (const Key<bool>* key : {&SettingsKeys::hideBatteryLabel, &SettingsKeys::hideBatteryPercentage,
                                     &SettingsKeys::hideLabel, &SettingsKeys::forceSimulatedNotch})
            m_connections << settings.subscribe(*key, this, [this](bool, bool) { recompute(); });
        for (const Key<double>* key : {&SettingsKeys::lowBatteryThreshold, &SettingsKeys::lowConnectBatteryThreshold,
                                       &SettingsKeys::notchAdjustedHeight})
            m_connections << settings.subscribe(*key, this, [this](double, double) { recompute(); });
        m_connections << settings.subscribe(SettingsKeys::connectivityModel, this,
                                            [this](ConnectivityModel, ConnectivityModel) { recompute(); });
        m_connections << settings.subscribe(SettingsKeys::defaultTransportType, this,
                                            [this](TransportType, TransportType) { recompute(); });
    }
    emit controllerChanged();
    recompute();
}

// Each shared service is followed from its first read: a notch that never
// shows its notification never makes it.

NotificationContentModel::BatteryReading NotificationContentModel::readBattery()
{
    if (m_readBattery) return m_readBattery();
    BatteryManager& battery = BatteryManager::shared();
    if (!m_joinedBattery) {
        m_joinedBattery = true;
        for (auto signal : {&BatteryManager::batteryLevelChanged, &BatteryManager::isLowPowerModeEnabledChanged})
            m_connections << connect(&battery, signal, this, &NotificationContentModel::recompute);
    }
    return {battery.batteryLevel(), battery.isLowPowerModeEnabled()};
}

NotificationContentModel::FocusReading NotificationContentModel::readFocus()
{
    if (m_readFocus) return m_readFocus();
    FocusManager& focus = FocusManager::shared();
    if (!m_joinedFocus) {
        m_joinedFocus = true;
        for (auto signal : {&FocusManager::isFocusChanged, &FocusManager::focusModeChanged})
            m_connections << connect(&focus, signal, this, &NotificationContentModel::recompute);
    }
    FocusReading reading;
    reading.isFocus = focus.isFocus();
    if (const auto& mode = focus.focusMode()) {
        reading.hasMode = true;
        reading.symbol = mode->symbol;
        reading.tintColor = mode->tintColor;
    }
    return reading;
}

std::optional<double> NotificationContentModel::readDeviceBattery()
{
    if (m_readDeviceBattery) return m_readDeviceBattery();
    ConnectivityManager& connectivity = ConnectivityManager::shared();
    if (!m_joinedConnectivity) {
        m_joinedConnectivity = true;
        m_connections << connect(&connectivity, &ConnectivityManager::batteryLevelChanged, this,
                                 &NotificationContentModel::recompute);
    }
    return connectivity.batteryLevel();
}

NotchCalendarSource& NotificationContentModel::calendarSource()
{
    if (!m_calendarSource) setCalendarSource(&NotchCalendarSource::shared());
    return *m_calendarSource;
}

bool NotificationContentModel::hasSymbol(const QString& name) const
{
    if (name.isEmpty()) return false;
    if (m_hasSymbol) return m_hasSymbol(name);
    // A symbol name the map lacks still draws: the provider gives it the neutral
    // glyph. Other names (a picture asset's id) are not symbols at all.
    static const QRegularExpression symbolName(QStringLiteral("^[a-z0-9]+(\\.[a-z0-9]+)*$"));
    return SymbolMap::shared().contains(name) || symbolName.match(name).hasMatch();
}

bool NotificationContentModel::hasCameraHousing() const
{
    const auto screen = m_controller->screen();
    return screen && NotchController::screenHasNotch(*screen);
}

bool NotificationContentModel::usesNotchMetrics() const
{
    return NotchLiveActivitiesMetrics::usesNotchMetrics(m_controller->screen().has_value(), hasCameraHousing(),
                                                        m_controller->forceSimulatedNotch());
}

QVariantMap NotificationContentModel::batteryContent(const QString& notification, bool uses)
{
    const auto kind = batteryNotification(notification);
    if (!kind) return {};
    SettingsStore& settings = m_controller->settings();
    const BatteryReading battery = readBattery();
    return {
        {"textKey", batteryTextKey(*kind)},
        {"showsText", !settings.get(SettingsKeys::hideBatteryLabel)},
        {"textPadding", batteryTextPadding(uses)},
        {"level", battery.level},
        {"threshold", settings.get(SettingsKeys::lowBatteryThreshold) / 100},
        {"showPercentage", !settings.get(SettingsKeys::hideBatteryPercentage)},
        {"isLowPowerMode", batteryGlyphLowPowerMode(*kind, battery.isLowPowerModeEnabled)},
        {"symbolReduction", symbolReduction(uses)},
        {"glyphPadding", batteryGlyphPadding(uses)},
    };
}

QVariantMap NotificationContentModel::focusContent(bool uses)
{
    const FocusReading focus = readFocus();
    const auto c = NotificationContentMetrics::focusContent(focus.hasMode, focus.symbol, hasSymbol(focus.symbol),
                                                            focus.isFocus,
                                                            m_controller->settings().get(SettingsKeys::hideLabel), uses);
    return {
        {"focusSymbol", c.symbol},
        {"focusText", c.stateText},
        {"focusColor", c.tinted ? named(focus.tintColor) : QColor::fromRgbF(0.557f, 0.557f, 0.576f, 0.6f)},
        {"focusIsOn", focus.isFocus},
        {"focusSymbolSize", c.symbolSize},
        {"focusOffsetY", c.symbolOffsetY},
        {"focusShowsLabel", c.showsLabel},
        {"focusLeadingPadding", focusLeadingPadding(uses)},
        {"focusTrailingPadding", focusTrailingPadding(uses)},
    };
}

QVariantMap NotificationContentModel::deviceContent(bool uses)
{
    const NotchController& c = *m_controller;
    SettingsStore& settings = c.settings();
    // The device captured when the notification showed.
    std::optional<VirtualDevice> device;
    if (const auto& context = c.notificationContext(); context && context->deviceSnapshot.canConvert<VirtualDevice>())
        device = context->deviceSnapshot.value<VirtualDevice>();
    const bool threeDimensional = settings.get(SettingsKeys::connectivityModel) == ConnectivityModel::threeDimensional;
    const double adjustedHeight =
        hasCameraHousing() ? NotchViewMetrics::clampedAdjustment(settings.get(SettingsKeys::notchAdjustedHeight)) : 0;
    const DeviceTile tile = deviceTile(device, uses, c.notchHeight(), adjustedHeight);
    const QString symbol = hasPicture(device) ? device->symbolName() : QString();
    const std::optional<double> level = readDeviceBattery();
    return {
        {"deviceModel", threeDimensional ? QStringLiteral("threeDimensional") : QStringLiteral("symbol")},
        {"videoName", threeDimensional ? modelVideoName(device) : QString()},
        {"tileSide", tile.side},
        {"tileOffsetY", tile.offsetY},
        {"tileWidth", tile.width},
        {"tileHeight", tile.height},
        {"tileLeadingPadding", tile.leadingPadding},
        {"deviceSymbol", !threeDimensional && hasSymbol(symbol) ? symbol : QString()},
        {"deviceSymbolSize", deviceSymbolSize(uses)},
        {"deviceSymbolPadding", deviceSymbolPadding(uses)},
        {"hasRing", level.has_value()},
        {"ringLevel", level.value_or(0)},
        {"ringColor", named(batteryRingColor(level.value_or(0), settings.get(SettingsKeys::lowConnectBatteryThreshold)))},
        {"ringSize", deviceRingSize(uses)},
        {"ringLineWidth", deviceRingLineWidth(uses)},
        {"ringPadding", deviceRingPadding(uses)},
    };
}

QVariantMap NotificationContentModel::timeToLeaveContent(bool uses)
{
    const TransportType transport = m_controller->settings().get(SettingsKeys::defaultTransportType);
    return {
        {"transport", int(transport)},
        {"transportSymbol", transportSymbol(transport)},
        {"transportSize", transportSymbolSize(uses)},
        {"travelText", travelTimeText(calendarSource().timeToTravel())},
        {"timeToLeaveLeadingPadding", timeToLeaveLeadingPadding(uses)},
        {"timeToLeaveTrailingPadding", timeToLeaveTrailingPadding(uses)},
    };
}

// The map holds, under each notification's case name, the last content made
// for it (content on its way out keeps drawing its own): battery (textKey,
// showsText, textPadding, level, threshold, showPercentage, isLowPowerMode,
// symbolReduction, glyphPadding), Focus (focus...), device (device..., tile...,
// ring..., videoName) or time to leave (transport..., travelText,
// timeToLeave...Padding).
void NotificationContentModel::recompute()
{
    if (!m_controller) return;
    const QString notification = QString::fromLatin1(NotchController::caseName(m_controller->notification()));
    const bool uses = usesNotchMetrics();
    QVariantMap section;
    if (batteryNotification(notification)) section = batteryContent(notification, uses);
    else if (notification == QLatin1String("isFocus")) section = focusContent(uses);
    else if (notification == QLatin1String("didConnectAirPods") || notification == QLatin1String("isLowAirPodsBattery"))
        section = deviceContent(uses);
    else if (notification == QLatin1String("timeToLeave")) section = timeToLeaveContent(uses);
    QVariantMap map = m_content.value();
    if (!section.isEmpty()) map.insert(notification, section);
    map.insert(QStringLiteral("notification"), notification);
    m_content.set(map);
}
