#include "Orvane/Status/ConnectivityManager.h"

#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Status/FocusManager.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Screens/Screens.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

ConnectivityManager::ConnectivityManager(SettingsStore& settings, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_settings(settings), m_scheduler(scheduler)
{
}

ConnectivityManager::ConnectivityManager(SettingsStore& settings, Scheduler& scheduler, AudioOutput& output,
                                         Screens& screens, QObject* parent)
    : QObject(parent), m_settings(settings), m_scheduler(scheduler), m_output(&output), m_screens(&screens)
{
    m_audioDevice.set(output.defaultDevice());
    connect(&output, &AudioOutput::defaultDeviceChanged, this, &ConnectivityManager::followOutput);
    connect(&output, &AudioOutput::deviceVolumeChanged, this, &ConnectivityManager::followOutput);
    connect(&output, &AudioOutput::deviceMuteChanged, this, &ConnectivityManager::followOutput);
}

ConnectivityManager& ConnectivityManager::shared()
{
    auto& platform = Platform::current();
    static ConnectivityManager* instance = new ConnectivityManager(
        SettingsStore::shared(), Scheduler::main(), platform.get<AudioOutput>(), platform.get<Screens>());
    return *instance;
}

void ConnectivityManager::followOutput()
{
    if (m_output) m_audioDevice.set(m_output->defaultDevice());
}

std::optional<ScreenInfo> ConnectivityManager::screenForOutputDevice(const AudioOutputDevice& device) const
{
    if (!m_screens) return std::nullopt;
    const auto screens = m_screens->screens();
    if (device.transport == QLatin1String("builtIn")) {
        for (const auto& s : screens)
            if (s.builtIn) return s;
        return std::nullopt;
    }
    for (const auto& s : screens)
        if (!device.name.isEmpty() && s.name.compare(device.name, Qt::CaseInsensitive) == 0) return s;
    return std::nullopt;
}

bool ConnectivityManager::shouldMonitorBattery() const
{
    using namespace SettingsKeys;
    const bool allowed = m_settings.get(enableConnectivity)
        || (m_settings.get(enableLockScreen) && m_settings.get(allowConnectivityWidgetWhenLocked));
    return m_settings.get(warnOnLowConnectBattery) && hasDeviceWithBattery && allowed && isBluetoothAuthorized;
}

double ConnectivityManager::batteryPollInterval() const
{
    return m_settings.get(SettingsKeys::lowConnectBatteryThreshold) == 10 ? 1.0 : 2.0;
}

bool ConnectivityManager::shouldShowConnectivityActivity() const
{
    using namespace SettingsKeys;
    return m_settings.get(enableConnectivity)
        && (!FocusManager::shared().isFocusActive() || m_settings.get(allowConnectivityWhenFocused))
        && (!LockManager::shared().isLocked() || m_settings.get(allowConnectivityWhenLocked));
}

void ConnectivityManager::startBatteryTimer()
{
    if (timer) timer->cancel();
    timer = m_scheduler.every(batteryPollInterval(), [self = QPointer(this)] {
        if (self) self->pollBatteries();
    });
}

void ConnectivityManager::pollBatteries()
{
    // Device batteries are read by the connectivity source once it exists.
}

void ConnectivityManager::updateBatteryMonitoring(bool restart)
{
    if (restart && timer) {
        timer->cancel();
        timer.reset();
    }
    if (shouldMonitorBattery()) {
        if (!timer) startBatteryTimer();
    } else if (timer) {
        timer->cancel();
        timer.reset();
    }
}

void ConnectivityManager::updateMonitoring()
{
    using namespace SettingsKeys;
    m_isMonitoring = m_settings.get(enableConnectivity)
        || (m_settings.get(enableLockScreen)
            && (m_settings.get(allowConnectivityWhenLocked) || m_settings.get(allowConnectivityWidgetWhenLocked)));
}
