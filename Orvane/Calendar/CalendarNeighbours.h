#pragma once

#include "Orvane/Notch/NotchController.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the calendar model asks of the notch and the services around it. The
// shared instance answers from the notch coordinator, the lock screen, the
// screen and game observers, now playing and the location authorisation; tests
// hand the model a recording fake.
class CalendarNeighbours {
public:
    using LiveActivity = NotchController::LiveActivity;
    using Notification = NotchController::Notification;
    struct ControllerState {
        QString displayUUID;
        bool isEnabled = false;
        bool hasLiveActivity = false;
        LiveActivity liveActivity = LiveActivity::none;
        bool hasNotification = false;
        Notification notification = Notification::none;
    };
    virtual ~CalendarNeighbours() = default;

    // Every controller the coordinator holds, in target order.
    virtual QList<ControllerState> existingControllers() = 0;
    // The target displays' controllers in target order, made when missing.
    virtual QStringList targetControllers() = 0;
    // The first target display's controller, made when missing; none without a display.
    virtual std::optional<QString> firstTargetController() = 0;
    virtual bool showsOnAllDisplays() = 0;
    // The coordinator's live activity and notification (its primary controller's, else the first one's).
    virtual LiveActivity liveActivity() = 0;
    virtual Notification notification() = 0;
    virtual bool isNowPlayingDismissed() = 0;
    // One controller's live-activity request, 0.35 s; `completion` runs only when accepted.
    virtual void setLiveActivity(const QString& displayUUID, bool show, LiveActivity activity, bool force,
                                 std::function<void()> completion) = 0;
    // The coordinator takes the live activity down where it shows.
    virtual void takeDownLiveActivity() = 0;
    virtual void showQuickPeek(const QString& displayUUID, bool bouncy, double animationDuration, double bounce,
                               double duration) = 0;
    virtual void showTimeToLeave(const QString& displayUUID, double duration) = 0;
    // The coordinator closes the notification on the target displays.
    virtual void closeNotification() = 0;
    // Records the dismissed calendar activity on the controller that hosts it.
    virtual void pushDismissedCalendarActivity() = 0;

    virtual bool isLocked() = 0;
    virtual bool hasScreensaver() = 0;
    virtual bool isFullscreen() = 0;
    virtual bool isGaming() = 0;
    virtual bool shouldShowNowPlaying() = 0;
    // The weather model's location authorisation (3 = authorised).
    virtual int locationAuthorizationStatus() = 0;

    static CalendarNeighbours& shared();
};
