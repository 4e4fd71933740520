#pragma once

#include "Orvane/Notch/NotchController.h"

#include <QObject>
#include <QString>

#include <functional>

// Everything the application state reaches in the other subsystems when a
// setting changes or the launch sequence runs, as one seam: the running
// application forwards to the shared services, tests record the calls.
class ShellServices : public QObject {
    Q_OBJECT
public:
    using LiveActivity = NotchController::LiveActivity;

    static ShellServices& live();

    // Notch coordinator.
    virtual void refreshControllers() = 0;
    virtual void reloadDisplays(bool rebuild) = 0;
    virtual void updateVisibility() = 0;
    virtual void disableAllNotches(bool immediately) = 0;
    virtual void setHiddenFromScreenCapture(bool hidden) = 0;
    virtual void resampleBackdropLuminance() = 0;
    virtual bool hasRestorableLiveActivity() = 0;
    virtual void restoreLiveActivity() = 0;
    virtual bool isAnyQuickPeeking() = 0;
    virtual void endQuickPeeks() = 0;                        // spring 0.4 s, bounce -0.3
    virtual void refreshIdleActivity() = 0;                  // idleActivityDidChange on every target controller
    virtual bool hasAnyLiveActivity() = 0;                   // some controller held shows one
    virtual LiveActivity liveActivity() = 0;                 // the coordinator's
    virtual void hideLiveActivity() = 0;                     // the hiding form, 0.35 s
    virtual void showNowPlayingActivity(bool force) = 0;     // the hand-over's choice of controllers

    // Screen, Mission Control and games.
    virtual void applyMissionControlSetting() = 0;
    virtual void updateScreenObserver() = 0;
    virtual void refreshNotches() = 0;
    virtual void updateGameMonitoring() = 0;
    virtual void refreshGameNotchVisibility() = 0;

    // Hardware.
    virtual void refreshMediaKeyMonitoring() = 0;
    virtual void refreshBrightness() = 0;

    // Now playing.
    virtual bool shouldObserveNowPlaying() = 0;
    virtual bool isNowPlayingObservationEnabled() = 0;
    virtual void setNowPlayingObservationEnabled(bool enabled) = 0;
    virtual void startHelperNowPlayingObservation() = 0;
    virtual void refreshNowPlaying() = 0;
    virtual void stopNowPlayingObservation() = 0;
    virtual bool shouldShowNowPlaying() = 0;
    virtual void fetchNowPlayingInfo() = 0;
    virtual bool isPlaying() = 0;
    virtual void scheduleHideIdle(double minutes) = 0;

    // Connectivity and Focus.
    virtual bool shouldMonitorBattery() = 0;
    virtual void startBatteryTimer() = 0;
    virtual void cancelBatteryTimer() = 0;
    virtual void updateConnectivityMonitoring() = 0;
    virtual void updateBatteryMonitoring(bool restart) = 0;
    virtual void updateFocusMonitoring() = 0;

    // Lock screen.
    virtual bool isLocked() = 0;
    virtual void startKeepAwake(const QString& reason) = 0;
    virtual void stopKeepAwake() = 0;

    // Calendar.
    virtual void scheduleFetchEvents(double delay) = 0;
    virtual void updateNextEventActivity() = 0;
    virtual void rebuildSections() = 0;
    virtual void scheduleHourlyChime() = 0;
    virtual void cancelHourlyChime() = 0;
    virtual void resetTimeToLeave() = 0;
    virtual void updateTimeToLeaveForNextEvent() = 0;

    // Updates.
    virtual void scheduleUpdateChecks() = 0;
    virtual void resetUpdateState() = 0;
    // Checks asynchronously; `done` runs on the main thread once the verdict is in.
    virtual void checkForUpdates(std::function<void()> done) = 0;
    virtual bool isUpdateAvailable() = 0;
    virtual void showUpdateWindowIfAvailable() = 0;
    virtual bool isUpdateWindowOpen() = 0;
    virtual void closeUpdateWindow() = 0;
    virtual void setNetworkSatisfied(bool satisfied) = 0;
    virtual bool isNetworkSatisfied() = 0;

    // Wallpaper and windows.
    virtual void startWallpaperMonitor() = 0;
    virtual void showOnboarding() = 0;
    virtual void openSettings() = 0;

signals:
    // "WallpaperManager.didChangeNotification".
    void wallpaperDidChange();
};
