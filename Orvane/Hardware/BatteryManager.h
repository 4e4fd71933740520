#pragma once

#include "Orvane/Hardware/BatteryHelper.h"
#include "Orvane/Notch/NotchController.h"
#include "Runtime/Observable.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class NotchCoordinator;
class PowerSources;
class Scheduler;
class SettingsStore;

// The model of the internal battery and the power source: the charge, whether
// the machine runs on its battery, Low Power Mode and the time to full or to
// empty, and the three battery notifications of the notch (charging, low
// battery, Low Power Mode).
class BatteryManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(double batteryLevel READ batteryLevel NOTIFY batteryLevelChanged)
    Q_PROPERTY(bool wasOnBattery READ wasOnBattery NOTIFY wasOnBatteryChanged)
    Q_PROPERTY(bool isLowPowerModeEnabled READ isLowPowerModeEnabled NOTIFY isLowPowerModeEnabledChanged)
    Q_PROPERTY(bool hasPassedThreshold READ hasPassedThreshold NOTIFY hasPassedThresholdChanged)
    // Minutes, or undefined when unknown.
    Q_PROPERTY(QVariant remainingTime READ remainingTimeValue NOTIFY remainingTimeChanged)
public:
    using Notification = NotchController::Notification;

    // The alert sounds the warning plays; the application's are the sound manager's.
    struct AlertSounds {
        std::function<void(const QString& name, const QString& type)> load;
        std::function<void(const QString& name)> play;
        static AlertSounds soundManager();
    };

    // `coordinator` is asked at each presentation (the notch may come later than the model).
    BatteryManager(SettingsStore& settings, PowerSources& powerSources, Scheduler& scheduler,
                   std::function<NotchCoordinator*()> coordinator, AlertSounds sounds = AlertSounds::soundManager(),
                   QObject* parent = nullptr);
    ~BatteryManager() override;
    static BatteryManager& shared();

    double batteryLevel() const { return m_batteryLevel.value(); }
    bool wasOnBattery() const { return m_wasOnBattery.value(); }
    bool isLowPowerModeEnabled() const { return m_isLowPowerModeEnabled.value(); }
    bool hasPassedThreshold() const { return m_hasPassedThreshold.value(); }
    std::optional<int> remainingTime() const { return m_remainingTime.value(); }
    QVariant remainingTimeValue() const;
    // The reader; null when the machine has no battery.
    const BatteryHelper* batteryHelper() const { return m_batteryHelper.get(); }

    // Enabled, and allowed while a Focus is on or the screen is locked.
    bool isAllowed() const;

    void refreshBatteryState(bool notify);
    void refreshRemainingTime();
    void handlePowerSourceChange();
    // `object` is the power-state service that posted the change; null reads as off.
    void handleLowPowerModeChange(PowerSources* object);
    void presentNotification(Notification kind);
    void warnLowBattery();

signals:
    void batteryLevelChanged();
    void wasOnBatteryChanged();
    void isLowPowerModeEnabledChanged();
    void hasPassedThresholdChanged();
    void remainingTimeChanged();

private:
    void observePowerSources();
    bool isPluggedIn() const;

    SettingsStore& m_settings;
    PowerSources& m_powerSources;
    Scheduler& m_scheduler;
    std::function<NotchCoordinator*()> m_coordinator;
    AlertSounds m_sounds;
    std::unique_ptr<BatteryHelper> m_batteryHelper;
    QList<QMetaObject::Connection> m_cancellables;
    bool m_isChargeUnreadable = false;   // logged once per stretch
    Observable<double> m_batteryLevel{this, &BatteryManager::batteryLevelChanged, 1.0};
    Observable<bool> m_wasOnBattery{this, &BatteryManager::wasOnBatteryChanged, false};
    Observable<bool> m_isLowPowerModeEnabled{this, &BatteryManager::isLowPowerModeEnabledChanged, false};
    Observable<bool> m_hasPassedThreshold{this, &BatteryManager::hasPassedThresholdChanged, false};
    Observable<std::optional<int>> m_remainingTime{this, &BatteryManager::remainingTimeChanged, std::nullopt};
};
