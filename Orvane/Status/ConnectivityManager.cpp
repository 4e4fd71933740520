#include "Orvane/Status/ConnectivityManager.h"

#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Status/FocusManager.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

ConnectivityManager::ConnectivityManager(SettingsStore& settings, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_settings(settings), m_scheduler(scheduler)
{
}

ConnectivityManager& ConnectivityManager::shared()
{
    static ConnectivityManager* instance = new ConnectivityManager(SettingsStore::shared(), Scheduler::main());
    return *instance;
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
