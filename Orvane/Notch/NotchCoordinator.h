#pragma once

#include "Orvane/Notch/NotchController.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// The one object that knows which displays carry a notch: it turns the display
// settings and the connected screens into an ordered list of target displays,
// keeps one controller per target display, and routes the other subsystems'
// requests to the right controllers.
class NotchCoordinator final : public QObject {
    Q_OBJECT
public:
    using Notification = NotchController::Notification;
    using LiveActivity = NotchController::LiveActivity;
    using QuickPeek = NotchController::QuickPeek;

    NotchCoordinator(Scheduler& scheduler, Screens& screens, SettingsStore& settings, NotchNeighbours& neighbours,
                     QObject* parent = nullptr);
    ~NotchCoordinator() override;
    static NotchCoordinator& shared();
    // The shared coordinator once something made it, else null.
    static NotchCoordinator* sharedIfMade();

    // Settings, read at every use.
    bool hideFromScreenCapture() const;
    DisplayType showOnDisplay() const;
    std::optional<QString> showOnDisplayUUID() const;

    // The registry: every controller the coordinator owns, by display UUID.
    QMap<QString, NotchController*> controllersByDisplayUUID() const;

    // targets and lookups
    QStringList targetDisplayUUIDs() const;
    std::optional<QString> resolvedDisplayUUID(const std::optional<QString>& displayUUID) const;
    NotchController* controller(const std::optional<QString>& displayUUID, bool create);
    QList<NotchController*> controllers(bool create);
    // Never null: without a target display, a detached controller that has no panels.
    NotchController* primaryController();

    // refresh
    void reloadDisplays(bool rebuildingWindows);
    void refreshControllers();
    // Makes the controllers the next refresh would make, with their panels built
    // unshown a few milliseconds a turn, so that the refresh only shows them.
    void prepareControllers();
    void updateVisibility();
    void disableAll(bool immediately);
    void setHiddenFromScreenCapture(bool hidden);
    void resampleBackdropLuminance();
    QSet<QString> newTargetDisplayUUIDs() const;
    void pruneControllers();
    void carryOverLiveActivity(LiveActivity activity, const QSet<QString>& newTargets);

    // Starts the media-key interception while any enabled, unhidden target
    // controller wants it, and stops it otherwise. Decided once for all displays.
    void refreshMediaKeyMonitoring();

    // requests
    void showNotification(bool isShowing, Notification notification, bool force,
                          const std::optional<QString>& displayUUID, std::function<void()> completion,
                          double animationDuration, double duration);
    void closeNotificationOnOtherDisplays(Notification notification, const QString& displayUUID,
                                          double animationDuration);
    void setLiveActivity(bool isShowing, LiveActivity activity, bool force, std::optional<bool> animated,
                         const std::optional<QString>& displayUUID, std::function<void()> completion,
                         double duration);
    void showQuickPeek(bool isShowing, QuickPeek quickPeek, bool bouncy, const std::optional<QString>& displayUUID,
                       double animationDuration, double bounceOffset, double duration);
    NotchController* controllerForNotification(bool isShowing, Notification notification,
                                               const std::optional<QString>& displayUUID);
    NotchController* controllerForLiveActivity(bool isShowing, LiveActivity activity,
                                               const std::optional<QString>& displayUUID);
    NotchController* controllerForQuickPeek(bool isShowing, QuickPeek quickPeek,
                                            const std::optional<QString>& displayUUID);
    void syncLiveActivities();
    bool restoreLiveActivity();
    bool hasRestorableLiveActivity() const;
    bool isNowPlayingDismissed() const;
    void releaseMediaKeyEdge();
    NotchController* notchedController(const std::optional<QString>& displayUUID, bool create);

    // What the notch shows, for callers that do not care about displays.
    LiveActivity liveActivity() const;
    Notification notification() const;
    Notification notificationIntent() const;

    // Whether this platform can keep the notch out of screen capture. X11 cannot:
    // the setting is then shown as unavailable and changes nothing.
    static bool isScreenCaptureExclusionSupported();

    Scheduler& scheduler() const { return m_scheduler; }
    Screens& screens() const { return m_screens; }

signals:
    // A controller entered or left the registry.
    void controllersChanged();

private:
    NotchController* makeController(const QString& displayUUID, bool detached);
    NotchController* storedController(const QString& displayUUID) const;
    // The existing controller of the primary display, or null; creates nothing.
    NotchController* existingPrimaryController() const;
    QList<NotchController*> existingTargetControllers() const;
    QList<NotchController*> registryControllers() const;
    NotchEnvironment environment() const;

    Scheduler& m_scheduler;
    Screens& m_screens;
    SettingsStore& m_settings;
    NotchNeighbours& m_neighbours;
    std::map<QString, std::unique_ptr<NotchController>> m_controllers;
    // Detached controllers handed out by primaryController, one per display UUID.
    std::map<QString, std::unique_ptr<NotchController>> m_detached;
    // Made by prepareControllers, outside the registry until a refresh takes them.
    std::map<QString, std::unique_ptr<NotchController>> m_prepared;
};
