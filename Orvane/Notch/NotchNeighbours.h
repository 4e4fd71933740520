#pragma once

#include <QDate>
#include <QVariant>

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

    // Whether the sources may show their notifications now.
    virtual bool isBatteryAllowed() = 0;
    virtual bool shouldShowConnectivityActivity() = 0;
    virtual bool shouldShowFocusActivity() = 0;
    virtual bool isVolumeAllowed() = 0;
    virtual bool isBrightnessAllowed() = 0;
    virtual bool shouldShowTimeToLeave() = 0;
    // The connectivity service's current device, copied into a notification's context.
    virtual QVariant connectivityVirtualDevice() = 0;
    virtual bool isMissionControlActive() = 0;
    virtual bool isLocked() = 0;
    // Calendar: undo the newest dismissal (false when there is none); the selected day.
    virtual bool undoLastEventDismissal() = 0;
    virtual bool isCalendarShowingToday() = 0;
    virtual bool isCalendarSelectedDateToday() = 0;
    virtual void selectCalendarDate(const QDate& date) = 0;
    virtual void refreshWeather(bool forCalendar) = 0;
    // Which expanded activities have content now.
    virtual bool isNowPlayingAvailable() = 0;
    virtual bool hasRelevantEventActivity() = 0;

    // Now playing, for the sideways swipes.
    virtual bool isMediaPlaying() { return false; }
    virtual bool hasPreviousSkip() { return false; }
    virtual bool hasNextSkip() { return false; }
    virtual void previousTrack() {}
    virtual void nextTrack() {}
    // The triggers the expanded media player watches for its skip animation.
    virtual void togglePreviousTrigger() {}
    virtual void toggleNextTrigger() {}
    // Calendar, for the upward dismissal: whether a next event is shown, and dismissing it.
    virtual bool hasNextEventActivity() { return false; }
    virtual void dismissNextEventActivity() {}

    // The services of the running application.
    static NotchNeighbours& shared();
};
