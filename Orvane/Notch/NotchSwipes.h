#pragma once

#include "Platform/Input/InputEvent.h"

#include <QPointer>

#include <functional>

class NotchController;
class NotchNeighbours;

// The swipe configuration: a small value built afresh from the controller for
// every swipe step (so the settings are read anew each time) and copied into
// every task the gestures start. It writes the controller's gesture values, which
// the notch views draw from, and runs the actions a swipe fires.
struct NotchSwipes {
    double verticalSwipeSuccessThreshold = 0.9;
    double verticalSwipeResetThreshold = 0.8;
    double cycleActivitySwipeSuccessThreshold = 0.9;
    double cycleActivitySwipeResetThreshold = 0.85;
    double horizontalSwipeSuccessThreshold = 0.9;
    double horizontalSwipeResetThreshold = 0.8;

    QPointer<NotchController> notchController;
    // Now playing and the calendar, as the notch reaches them.
    NotchNeighbours* neighbours = nullptr;

    bool enableHaptics = true;
    bool swipeToSkip = true;
    bool enableNowPlaying = true;
    bool enableQuickPeek = true;
    bool enableCalendarQuickPeek = true;
    bool swipeToDismiss = true;
    bool swipeToCycleActivity = true;
    bool swipeToToggle = true;

    // One step of a swipe; delta is the step's motion, negative leftwards or upwards.
    void handleLeftSwipe(EventPhase phase, EventPhase momentumPhase, double delta) const;
    void handleRightSwipe(EventPhase phase, EventPhase momentumPhase, double delta) const;
    void handleDownSwipe(EventPhase phase, EventPhase momentumPhase, double delta) const;
    void handleUpSwipe(EventPhase phase, EventPhase momentumPhase, double delta) const;

    // Springs the four scroll and progress values back and disarms the skip and the cycle.
    void resetGesture(double response) const;
    // The four scroll and progress values to 0; callers choose the animation.
    void resetGestureProgress() const;
    // Performs an armed cycle of the expanded activity; false when nothing switched.
    bool performCycleSwipe() const;

    // Whether the notch shows now-playing content a sideways swipe may act on.
    bool showsNowPlaying() const;
    bool canSkipTrack(EventPhase phase, EventPhase momentumPhase) const;
    void cancelHorizontalSwipe() const;
    void abandonHorizontalSwipe() const;

private:
    void handleHorizontalSwipe(bool leftwards, EventPhase phase, EventPhase momentumPhase, double delta) const;
    // Moves the vertical values one step (rubber band, clamp) and answers whether
    // the swipe's action fires on this step; `progress` gets the new progress.
    bool verticalStep(bool downwards, double delta, double travel, double* progress) const;
    void hapticTap() const;
    bool pendingRestore() const;
    bool isLockedActivity() const;
    bool isPointerOnQuickPeekContent() const;
    bool isCycleAvailable() const;
    // Runs `body` on a later turn with a copy of this configuration, while its controller lives.
    void later(std::function<void(const NotchSwipes&, NotchController&)> body) const;
};
