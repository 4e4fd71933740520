/*
 * Declares one QObject that works through references to its collaborators and keeps little state
 * itself: connection handles, launch and reachability flags, and a menu made on first use. The
 * menu path runs from statusItem() to statusMenu(), whose contents refreshStatusMenu() replaces
 * with what buildStatusMenu() returns. The private add functions each contribute a part of that
 * menu, and its entries call back into the public item actions.
 */
#pragma once

#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Settings/SettingsEnums.h"
#include "Platform/Network/NetworkPathMonitor.h"
#include "Runtime/TaskHandle.h"

#include <QImage>
#include <QJsonArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class CallbackMenu;
class LoginItem;
class MediaManager;
class QAction;
class QMenu;
class Scheduler;
class Screens;
class SettingsStore;
class ShellServices;
class StatusTray;
class SystemVersion;
class UpdateManager;
class XPCManager;
class BuiltInDisplay;

// The one application state: the launch sequence, the network path that gates
// update checks, the tray item with its menu, and the settings observers.
class AppState : public QObject {
    Q_OBJECT
public:
    // Holds references, so each object must outlive AppState, and the struct can be copied but not
    // reassigned.
    struct Collaborators {
        SettingsStore& settings;
        Scheduler& scheduler;
        const SystemVersion& systemVersion;
        StatusTray& tray;
        NetworkPathMonitor& network;
        LoginItem& loginItem;
        const BuiltInDisplay& builtInDisplay;
        Screens& screens;
        ShellServices& services;
        MediaManager& media;
        CalendarManager& calendar;
        UpdateManager& updates;
        XPCManager& xpc;
    };

    explicit AppState(Collaborators collaborators, QObject* parent = nullptr);
    ~AppState() override;
    static AppState& shared();

    bool hasLaunched() const { return m_hasLaunched; }
    // Called by the launch task; runs once.
    void launch();
    void validateDisplaySelection();
    void migrateNowPlayingStyle();
    void observeSettings();
    void applyLaunchAtLogin(bool enabled);
    void updateStatusItemVisibility();

    void startReachabilityMonitor();
    void handlePathUpdate(NetworkPathMonitor::Status status);
    void confirmNetworkSatisfied();
    // Empty until a first status has been stored, which keeps "not known yet" apart from any real
    // status.
    std::optional<NetworkPathMonitor::Status> lastReachabilityStatus() const { return m_lastReachabilityStatus; }
    bool isReachabilityMonitorRunning() const { return m_reachabilityMonitorStarted; }
    int subscriptionCount() const { return int(m_cancellables.size()); }

    // The tray item and its menu, made on first use.
    StatusTray& statusItem();
    CallbackMenu& statusMenu();
    bool isStatusItemVisible() const;
    // Returns a detached menu that the caller owns. It reads the state at the moment of the call,
    // so an older result goes stale.
    std::unique_ptr<QMenu> buildStatusMenu();
    // Replaces the entries but keeps the QMenu object itself, so whoever holds a pointer to the
    // menu need not be told.
    void refreshStatusMenu(QMenu& menu);
    // The menu as the simulator's State shows it.
    QJsonArray statusMenuJson();
    static QJsonArray menuJson(const QMenu& menu);

    // Item actions.
    void setPlaybackSpeed(double speed, QAction* parent);
    void selectSource(MusicApp app);
    void copyToPasteboard(const QString& text);
    void openInPreferredCalendar(const CalendarManager::EventModel& event);

    static QList<double> playbackSpeeds(const SystemVersion& version);
    static QString speedLabel(double speed);
    static QImage speedBadgeImage(const QString& text, double fontSize);

private:
    template <class Key, class Handler>
    void subscribe(const Key& key, Handler handler);
    void post(std::function<void()> task);

    void checkNowPlayingObservation();
    void reevaluateBattery();
    void withdrawActivity(NotchController::LiveActivity activity);
    void handOverNowPlaying(bool force);
    void endQuickPeekIfAny();

    void addUpdateEntry(QMenu& menu);
    void addCalendarControls(QMenu& menu);
    void addMediaControls(QMenu& menu);
    void addSourceMenu(QMenu& menu);
    void addDisplayMenu(QMenu& menu);
    // `parent` is the entry that opens `menu`, passed along so that a choice can repaint its
    // badge.
    void addSpeedItem(double speed, QMenu& menu, QAction* parent);
    void addSourceItem(MusicApp app, QMenu& menu);
    void decorate(QAction* action, const QIcon& icon);

    Collaborators m_c;
    QList<QMetaObject::Connection> m_cancellables;
    std::optional<NetworkPathMonitor::Status> m_lastReachabilityStatus;
    bool m_reachabilityMonitorStarted = false;
    bool m_hasLaunched = false;
    // Null until statusMenu() first runs; the same object is handed out from then on.
    CallbackMenu* m_statusMenu = nullptr;
    // Tells whether the tray has been given its icon and menu. While false, isStatusItemVisible()
    // answers false without asking the tray.
    bool m_statusItemMade = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
