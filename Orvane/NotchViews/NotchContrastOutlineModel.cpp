#include "Orvane/NotchViews/NotchContrastOutlineModel.h"

#include "Orvane/NotchViews/NotchCalendarSource.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Orvane/Status/FocusManager.h"
#include "Platform/Platform.h"
#include "Platform/SystemVersion/SystemVersion.h"

NotchContrastOutlineModel::NotchContrastOutlineModel(QObject* parent)
    : QObject(parent)
    , m_state(new NotchContrastOutlineLuminanceState(this))
{
    connect(m_state, &NotchContrastOutlineLuminanceState::luminanceChanged, this,
            &NotchContrastOutlineModel::recompute);
    connect(&Platform::current().get<SystemVersion>(), &SystemVersion::versionChanged, this,
            &NotchContrastOutlineModel::recompute);
}

void NotchContrastOutlineModel::setServices(std::function<NotchContrastOutlineMetrics::TintServices()> read)
{
    m_readServices = std::move(read);
    recompute();
}

void NotchContrastOutlineModel::setController(NotchController* controller)
{
    if (m_controller == controller) return;
    for (const auto& connection : std::as_const(m_connections)) disconnect(connection);
    m_connections.clear();
    m_controller = controller;
    if (controller) {
        for (auto signal : {&NotchController::hasNotificationChanged, &NotchController::notificationChanged})
            m_connections << connect(controller, signal, this, &NotchContrastOutlineModel::recompute);
        m_connections << controller->settings().subscribe(SettingsKeys::contrastOutline, this,
                                                          [this](bool, bool) { recompute(); });
        m_connections << controller->settings().subscribe(SettingsKeys::useCalendarColor, this,
                                                          [this](bool, bool) { recompute(); });
        m_connections << controller->settings().subscribe(SettingsKeys::lowConnectBatteryThreshold, this,
                                                          [this](double, double) { recompute(); });
    }
    emit controllerChanged();
    recompute();
}

void NotchContrastOutlineModel::setIsVisible(bool visible)
{
    if (m_isVisible == visible) return;
    m_isVisible = visible;
    emit isVisibleChanged();
    recompute();
}

void NotchContrastOutlineModel::appear()
{
    if (m_controller) m_state->attach(m_controller->backdropLuminanceAggregator());
}

void NotchContrastOutlineModel::disappear() { m_state->detach(); }

// The shared services are followed from the first notification that asks for
// them, so a notch that never shows one never makes them.
NotchContrastOutlineMetrics::TintServices NotchContrastOutlineModel::readServices()
{
    if (m_readServices) return m_readServices();
    NotchContrastOutlineMetrics::TintServices s;
    auto& connectivity = ConnectivityManager::shared();
    auto& focus = FocusManager::shared();
    auto& calendar = NotchCalendarSource::shared();
    if (!m_joinedServices) {
        m_joinedServices = true;
        connect(&connectivity, &ConnectivityManager::batteryLevelChanged, this, &NotchContrastOutlineModel::recompute);
        connect(&focus, &FocusManager::isFocusChanged, this, &NotchContrastOutlineModel::recompute);
        connect(&focus, &FocusManager::focusModeChanged, this, &NotchContrastOutlineModel::recompute);
        connect(&calendar, &NotchCalendarSource::changed, this, &NotchContrastOutlineModel::recompute);
    }
    s.deviceBatteryLevel = connectivity.batteryLevel();
    s.isFocus = focus.isFocus();
    if (const auto& mode = focus.focusMode()) s.focusTint = mode->tintColor;
    if (const auto event = calendar.nextEventActivity()) s.nextEventCalendarColor = CalendarRecords::resolvedColor(event->calendar.color);
    if (m_controller) {
        s.lowConnectBatteryThreshold = m_controller->settings().get(SettingsKeys::lowConnectBatteryThreshold);
        s.useCalendarColor = m_controller->settings().get(SettingsKeys::useCalendarColor);
    }
    return s;
}

void NotchContrastOutlineModel::recompute()
{
    const NotchController* c = m_controller;
    const bool enabled = c && c->settings().get(SettingsKeys::contrastOutline);
    const double target = NotchContrastOutlineMetrics::targetOpacity(
        m_state->luminance(), Platform::current().get<SystemVersion>().isAtLeast(26), enabled, m_isVisible);
    if (target != m_target) {
        m_target = target;
        emit targetOpacityChanged();
    }

    // The tint matters only while the outline shows, and keeps its colour while the
    // outline fades out; the services are not made for an outline that never shows.
    if (target <= 0) return;
    std::optional<QColor> tint;
    if (c && c->hasNotification()) tint = NotchContrastOutlineMetrics::contrastOutlineTint(*c, readServices());
    const QColor color = tint.value_or(NotchContrastOutlineMetrics::defaultColor());
    const double strength = tint ? NotchContrastOutlineMetrics::tintStrength : 1.0;
    if (color != m_color || strength != m_strength) {
        m_color = color;
        m_strength = strength;
        emit tintChanged();
    }
}
