#pragma once

#include "Orvane/Notch/NotchController.h"

#include <QList>
#include <QString>

#include <optional>

// What the now-playing model asks of the notch and the services around it.
// The shared instance answers from the notch coordinator, the lock screen, the
// screen and game observers and the output-device tracker; tests hand the
// model a recording fake.
class NowPlayingNeighbours {
public:
    using LiveActivity = NotchController::LiveActivity;
    struct ControllerState {
        QString displayUUID;
        bool hasLiveActivity = false;
        LiveActivity liveActivity = LiveActivity::none;
        bool isMouseInside = false;
        bool hasNotification = false;
    };

    virtual ~NowPlayingNeighbours() = default;

    // The coordinator's live activity (its primary controller's, else the first one's).
    virtual LiveActivity liveActivity() = 0;
    // Every controller the coordinator holds, in any order.
    virtual QList<ControllerState> existingControllers() = 0;
    // The target displays' controllers in target order, made when missing.
    virtual QStringList targetControllers() = 0;
    // The first target display's controller, made when missing; nullopt without a display.
    virtual std::optional<QString> firstTargetController() = 0;
    virtual bool showsOnAllDisplays() = 0;

    // The show call on one controller: the `isPlaying` live activity, 0.35 s.
    virtual void showPlayingActivity(const QString& displayUUID) = 0;
    // The end call: ends the live activity on every controller that shows one, 0.35 s.
    virtual void endLiveActivity() = 0;
    // The track-change peek on one controller: springs of 0.4 s, bounce -0.3.
    virtual void showTrackPeek(const QString& displayUUID, double duration) = 0;

    virtual bool isLocked() = 0;
    virtual bool hasScreensaver() = 0;
    virtual bool isFullscreen() = 0;
    virtual bool isGaming() = 0;
    virtual bool hasRecentlyChangedOutputDevice() = 0;

    static NowPlayingNeighbours& shared();
};
