#pragma once

#include "Orvane/Hardware/BrightnessManager.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <mutex>
#include <optional>

class DisplayUtility;
class DistributedNotificationCenter;
class Scheduler;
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

    // The display utility of another maker. While it has taken over
    // (isUsingBetterDisplayBrightness) the brightness keys pass to it and its
    // on-screen-display reports become the notch's HUDs.
    static constexpr const char* betterDisplayBundleIdentifier = "pro.betterdisplay.BetterDisplay";
    static constexpr const char* betterDisplayLaunchedNotificationName = "pro.betterdisplay.BetterDisplay.launched";
    static constexpr const char* betterDisplayTerminatedNotificationName = "pro.betterdisplay.BetterDisplay.terminated";
    static constexpr const char* betterDisplayOsdNotificationName = "com.betterdisplay.BetterDisplay.osd";
    static constexpr const char* betterDisplayRequestNotificationName = "com.betterdisplay.BetterDisplay.request";
    bool isBetterDisplayRunning = isBetterDisplayRunningAtStart();

    // The display-utility steps of refreshMonitoring, for the trust and the settings as they stand.
    void refreshBetterDisplayMonitoring();
    void observeBetterDisplayNotifications();
    void refreshBetterDisplayRunning();
    void updateBetterDisplayIntegration();
    // Posts the display utility's integration request (three switches, "on"/"off");
    // false when it could not be encoded, and then nothing was posted.
    bool sendBetterDisplayIntegrationRequest(bool osdShowBasic, bool osdShowCustom, bool osdIntegrationNotification);
    void handleBetterDisplayOsdNotification(const QString& object);

    // The last first press of a brightness key: the scheduler's monotonic time
    // and the display it aimed at. Recorded by the key handling.
    struct BrightnessKeyPressState {
        double timestamp = 0;
        BrightnessManager::DisplayTargetPreference targetPreference;
    };
    std::optional<BrightnessKeyPressState> lastBrightnessKeyPressState;   // under brightnessKeyStateLock
    std::mutex brightnessKeyStateLock;

    // Where the reports go: the shared brightness and volume managers, unless a test records them.
    struct BetterDisplayReports {
        std::function<void(std::optional<quint32> displayID, std::optional<QString> displayUUID,
                           std::optional<BrightnessManager::DisplayTargetPreference> target, bool recentKeyPress,
                           float level)>
            brightness;
        // A volume report; `level` none when the report carried no usable values.
        std::function<void(std::optional<float> level, bool muted)> volume;
    };
    static BetterDisplayReports sharedBetterDisplayReports();
    BetterDisplayReports betterDisplayReports = sharedBetterDisplayReports();
    // Turns a request into its text; none when it cannot be encoded.
    std::function<std::optional<QByteArray>(const QJsonObject&)> encodeBetterDisplayRequest;

private:
    SettingsStore& m_settings;
    DistributedNotificationCenter& m_distributed;
    QList<QMetaObject::Connection> m_subscriptions;
    DisplayUtility& m_displayUtility = defaultDisplayUtility();
    Scheduler& m_betterDisplayScheduler = defaultBetterDisplayScheduler();
    static DisplayUtility& defaultDisplayUtility();
    static bool isBetterDisplayRunningAtStart();
    static Scheduler& defaultBetterDisplayScheduler();
    bool m_isMonitoringRequested = false;
    bool m_isMonitoringAllowed = false;
};
