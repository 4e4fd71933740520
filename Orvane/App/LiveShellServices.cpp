#include "Orvane/App/ShellServices.h"

#include "Orvane/App/GameManager.h"
#include "Orvane/App/MissionControlManager.h"
#include "Orvane/App/ModalControllers.h"
#include "Orvane/App/ScreenManager.h"
#include "Orvane/App/SettingsController.h"
#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/Hardware/BrightnessManager.h"
#include "Orvane/Hardware/MediaKeyManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Orvane/Status/FocusManager.h"
#include "Orvane/Status/WallpaperChangeMonitor.h"
#include "Orvane/Updates/UpdateManager.h"

namespace {
class LiveShellServices final : public ShellServices {
public:
    LiveShellServices()
    {
        connect(&WallpaperChangeMonitor::shared(), &WallpaperChangeMonitor::didChange, this,
                &ShellServices::wallpaperDidChange);
    }

    NotchCoordinator& notch() { return NotchCoordinator::shared(); }

    void refreshControllers() override { notch().refreshControllers(); }
    void reloadDisplays(bool rebuild) override { notch().reloadDisplays(rebuild); }
    void updateVisibility() override { notch().updateVisibility(); }
    void disableAllNotches(bool immediately) override { notch().disableAll(immediately); }
    void setHiddenFromScreenCapture(bool hidden) override { notch().setHiddenFromScreenCapture(hidden); }
    void resampleBackdropLuminance() override { notch().resampleBackdropLuminance(); }
    bool hasRestorableLiveActivity() override { return notch().hasRestorableLiveActivity(); }
    void restoreLiveActivity() override { notch().restoreLiveActivity(); }
    bool isAnyQuickPeeking() override
    {
        for (auto* c : notch().controllersByDisplayUUID())
            if (c && c->isQuickPeeking()) return true;
        return false;
    }
    void endQuickPeeks() override
    {
        notch().showQuickPeek(false, NotchController::QuickPeek::none, true, std::nullopt, 0.4, -0.3, 0);
    }
    void refreshIdleActivity() override
    {
        for (auto* c : notch().controllers(false)) c->idleActivityDidChange();
    }
    bool hasAnyLiveActivity() override
    {
        for (auto* c : notch().controllersByDisplayUUID())
            if (c && c->hasLiveActivity()) return true;
        return false;
    }
    LiveActivity liveActivity() override { return notch().liveActivity(); }
    void hideLiveActivity() override
    {
        notch().setLiveActivity(false, LiveActivity::none, false, std::nullopt, std::nullopt, {}, 0.35);
    }
    void showNowPlayingActivity(bool force) override
    {
        auto show = [force](NotchController* c) {
            c->setLiveActivity(true, LiveActivity::isPlaying, force, std::nullopt, std::nullopt, {}, 0.35);
        };
        if (SettingsStore::shared().get(SettingsKeys::showOnDisplay) == DisplayType::allDisplays) {
            for (auto* c : notch().controllers(true)) show(c);
            return;
        }
        NotchController* target = nullptr;
        for (auto* c : notch().controllers(false))
            if (c->hasLiveActivity() && c->liveActivity() == LiveActivity::isPlaying) {
                target = c;
                break;
            }
        if (!target) target = notch().controller(std::nullopt, true);
        if (target) show(target);
    }

    void applyMissionControlSetting() override { MissionControlManager::shared().applySetting(); }
    void updateScreenObserver() override { ScreenManager::shared().update(); }
    void refreshNotches() override { ScreenManager::refreshNotches(); }
    void updateGameMonitoring() override { GameManager::shared().updateMonitoring(); }
    void refreshGameNotchVisibility() override { GameManager::shared().refreshNotchVisibility(); }

    void refreshMediaKeyMonitoring() override { MediaKeyManager::shared().refreshMonitoring(); }
    void refreshBrightness() override { BrightnessManager::shared().refresh(std::nullopt); }

