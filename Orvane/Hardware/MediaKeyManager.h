#pragma once

#include "Orvane/Hardware/MediaKeyPath.h"
#include "Platform/MediaKeys/KeySource.h"
#include "Runtime/TaskHandle.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AccessibilityTrust;
class BrightnessManager;
class DisplayUtility;
class DistributedNotificationCenter;
class KeySource;
class Keyboards;
class NotchCoordinator;
class Scheduler;
class Screens;
class SettingsStore;
class SoundManager;
class SystemSettings;
class VolumeManager;
class WindowSpaces;

// The volume, mute and brightness keys: they reach the key path from the key
// source, which changes the volume or brightness itself and keeps the key from
// the desktop, so that the notch shows its HUD in place of the desktop's. Keys
// the desktop holds itself are only observed: the change the desktop makes is
// then shown as that key's HUD.
class MediaKeyManager : public QObject {
    Q_OBJECT
public:
    struct Services {
        KeySource& keys;
        Keyboards& keyboards;
        AccessibilityTrust& trust;
        SystemSettings& systemSettings;
        Scheduler& scheduler;
        VolumeManager& volume;
        BrightnessManager& brightness;
        SoundManager& sounds;
        Screens& screens;
        WindowSpaces& spaces;
    };
    MediaKeyManager(SettingsStore& settings, DistributedNotificationCenter& distributed, const Services& services,
                    QObject* parent = nullptr);
    // On the platform's services and the shared managers.
    MediaKeyManager(SettingsStore& settings, DistributedNotificationCenter& distributed, QObject* parent = nullptr);
    static MediaKeyManager& shared();

    // Installs and removes the key interception; idempotent.
    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return m_isMonitoring; }
    bool isMonitoringRequested() const { return m_isMonitoring; }
    // Reconciles the background observation with the trust and the two settings.
    void refreshMonitoring();
    bool isMonitoringAllowed() const { return isBackgroundObservationEnabled; }
    void requestAccessibilityPermission();
    void handleAccessibilityAuthorizationChange(bool force);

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
    // A report this soon after a brightness key's first press shows on the display the key aimed at.
    static constexpr double betterDisplayKeyPressWindow = 1.0;
    bool isBetterDisplayRunning = isBetterDisplayRunningAtStart();

    // The display-utility step of refreshMonitoring: with the brightness HUD on,
    // observe the utility and take over when it runs; otherwise drop the
    // subscriptions and hand the utility its own display back.
    void refreshBetterDisplayMonitoring();
    void observeBetterDisplayNotifications();
    void refreshBetterDisplayRunning();
    void updateBetterDisplayIntegration();
    // Posts the display utility's integration request (three switches, "on"/"off");
    // false when it could not be encoded, and then nothing was posted.
    bool sendBetterDisplayIntegrationRequest(bool osdShowBasic, bool osdShowCustom, bool osdIntegrationNotification);
    void handleBetterDisplayOsdNotification(const QString& object);
    // Turns a request into its text; none when it cannot be encoded.
    std::function<std::optional<QByteArray>(const QJsonObject&)> encodeBetterDisplayRequest;

    // One event from the key source; true when it was swallowed.
    bool handleKeyEvent(const KeyEvent& event);
    // Holds exactly the key combinations whose first key-down would be swallowed.
    // Call it when an input of that answer changes (the display-utility flag among them).
    void updateKeyGrabs();
    QList<KeyCombination> wantedGrabs() const;

    const MediaKeyPath& keyPath() const { return m_path; }
    void setCoordinator(NotchCoordinator* coordinator) { m_coordinator = coordinator; }

    // The last key events and what became of them.
    struct Record {
        QString key;
        QString phase;
        QString modifiers;
        bool swallowed;
    };
    const QList<Record>& records() const { return m_records; }

    // A change within this long after a key the desktop kept is that key's change.
    static constexpr double observedChangeWindow = 0.5;
    // While such a key is held, its window lasts at most this long after its press: a
    // release never seen (monitoring stopped mid-press, say) must not leave it open.
    static constexpr double observedHoldLimit = 5.0;

private:
    MediaKeyInputs inputs() const;
    void perform(const MediaKeyAction& action, double timestamp);
    void scheduleEdgeTask(bool hitEdge, int keyType);
    void observe(const KeyEvent& event, const MediaKeyDecision& decision);
    void onVolumeNotified();
    void onBrightnessNotified();
    bool isWithinObservedWindow() const;
    bool openSystemSettingsPane(int keyType);
    void record(const KeyEvent& event, bool swallowed);
    NotchCoordinator& coordinator() const;

    SettingsStore& m_settings;
    DistributedNotificationCenter& m_distributed;
    Services m_services;
    MediaKeyPath m_path;
    NotchCoordinator* m_coordinator = nullptr;
    bool m_isMonitoring = false;
    bool m_cachedAccessibilityAuthorization = true;
    TaskHandle m_trustTask;
    QList<QMetaObject::Connection> m_subscriptions;
    QList<Record> m_records;
    // A key the desktop kept: its key type, target and when it was last seen.
    struct ObservedKey {
        int keyType = -1;
        DisplayTargetPreference target;
        double lastSeen = 0;
        bool isDown = false;
    };
    std::optional<ObservedKey> m_observed;
    DisplayUtility& m_displayUtility = defaultDisplayUtility();
    static DisplayUtility& defaultDisplayUtility();
    static bool isBetterDisplayRunningAtStart();
    // Sets the take-over flag; the key grabs follow it.
    void setUsingBetterDisplayBrightness(bool taken);
};

// Registers PressKey, SendKeyEvent, SetKeyboards, SetAccessibilityTrust and the
// State keys "mediaKeys", "sounds" and "systemSettingsOpened".
void installMediaKeySimulator();
