#pragma once

#include "Platform/AudioOutput/AudioOutput.h"
#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QVariant>

#include <optional>

class Scheduler;
class Screens;
class SettingsStore;
struct ScreenInfo;

// Audio-output and Bluetooth connectivity. The devices arrive with the ambient
// status sources; this decides what must be watched and polled.
class ConnectivityManager : public QObject {
    Q_OBJECT
public:
    ConnectivityManager(SettingsStore& settings, Scheduler& scheduler, QObject* parent = nullptr);
    // Follows the output service's default device.
    ConnectivityManager(SettingsStore& settings, Scheduler& scheduler, AudioOutput& output, Screens& screens,
                        QObject* parent = nullptr);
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

    // The current default output device, or none.
    std::optional<AudioOutputDevice> audioDevice() const { return m_audioDevice.value(); }
    // The screen whose speakers are the device: the built-in screen for built-in
    // speakers, else the screen named like the device.
    std::optional<ScreenInfo> screenForOutputDevice(const AudioOutputDevice& device) const;

    // Whether a connected device reports a battery (none known yet).
    bool hasDeviceWithBattery = false;
    bool isBluetoothAuthorized = false;
    std::optional<TaskHandle> timer;

signals:
    void audioDeviceChanged();

private:
    void pollBatteries();
    void followOutput();

    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    AudioOutput* m_output = nullptr;
    Screens* m_screens = nullptr;
    bool m_isMonitoring = false;
    Observable<std::optional<AudioOutputDevice>> m_audioDevice{this, &ConnectivityManager::audioDeviceChanged};
};