    bool shouldObserveNowPlaying() override { return MediaManager::shared().shouldObserveNowPlaying(); }
    bool isNowPlayingObservationEnabled() override { return MediaManager::shared().isNowPlayingObservationEnabled; }
    void setNowPlayingObservationEnabled(bool enabled) override
    {
        MediaManager::shared().isNowPlayingObservationEnabled = enabled;
    }
    void startHelperNowPlayingObservation() override { XPCManager::shared().startNowPlayingObservation(); }
    void refreshNowPlaying() override { MediaManager::shared().refreshNowPlaying(); }
    void stopNowPlayingObservation() override { MediaManager::shared().stopNowPlayingObservation(); }
    bool shouldShowNowPlaying() override { return MediaManager::shared().shouldShowNowPlaying(); }
    void fetchNowPlayingInfo() override { MediaManager::shared().fetchNowPlayingInfo(); }
    bool isPlaying() override { return MediaManager::shared().isPlaying(); }
    void scheduleHideIdle(double minutes) override { MediaManager::shared().scheduleHideIdle(minutes); }

    bool shouldMonitorBattery() override { return ConnectivityManager::shared().shouldMonitorBattery(); }
    void startBatteryTimer() override { ConnectivityManager::shared().startBatteryTimer(); }
    void cancelBatteryTimer() override
    {
        auto& c = ConnectivityManager::shared();
        if (c.timer) {
            c.timer->cancel();
            c.timer.reset();
        }
    }
    void updateConnectivityMonitoring() override { ConnectivityManager::shared().updateMonitoring(); }
    void updateBatteryMonitoring(bool restart) override { ConnectivityManager::shared().updateBatteryMonitoring(restart); }
    void updateFocusMonitoring() override { FocusManager::shared().updateMonitoring(); }

    bool isLocked() override { return LockManager::shared().isLocked(); }
    void startKeepAwake(const QString& reason) override { LockManager::shared().startKeepAwake(reason); }
    void stopKeepAwake() override { LockManager::shared().stopKeepAwake(); }

    void scheduleFetchEvents(double delay) override { CalendarManager::shared().scheduleFetchEvents(delay); }
    void updateNextEventActivity() override { CalendarManager::shared().updateNextEventActivity(); }
    void rebuildSections() override { CalendarManager::shared().rebuildSections(); }
    void scheduleHourlyChime() override { CalendarManager::shared().scheduleHourlyChime(); }
    void cancelHourlyChime() override
    {
        auto& c = CalendarManager::shared();
        if (c.hourlyChimeTimer) {
            c.hourlyChimeTimer->cancel();
            c.hourlyChimeTimer.reset();
        }
    }
    void resetTimeToLeave() override { CalendarManager::shared().resetTimeToLeave(); }
    void updateTimeToLeaveForNextEvent() override
    {
        auto& c = CalendarManager::shared();
        if (auto event = c.nextEventActivity()) c.updateTimeToLeave(*event);
    }

    void scheduleUpdateChecks() override { UpdateManager::shared().scheduleUpdateChecks(); }
    void resetUpdateState() override { UpdateManager::shared().resetUpdateState(); }
    void checkForUpdates(std::function<void()> done) override
    {
        UpdateManager::shared().checkForUpdates(std::move(done));
    }
    bool isUpdateAvailable() override
    {
        return UpdateManager::shared().updateState() == UpdateManager::UpdateAvailability::available;
    }
    void showUpdateWindowIfAvailable() override { UpdateManager::shared().showUpdateWindowIfAvailable(); }
    bool isUpdateWindowOpen() override { return UpdateController::shared().windowController() != nullptr; }
    void closeUpdateWindow() override
    {
        auto& c = UpdateController::shared();
        c.close(c.windowController());
    }
    void setNetworkSatisfied(bool satisfied) override { UpdateManager::shared().isNetworkSatisfied = satisfied; }
    bool isNetworkSatisfied() override { return UpdateManager::shared().isNetworkSatisfied; }

    void startWallpaperMonitor() override
    {
        auto& monitor = WallpaperChangeMonitor::shared();
        if (!monitor.isMonitoring) {
            monitor.isMonitoring = true;
            monitor.startObserving();
        }
        monitor.startLogStream();
    }
    void showOnboarding() override { MusicController::shared().show(); }
    void openSettings() override { SettingsController::shared().open(); }
};
}

ShellServices& ShellServices::live()
{
    static ShellServices* instance = new LiveShellServices;
    return *instance;
}
