#pragma once

#include <QObject>

class DistributedNotificationCenter;
class SettingsStore;

// The media and brightness keys. The key interception itself arrives with the
// hardware controls; this records whether the notch wants it and speaks to the
// display utility of another maker.
class MediaKeyManager : public QObject {
    Q_OBJECT
public:
    MediaKeyManager(SettingsStore& settings, DistributedNotificationCenter& distributed, QObject* parent = nullptr);
    static MediaKeyManager& shared();

    // Idempotent: the notch decides once for all displays.
    void startMonitoring() { m_isMonitoringRequested = true; }
    void stopMonitoring() { m_isMonitoringRequested = false; }
    bool isMonitoringRequested() const { return m_isMonitoringRequested; }
    // Whether the interception may run: the volume or brightness keys are enabled.
    void refreshMonitoring();
    bool isMonitoringAllowed() const { return m_isMonitoringAllowed; }

    void stopBackgroundObservation();
    bool hasQueuedRevokedPermissionStop = false;
    bool isBackgroundObservationEnabled = false;
    bool isBetterDisplayNotificationObservationEnabled = false;
    bool isUsingBetterDisplayBrightness = false;

    // Posts the display utility's integration request (three switches, "on"/"off").
    void sendBetterDisplayIntegrationRequest(bool osdShowBasic, bool osdShowCustom, bool osdIntegrationNotification);

private:
    SettingsStore& m_settings;
    DistributedNotificationCenter& m_distributed;
    QList<QMetaObject::Connection> m_subscriptions;
    bool m_isMonitoringRequested = false;
    bool m_isMonitoringAllowed = false;
};
