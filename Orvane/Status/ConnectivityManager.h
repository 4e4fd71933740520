#pragma once

#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QVariant>

#include <optional>

class Scheduler;
class SettingsStore;

// Audio-output and Bluetooth connectivity. The devices arrive with the ambient
// status sources; this decides what must be watched and polled.
class ConnectivityManager : public QObject {
    Q_OBJECT
public:
    ConnectivityManager(SettingsStore& settings, Scheduler& scheduler, QObject* parent = nullptr);
    static ConnectivityManager& shared();

    bool shouldMonitorBattery() const;
    void startBatteryTimer();
    void updateBatteryMonitoring(bool restart);
    void updateMonitoring();
    bool isMonitoring() const { return m_isMonitoring; }
    double batteryPollInterval() const;
    bool shouldShowConnectivityActivity() const;
    // The audio device the connectivity notifications describe; none is known yet.
    QVariant virtualDevice() const { return {}; }
    // Whether the default output device changed a moment ago (no device changes are seen yet).
    bool hasRecentlyChangedOutputDevice() const { return false; }

    // Whether a connected device reports a battery (none known yet).
    bool hasDeviceWithBattery = false;
    bool isBluetoothAuthorized = false;
    std::optional<TaskHandle> timer;

private:
    void pollBatteries();

    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    bool m_isMonitoring = false;
};
