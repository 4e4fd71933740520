#include "Orvane/NowPlaying/NowPlayingNeighbours.h"

#include "Orvane/App/GameManager.h"
#include "Orvane/App/ScreenManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Status/ConnectivityManager.h"

namespace {
class SharedNowPlayingNeighbours final : public NowPlayingNeighbours {
    NotchCoordinator& notch() { return NotchCoordinator::shared(); }

public:
    LiveActivity liveActivity() override { return notch().liveActivity(); }
    QList<ControllerState> existingControllers() override
    {
        QList<ControllerState> list;
        const auto controllers = notch().controllersByDisplayUUID();
        for (auto it = controllers.begin(); it != controllers.end(); ++it) {
            const NotchController* c = it.value();
            list.append({it.key(), c->hasLiveActivity(), c->liveActivity(), c->isMouseInside(), c->hasNotification()});
        }
        return list;
    }
    QStringList targetControllers() override
    {
        QStringList uuids;
        for (const NotchController* c : notch().controllers(true)) uuids.append(c->displayUUID());
        return uuids;
    }
    std::optional<QString> firstTargetController() override
    {
        if (NotchController* c = notch().controller(std::nullopt, true)) return c->displayUUID();
        return std::nullopt;
    }
    bool showsOnAllDisplays() override { return notch().showOnDisplay() == DisplayType::allDisplays; }
    void showPlayingActivity(const QString& displayUUID) override
    {
        if (NotchController* c = notch().controller(displayUUID, false))
            c->setLiveActivity(true, LiveActivity::isPlaying, false, std::nullopt, std::nullopt, {}, 0.35);
    }
    void endLiveActivity() override
    {
        notch().setLiveActivity(false, LiveActivity::none, false, std::nullopt, std::nullopt, {}, 0.35);
    }
    void showTrackPeek(const QString& displayUUID, double duration) override
    {
        if (NotchController* c = notch().controller(displayUUID, false))
            c->showQuickPeek(true, NotchController::QuickPeek::isPlaying, true, 0.4, -0.3, duration);
    }
    bool isLocked() override { return LockManager::shared().isLocked(); }
    bool hasScreensaver() override { return LockManager::shared().hasScreensaver(); }
    bool isFullscreen() override { return ScreenManager::shared().isFullscreen(); }
    bool isGaming() override { return GameManager::shared().isGaming(); }
    bool hasRecentlyChangedOutputDevice() override
    {
        return ConnectivityManager::shared().hasRecentlyChangedOutputDevice();
    }
};
}

NowPlayingNeighbours& NowPlayingNeighbours::shared()
{
    static SharedNowPlayingNeighbours instance;
    return instance;
}
