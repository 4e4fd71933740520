#pragma once

#include "Orvane/Hardware/MediaKeyPath.h"
#include "Platform/MediaKeys/KeySource.h"
#include "Runtime/TaskHandle.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class AccessibilityTrust;
class BrightnessManager;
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

    // Posts the display utility's integration request (three switches, "on"/"off").
    void sendBetterDisplayIntegrationRequest(bool osdShowBasic, bool osdShowCustom, bool osdIntegrationNotification);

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

    static constexpr double observedChangeWindow = 0.5;

private:
    MediaKeyInputs inputs() const;
    void perform(const MediaKeyAction& action, double timestamp);
    void scheduleEdgeTask(bool hitEdge, int keyType);
    void observe(const KeyEvent& event, const MediaKeyDecision& decision);
    void onVolumeNotified();
    void onBrightnessNotified();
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
};

// Registers PressKey, SendKeyEvent, SetKeyboards, SetAccessibilityTrust and the
// State keys "mediaKeys", "sounds" and "systemSettingsOpened".
void installMediaKeySimulator();
