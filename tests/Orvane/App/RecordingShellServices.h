#pragma once

#include "Orvane/App/ShellServices.h"

#include <QStringList>

#include <functional>
#include <utility>

// Records every call the application state makes into the other subsystems.
class RecordingShellServices final : public ShellServices {
public:
    QStringList calls;
    bool anyLiveActivity = false;
    LiveActivity activity = LiveActivity::none;
    bool restorable = false, quickPeeking = false, observeNowPlaying = false, observationEnabled = false;
    bool showNowPlaying = false, playing = false, monitorBattery = false, locked = false;
    bool updateAvailable = false, updateWindowOpen = false, networkSatisfied = false;

    void take() { calls.clear(); }
    void rec(const QString& call) { calls.append(call); }

    void refreshControllers() override { rec("refreshControllers"); }
    void reloadDisplays(bool rebuild) override { rec(QStringLiteral("reloadDisplays(%1)").arg(rebuild ? "true" : "false")); }
    void updateVisibility() override { rec("updateVisibility"); }
    void disableAllNotches(bool) override { rec("disableAllNotches"); }
    void setHiddenFromScreenCapture(bool hidden) override
    {
        rec(QStringLiteral("setHiddenFromScreenCapture(%1)").arg(hidden ? "true" : "false"));
    }
    void resampleBackdropLuminance() override { rec("resampleBackdropLuminance"); }
    bool hasRestorableLiveActivity() override { return restorable; }
    void restoreLiveActivity() override { rec("restoreLiveActivity"); }
    bool isAnyQuickPeeking() override { return quickPeeking; }
    void endQuickPeeks() override { rec("endQuickPeeks"); }
    void refreshIdleActivity() override { rec("refreshIdleActivity"); }
    bool hasAnyLiveActivity() override { return anyLiveActivity; }
    LiveActivity liveActivity() override { return activity; }
    void hideLiveActivity() override { rec("hideLiveActivity"); }
    void showNowPlayingActivity(bool force) override
    {
        rec(QStringLiteral("showNowPlayingActivity(%1)").arg(force ? "true" : "false"));
    }
    void applyMissionControlSetting() override { rec("applyMissionControlSetting"); }
    void updateScreenObserver() override { rec("updateScreenObserver"); }
    void refreshNotches() override { rec("refreshNotches"); }
    void updateGameMonitoring() override { rec("updateGameMonitoring"); }
    void refreshGameNotchVisibility() override { rec("refreshGameNotchVisibility"); }
    void refreshMediaKeyMonitoring() override { rec("refreshMediaKeyMonitoring"); }
    void refreshBrightness() override { rec("refreshBrightness"); }
    bool shouldObserveNowPlaying() override { return observeNowPlaying; }
    bool isNowPlayingObservationEnabled() override { return observationEnabled; }
    void setNowPlayingObservationEnabled(bool enabled) override
    {
        observationEnabled = enabled;
        rec("setNowPlayingObservationEnabled");
    }
    void startHelperNowPlayingObservation() override { rec("startHelperNowPlayingObservation"); }
    void refreshNowPlaying() override { rec("refreshNowPlaying"); }
    void stopNowPlayingObservation() override { rec("stopNowPlayingObservation"); }
    bool shouldShowNowPlaying() override { return showNowPlaying; }
    void fetchNowPlayingInfo() override { rec("fetchNowPlayingInfo"); }
    bool isPlaying() override { return playing; }
    void scheduleHideIdle(double minutes) override { rec(QStringLiteral("scheduleHideIdle(%1)").arg(minutes)); }
    bool shouldMonitorBattery() override { return monitorBattery; }
    void startBatteryTimer() override { rec("startBatteryTimer"); }
    void cancelBatteryTimer() override { rec("cancelBatteryTimer"); }
    void updateConnectivityMonitoring() override { rec("updateConnectivityMonitoring"); }
    void updateBatteryMonitoring(bool restart) override
    {
        rec(QStringLiteral("updateBatteryMonitoring(%1)").arg(restart ? "true" : "false"));
    }
    void updateFocusMonitoring() override { rec("updateFocusMonitoring"); }
    bool isLocked() override { return locked; }
    void startKeepAwake(const QString& reason) override { rec("startKeepAwake(" + reason + ")"); }
    void stopKeepAwake() override { rec("stopKeepAwake"); }
    void scheduleFetchEvents(double delay) override { rec(QStringLiteral("scheduleFetchEvents(%1)").arg(delay)); }
    void updateNextEventActivity() override { rec("updateNextEventActivity"); }
    void rebuildSections() override { rec("rebuildSections"); }
    void scheduleHourlyChime() override { rec("scheduleHourlyChime"); }
    void cancelHourlyChime() override { rec("cancelHourlyChime"); }
    void resetTimeToLeave() override { rec("resetTimeToLeave"); }
    void updateTimeToLeaveForNextEvent() override { rec("updateTimeToLeaveForNextEvent"); }
    void scheduleUpdateChecks() override { rec("scheduleUpdateChecks"); }
    void resetUpdateState() override { rec("resetUpdateState"); }
    // A held check answers only when finishUpdateCheck() is called.
    bool holdUpdateChecks = false;
    std::function<void()> pendingUpdateCheck;
    void checkForUpdates(std::function<void()> done) override
    {
        rec("checkForUpdates");
        if (holdUpdateChecks) pendingUpdateCheck = std::move(done);
        else if (done) done();
    }
    void finishUpdateCheck() { std::exchange(pendingUpdateCheck, {})(); }
    bool isUpdateAvailable() override { return updateAvailable; }
    void showUpdateWindowIfAvailable() override { rec("showUpdateWindowIfAvailable"); }
    bool isUpdateWindowOpen() override { return updateWindowOpen; }
    void closeUpdateWindow() override { rec("closeUpdateWindow"); }
    void setNetworkSatisfied(bool satisfied) override
    {
        networkSatisfied = satisfied;
        rec(QStringLiteral("setNetworkSatisfied(%1)").arg(satisfied ? "true" : "false"));
    }
    bool isNetworkSatisfied() override { return networkSatisfied; }
    void startWallpaperMonitor() override { rec("startWallpaperMonitor"); }
    void showOnboarding() override { rec("showOnboarding"); }
    void openSettings() override { rec("openSettings"); }
};
