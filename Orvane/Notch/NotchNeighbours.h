#pragma once

class NotchController;

// What the notch asks of the services around it (screen observer, lock screen,
// calendar, now playing, media keys). The shared instance answers from those
// services; tests hand the coordinator a recording fake instead.
class NotchNeighbours {
public:
    virtual ~NotchNeighbours() = default;

    // Screen observer.
    virtual bool shouldHideNotch(const NotchController& controller) = 0;
    virtual bool shouldSuppressNotch(const NotchController& controller) = 0;
    virtual void updateScreenObserver() = 0;

    // Whether the sources still want their live activity.
    virtual bool isLockScreenActive() = 0;
    virtual bool shouldShowUpcomingEventActivity() = 0;
    virtual bool shouldShowNowPlaying() = 0;
    virtual bool hasDismissedEventSignatures() = 0;

    // The one media-key interception of the process.
    virtual void startMediaKeyMonitoring() = 0;
    virtual void stopMediaKeyMonitoring() = 0;

    // The services of the running application.
    static NotchNeighbours& shared();
};
