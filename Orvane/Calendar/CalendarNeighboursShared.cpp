/*
 * Answers the calendar code's questions about the rest of the application and passes on its
 * requests, forwarding them to the notch coordinator or to the lock, screen, game, media and
 * weather singletons. The adapter has no fields of its own, so an answer reflects what those
 * singletons report at the moment of the call. Requests that name a display go to that display's
 * controller and do nothing when it has none; the rest go through the coordinator.
 */
#include "Orvane/Calendar/CalendarNeighbours.h"

#include "Orvane/App/GameManager.h"
#include "Orvane/App/ScreenManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Status/WeatherManager.h"

namespace {
class SharedCalendarNeighbours final : public CalendarNeighbours {
    NotchCoordinator& notch() { return NotchCoordinator::shared(); }
    // Null for a display without a controller, so callers test the pointer before using it.
    NotchController* existing(const QString& uuid) { return notch().controllersByDisplayUUID().value(uuid); }

public:
    QList<ControllerState> existingControllers() override
    {
        QList<ControllerState> list;
        const auto byUUID = notch().controllersByDisplayUUID();
        // Target displays come first, in the coordinator's order, then any other display that has
        // a controller. With targets A, B and controllers for B, C the order is A, B, C, and the
        // list holds B and C.
        QStringList order = notch().targetDisplayUUIDs();
        for (const QString& uuid : byUUID.keys())
            if (!order.contains(uuid)) order.append(uuid);
        for (const QString& uuid : order) {
            const NotchController* c = byUUID.value(uuid);
            if (!c) continue;
            list.append({uuid, c->isEnabled(), c->hasLiveActivity(), c->liveActivity(), c->hasNotification(),
                         c->notification()});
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
    LiveActivity liveActivity() override { return notch().liveActivity(); }
    Notification notification() override { return notch().notification(); }
    bool isNowPlayingDismissed() override { return notch().isNowPlayingDismissed(); }
    void setLiveActivity(const QString& uuid, bool show, LiveActivity activity, bool force,
                         std::function<void()> completion) override
    {
        // Without a controller for this display the request is dropped, and completion is not run.
        if (NotchController* c = existing(uuid))
            c->setLiveActivity(show, activity, force, std::nullopt, std::nullopt, std::move(completion), 0.35);
    }
    void takeDownLiveActivity() override
    {
        // Sent to the coordinator, not to one controller, so no display has to be named.
        notch().setLiveActivity(false, LiveActivity::none, false, std::nullopt, std::nullopt, {}, 0.35);
    }
    void showQuickPeek(const QString& uuid, bool bouncy, double animationDuration, double bounce,
                       double duration) override
    {
        if (NotchController* c = existing(uuid))
            c->showQuickPeek(true, NotchController::QuickPeek::isCalendar, bouncy, animationDuration, bounce, duration);
    }
    void showTimeToLeave(const QString& uuid, double duration) override
    {
        if (NotchController* c = existing(uuid))
            c->showNotification(true, Notification::timeToLeave, false, {}, 0.35, duration);
    }
    void closeNotification() override
    {
        notch().showNotification(false, Notification::none, false, std::nullopt, {}, 0.35, 0);
    }
    void pushDismissedCalendarActivity() override
    {
        // The same LiveActivity::isCalendar test picks the controller and is handed to it, so
        // lookup and push agree on which activities count. When no controller matches, nothing is
        // pushed.
        if (NotchController* c = notch().controllerForLiveActivity(false, LiveActivity::isCalendar, std::nullopt))
            c->pushDismissedLiveActivity(LiveActivity::isCalendar);
    }
    bool isLocked() override { return LockManager::shared().isLocked(); }
    bool hasScreensaver() override { return LockManager::shared().hasScreensaver(); }
    bool isFullscreen() override { return ScreenManager::shared().isFullscreen(); }
    bool isGaming() override { return GameManager::shared().isGaming(); }
    bool shouldShowNowPlaying() override { return MediaManager::shared().shouldShowNowPlaying(); }
    int locationAuthorizationStatus() override
    {
        // The weather model's published status, so both follow one authorisation.
        return int(WeatherManager::shared().authorizationStatus());
    }
};
}   // namespace

CalendarNeighbours& CalendarNeighbours::shared()
{
    // Created on the first call and shared from then on; C++ runs this initialisation once even
    // when threads arrive together.
    static SharedCalendarNeighbours instance;
    return instance;
}
