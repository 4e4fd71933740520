/*
 * Turns the steps of a directional swipe into gesture values on the controller and, past a
 * threshold, into an action: skipping a track, opening or closing the notch, dismissing or
 * restoring a live activity, or cycling the expanded one. A NotchSwipes object is a snapshot of
 * the settings, made anew for a step, so whatever must survive from one step to the next lives on
 * the controller. Each handler checks whether the swipe applies, moves the values against a rubber
 * band, then fires. Much of the follow-up work is posted to a later turn, and the release step
 * clears what the gesture left behind.
 */
#include "Orvane/Notch/NotchSwipes.h"

#include "Orvane/Effects/HapticFeedback.h"
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchNeighbours.h"
#include "Runtime/Animation.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <algorithm>
#include <cmath>

using LiveActivity = NotchController::LiveActivity;

namespace {
// A sideways swipe that ends springs both gesture axes back and drops the armed look.
void springSidewaysGestureBack(NotchController& c)
{
    // The vertical axis is reset as well, because a swipe that changed its main direction on the
    // way may have moved both axes. The springs are separate so that the sideways values can
    // bounce while the vertical ones settle critically damped and the armed look fades sooner.
    withAnimation(c.scheduler(), Animation::springWithDuration(0.45, 0.4), [&c] {
        c.setGestureHorizontalScroll(0);
        c.setGestureHorizontalProgress(0);
    });
    withAnimation(c.scheduler(), Animation::spring(0.45, 1.0), [&c] {
        c.setGestureVerticalScroll(0);
        c.setGestureVerticalProgress(0);
    });
    withAnimation(c.scheduler(), Animation::spring(0.2, 1.0), [&c] { c.setHasPassedHorizontalSwipeThreshold(false); });
}

bool isMomentum(EventPhase momentumPhase)
{
    // Counts the end of momentum as momentum, unlike isMomentumUnderWay. The vertical handlers
    // need the narrower test because they treat that end as a release.
    return momentumPhase == EventPhase::began || momentumPhase == EventPhase::changed || momentumPhase == EventPhase::ended;
}
bool isMomentumUnderWay(EventPhase momentumPhase)
{
    return momentumPhase == EventPhase::began || momentumPhase == EventPhase::changed;
}
bool isRelease(EventPhase phase, EventPhase momentumPhase)
{
    return phase == EventPhase::ended || momentumPhase == EventPhase::ended;
}
}

// Copies the settings as they are now. The swipe monitor calls this for each step it dispatches,
// so a changed setting takes effect within a swipe, while work already posted keeps the values it
// was copied with.
NotchSwipes NotchController::swipes()
{
    NotchSwipes s;
    s.notchController = this;
    s.neighbours = &neighbours();
    s.enableHaptics = enableHaptics();
    s.swipeToSkip = swipeToSkip();
    s.enableNowPlaying = enableNowPlaying();
    s.enableQuickPeek = enableQuickPeek();
    s.enableCalendarQuickPeek = enableCalendarQuickPeek();
    s.swipeToDismiss = swipeToDismiss();
    s.swipeToCycleActivity = swipeToCycleActivity();
    s.swipeToToggle = swipeToToggle();
    return s;
}

// shared steps

void NotchSwipes::later(std::function<void(const NotchSwipes&, NotchController&)> body) const
{
    if (!notchController) return;
    // The whole configuration is copied because the caller's object may be a local that is gone by
    // the time the body runs. The controller is checked again then, since it may have gone in
    // between.
    notchController->scheduler().post([copy = *this, body = std::move(body)] {
        if (copy.notchController) body(copy, *copy.notchController);
    });
}

void NotchSwipes::hapticTap() const
{
    if (enableHaptics) HapticFeedback::shared().perform(HapticFeedback::Pattern::levelChange, true, 0.1);
}

// Needs a live controller, and sets the values without an animation of its own; the caller chooses
// one by wrapping the call.
void NotchSwipes::resetGestureProgress() const
{
    NotchController& c = *notchController;
    c.setGestureHorizontalScroll(0);
    c.setGestureHorizontalProgress(0);
    c.setGestureVerticalScroll(0);
    c.setGestureVerticalProgress(0);
}

// Returns everything a swipe moved or armed to rest, with `response` setting the pace of the two
// axes. It leaves isSwiping and hasTriggeredVerticalSwipeAction alone, so the vertical handlers
// clear those themselves on release.
void NotchSwipes::resetGesture(double response) const
{
    if (!notchController) return;
    NotchController& c = *notchController;
    withAnimation(c.scheduler(), Animation::spring(response, 1.0), [this] { resetGestureProgress(); });
    withAnimation(c.scheduler(), Animation::spring(0.2, 1.0), [&c] { c.setHasPassedHorizontalSwipeThreshold(false); });
    withoutAnimation([&c] {
        c.setCycleSwipeReadyOnRelease(false);
        c.setHasTriggeredCycleThresholdHaptic(false);
    });
}

// sideways swipes

bool NotchSwipes::showsNowPlaying() const
{
    const NotchController& c = *notchController;
    // On the open notch only the expanded activity counts; the live activity beside the closed
    // notch is not consulted.
    if (c.isExpanded())
        return c.expandedActivity() == ExpandedActivity::nowPlaying || c.expandedActivity() == ExpandedActivity::duo;
    if (!c.hasLiveActivity()) return false;
    if (c.liveActivity() == LiveActivity::isPlaying) return true;
    // The calendar shows while music plays: a swipe still skips, unless now playing was dismissed.
    return c.liveActivity() == LiveActivity::isCalendar && enableNowPlaying && neighbours->isMediaPlaying()
        && !c.dismissedLiveActivityStack.contains(LiveActivity::isPlaying);
}

// More than a test: it also tidies up a swipe that may not go on. While the notch is opening or
// closing, the sideways values are cancelled at once; when nothing can be skipped, they are reset
// only on release.
bool NotchSwipes::canSkipTrack(EventPhase phase, EventPhase momentumPhase) const
{
    const NotchController& c = *notchController;
    if (showsNowPlaying() && neighbours->isMediaPlaying()) {
        if (!c.isExpanding() && !c.isCollapsing()) return true;
        cancelHorizontalSwipe();
        return false;
    }
    if (isRelease(phase, momentumPhase)) resetGesture(0.45);
    return false;
}

void NotchSwipes::cancelHorizontalSwipe() const
{
    NotchController& c = *notchController;
    // This can be reached on step after step while the notch opens or closes, so a gesture already
    // at rest starts no new springs.
    if (c.gestureHorizontalScroll() == 0 && c.gestureHorizontalProgress() == 0 && !c.hasPassedHorizontalSwipeThreshold())
        return;
    withAnimation(c.scheduler(), Animation::spring(0.25, 1.0), [&c] {
        c.setGestureHorizontalScroll(0);
        c.setGestureHorizontalProgress(0);
    });
    withAnimation(c.scheduler(), Animation::spring(0.2, 1.0), [&c] { c.setHasPassedHorizontalSwipeThreshold(false); });
}

// For a swipe released short of the threshold: the axes spring back and the cycle flags are
// dropped, but no track is skipped.
void NotchSwipes::abandonHorizontalSwipe() const
{
    NotchController& c = *notchController;
    springSidewaysGestureBack(c);
    withoutAnimation([&c] {
        c.setCycleSwipeReadyOnRelease(false);
        c.setHasTriggeredCycleThresholdHaptic(false);
    });
}

void NotchSwipes::handleLeftSwipe(EventPhase phase, EventPhase momentumPhase, double delta) const
{
    handleHorizontalSwipe(true, phase, momentumPhase, delta);
}

void NotchSwipes::handleRightSwipe(EventPhase phase, EventPhase momentumPhase, double delta) const
{
    handleHorizontalSwipe(false, phase, momentumPhase, delta);
}

void NotchSwipes::handleHorizontalSwipe(bool leftwards, EventPhase phase, EventPhase momentumPhase, double d) const
{
    if (!notchController) return;
    NotchController& c = *notchController;
    const bool momentum = isMomentum(momentumPhase);
    const bool allowed = canSkipTrack(phase, momentumPhase);   // its side effects run on every step
    // A leftward swipe goes to the previous track and a rightward one to the next, matching the
    // calls made after the release.
    const bool hasSkip = leftwards ? neighbours->hasPreviousSkip() : neighbours->hasNextSkip();
    // Momentum after the fingers lift never moves the values.
    if (!allowed || !swipeToSkip || !showsNowPlaying() || !enableNowPlaying || !hasSkip || c.hasNotification()
        || (momentum && phase != EventPhase::ended))
        return;

    const NotchSwipeDirection direction = leftwards ? NotchSwipeDirection::left : NotchSwipeDirection::right;
    if (c.gestureHorizontalDirection() != direction) c.setGestureHorizontalDirection(direction);
    // Read at the release to tell a quick flick from a slow swipe.
    if (phase == EventPhase::began) c.setStartedHorizontalSwipe(Clock::main().now());

    // The open notch needs about half the travel of the closed one for the same progress.
    const double travel = c.isExpanded() ? 16 : 30;
    const double p = std::min(std::abs(c.gestureHorizontalScroll()) / travel, 1.0);
    // Rubber band: motion away from rest stiffens as the swipe nears its end.
    const bool away = leftwards ? d < 0 : d > 0;
    // On the closed notch at s = -15, a leftward step of -10 finds p = 0.5, so damped is -5, s
    // becomes -19.5 and q is 0.65. A step back of +10 is not damped and gives s = -6.
    const double damped = away ? d * (1 - p) : d;
    double s = c.gestureHorizontalScroll() + 0.9 * damped;
    // The value stays on the side of its own direction, between rest and full travel, so a
    // reversed swipe stops at 0 and never turns into the opposite one.
    if (leftwards) {
        if (s <= -travel) s = -travel;
        if (s > 0) s = 0;
    } else {
        if (s <= 0) s = 0;
        if (s > travel) s = travel;
    }
    const double q = std::min(std::abs(s) / travel, 1.0);
    withAnimation(c.scheduler(), Animation::spring(0.5, 1.0), [&c, s, q] {
        c.setGestureHorizontalScroll(s);
        c.setGestureHorizontalProgress(q);
    });

    // The flag makes the tap happen once per crossing. It keeps its value while q meets neither
    // this test nor the reset test below, so small wavering does not toggle it.
    if (q > horizontalSwipeSuccessThreshold && !c.hasPassedHorizontalSwipeThreshold()) {
        hapticTap();
        withAnimation(c.scheduler(), Animation::spring(0.2, 1.0), [&c] { c.setHasPassedHorizontalSwipeThreshold(true); });
    }
    if (q < horizontalSwipeResetThreshold && c.hasPassedHorizontalSwipeThreshold())
        withAnimation(c.scheduler(), Animation::spring(0.2, 1.0), [&c] { c.setHasPassedHorizontalSwipeThreshold(false); });

    if (phase != EventPhase::ended) return;
    // The flag decides, not q, so a swipe that eased back without reaching the reset threshold
    // still skips.
    if (!c.hasPassedHorizontalSwipeThreshold()) {
        abandonHorizontalSwipe();
        return;
    }
    // A spring-back still waiting from an earlier swipe would otherwise cut into this one's.
    c.swipeResetDebounce.cancel();
    // Seconds between the first step and the release: 0.15 gives a delay of 0.2, while 0.4 gives
    // none.
    const double elapsed = std::abs(c.startedHorizontalSwipe().msecsTo(Clock::main().now()) / 1000.0);
    // A quick flick keeps its armed look a moment before it springs back.
    const double delay = elapsed <= 0.2 ? 0.2 : 0;
    c.swipeResetDebounce = c.scheduler().after(delay, [copy = *this] {
        if (!copy.notchController) return;
        NotchController& c = *copy.notchController;
        springSidewaysGestureBack(c);
    });
    later([leftwards](const NotchSwipes& s, NotchController& c) {
        // The notch may have moved on since the release.
        if (!s.showsNowPlaying()) return;
        if (leftwards) s.neighbours->previousTrack();
        else s.neighbours->nextTrack();
        // The triggers are toggled only on the open notch; on the closed one the track changes
        // without them.
        if (c.isExpanded()) {
            if (leftwards) s.neighbours->togglePreviousTrigger();
            else s.neighbours->toggleNextTrigger();
        }
    });
}

// vertical swipes

bool NotchSwipes::isLockedActivity() const
{
    const NotchController& c = *notchController;
    return c.hasLiveActivity() && c.liveActivity() == LiveActivity::isLocked;
}

// True when a downward swipe has something to bring back: a dismissed activity that can be
// restored, or a preferred one while none is showing. It depends on the dismiss setting, so with
// that off a downward swipe can only open or cycle.
bool NotchSwipes::pendingRestore() const
{
    const NotchController& c = *notchController;
    if (!swipeToDismiss) return false;
    return c.restorableDismissedActivity() || (!c.hasLiveActivity() && c.preferredLiveActivity() != LiveActivity::none);
}

// Vertical swipes are ignored while the pointer is over this content, and only when the quick peek
// setting for the activity showing there is on.
bool NotchSwipes::isPointerOnQuickPeekContent() const
{
    const NotchController& c = *notchController;
    if (!c.isNotchStyled() || !c.isMouseInsideLeftContent()) return false;
    return (c.liveActivity() == LiveActivity::isCalendar && enableCalendarQuickPeek)
        || (c.liveActivity() == LiveActivity::isPlaying && enableQuickPeek);
}

bool NotchSwipes::isCycleAvailable() const
{
    const NotchController& c = *notchController;
    // With fewer than two activities there is nothing to cycle to.
    return swipeToCycleActivity && c.isFullyExpanded() && c.cyclableExpandedActivities().size() >= 2;
}

// Moves the vertical values by one step, writes the new progress to `progress` and returns whether
// the swipe fires. Downward values run from 0 to `travel`, upward ones from -travel to 0. With a
// travel of 12, a first step of 8 gives s = 6 and q = 0.5; a second step of 8 is halved by the
// rubber band and gives s = 9 and q = 0.75.
bool NotchSwipes::verticalStep(bool downwards, double d, double travel, double* progress) const
{
    NotchController& c = *notchController;
    // p is the progress before this step and q the progress after it; the result needs both.
    const double p = std::min(std::abs(c.gestureVerticalScroll()) / travel, 1.0);
    const bool away = downwards ? d > 0 : d < 0;
    const double damped = away ? d * (1 - p) : d;
    double s = c.gestureVerticalScroll() + 0.75 * damped;
    if (downwards) {
        if (s <= 0) s = 0;
        if (s > travel) s = travel;
    } else {
        if (s <= -travel) s = -travel;
        if (s > 0) s = 0;
    }
    const double q = std::min(std::abs(s) / travel, 1.0);
    withAnimation(c.scheduler(), Animation::spring(0.5, 1.0), [&c, s, q] {
        c.setGestureVerticalScroll(s);
        c.setGestureVerticalProgress(q);
    });
    *progress = q;
    // Once past success, a swipe that eases back a little still fires.
    return q > verticalSwipeSuccessThreshold || (p > verticalSwipeSuccessThreshold && q > verticalSwipeResetThreshold);
}

void NotchSwipes::handleDownSwipe(EventPhase phase, EventPhase momentumPhase, double delta) const
{
    if (!notchController) return;
    NotchController& c = *notchController;

    // Handled ahead of the checks below, so the flags are cleared even when a notification or a
    // changed setting would stop an ordinary step.
    if (isRelease(phase, momentumPhase)) {
        // Cycling waits for the release, unlike opening and restoring, which fire during the
        // swipe. performCycleSwipe stands last because it acts as well as tests. When it succeeds,
        // its own animation clears the remaining flags, so the plain reset is skipped; when it
        // fails, the release goes on as usual.
        if (c.cycleSwipeReadyOnRelease() && !c.isSwiping() && !c.hasTriggeredVerticalSwipeAction() && performCycleSwipe()) {
            c.setHasTriggeredCycleThresholdHaptic(false);
            return;
        }
        c.setCycleSwipeReadyOnRelease(false);
        c.setHasTriggeredCycleThresholdHaptic(false);
        c.setIsSwiping(false);
        c.setHasTriggeredVerticalSwipeAction(false);
        resetGesture(0.45);
        return;
    }
    // Clears what an earlier swipe may have left if its release never came through here.
    if (phase == EventPhase::began) {
        c.setHasTriggeredVerticalSwipeAction(false);
        c.setCycleSwipeReadyOnRelease(false);
        c.setHasTriggeredCycleThresholdHaptic(false);
    }

    const bool restore = pendingRestore();
    // An open notch passes even with the toggle setting off, because the swipe may still arm a
    // cycle.
    if (!swipeToToggle && !c.isExpanded() && !restore) return;
    // isSwiping and hasTriggeredVerticalSwipeAction limit a gesture to one action: once it has
    // fired, the steps that follow stop here.
    if (c.hasNotification() || isLockedActivity() || isMomentumUnderWay(momentumPhase) || c.isSwiping()
        || c.hasTriggeredVerticalSwipeAction() || isPointerOnQuickPeekContent())
        return;

    if (c.gestureVerticalDirection() != NotchSwipeDirection::down) c.setGestureVerticalDirection(NotchSwipeDirection::down);
    c.setIsQuickPeekSwiping(false);

    double q = 0;
    // The closed notch answers to less motion: a first step of 8 gives s = 6, which is half of 12
    // but only a fifth of 30.
    const bool fires = verticalStep(true, delta, c.isExpanded() ? 30 : 12, &q);

    if (isCycleAvailable()) {
        // Arming and disarming use separate thresholds, so the user can pull back to call off the
        // cycle without it flickering at the edge. The tap has its own flag and is given once per
        // swipe, even if the cycle is armed again.
        if (!c.cycleSwipeReadyOnRelease() && q > cycleActivitySwipeSuccessThreshold) c.setCycleSwipeReadyOnRelease(true);
        if (c.cycleSwipeReadyOnRelease() && q <= cycleActivitySwipeResetThreshold) c.setCycleSwipeReadyOnRelease(false);
        if (q > cycleActivitySwipeSuccessThreshold && !c.hasTriggeredCycleThresholdHaptic() && enableHaptics) {
            hapticTap();
            c.setHasTriggeredCycleThresholdHaptic(true);
        }
    } else {
        c.setCycleSwipeReadyOnRelease(false);
    }

    if (!fires) return;

    // Restoring comes before opening, so while an activity waits to come back the swipe does not
    // expand the notch.
    if (!c.isExpanded() && restore) {
        // Both flags are set now and not in the posted work, because more steps may arrive before
        // it runs.
        c.setHasTriggeredVerticalSwipeAction(true);
        c.setIsSwiping(true);
        hapticTap();
        later([](const NotchSwipes&, NotchController& c) { c.restoreLiveActivity(); });
        later([](const NotchSwipes& s, NotchController& c) {
            withAnimation(c.scheduler(), Animation::spring(0.35, 1.0), [&s] { s.resetGestureProgress(); },
                          [weak = QPointer(&c)] {
                              // The animation may outlive the controller, so its completion holds
                              // a weak pointer.
                              if (weak) weak->setIsSwiping(false);
                          });
        });
        return;
    }

    // On the open notch a downward swipe only arms the cycle.
    if (!swipeToToggle || c.isExpanded()) return;
    c.setHasTriggeredVerticalSwipeAction(true);
    c.setIsSwiping(true);
    c.setCycleSwipeReadyOnRelease(false);
    // An upward swipe just before may have left its timer running. It would clear isSwiping in the
    // middle of this opening.
    c.progressDebounce.cancel();
    c.progressDebounce = {};
    c.setIsCollapsingSwipe(false);
    hapticTap();
    c.setExpanded(true, false, false);
    later([](const NotchSwipes&, NotchController& c) {
        withAnimation(c.scheduler(), Animation::springWithDuration(0.45, 0.4),
                      [&c] {
                          c.setGestureVerticalScroll(0);
                          c.setGestureVerticalProgress(0);
                      },
                      [weak = QPointer(&c)] {
                          if (weak) weak->setIsSwiping(false);
                      });
        withoutAnimation([&c] {
            c.setGestureHorizontalScroll(0);
            c.setGestureHorizontalProgress(0);
        });
    });
}

// Returns false without touching a flag when the cycle cannot happen. cycleExpandedActivity is
// called inside the test, so it runs only if the setting is on and the notch is fully expanded.
bool NotchSwipes::performCycleSwipe() const
{
    NotchController& c = *notchController;
    if (!swipeToCycleActivity || !c.isFullyExpanded() || !c.cycleExpandedActivity()) return false;
    c.setHasTriggeredVerticalSwipeAction(true);
    c.setIsSwiping(true);
    c.setCycleSwipeReadyOnRelease(false);
    // Skipped if the tap was already given when the swipe crossed the threshold.
    if (enableHaptics && !c.hasTriggeredCycleThresholdHaptic()) {
        hapticTap();
        c.setHasTriggeredCycleThresholdHaptic(true);
    }
    later([](const NotchSwipes&, NotchController& c) {
        withAnimation(c.scheduler(), Animation::springWithDuration(0.45, 0.4),
                      [&c] {
                          c.setGestureVerticalScroll(0);
                          c.setGestureVerticalProgress(0);
                      },
                      [weak = QPointer(&c)] {
                          if (!weak) return;
                          // The caller returns right after a successful cycle, so both flags are
                          // cleared here, once the values have settled.
                          weak->setIsSwiping(false);
                          weak->setHasTriggeredVerticalSwipeAction(false);
                      });
        withoutAnimation([&c] {
            c.setGestureHorizontalScroll(0);
            c.setGestureHorizontalProgress(0);
        });
    });
    return true;
}

void NotchSwipes::handleUpSwipe(EventPhase phase, EventPhase momentumPhase, double delta) const
{
    if (!notchController) return;
    NotchController& c = *notchController;

    // As for the downward swipe, a release is handled before any check can turn it away.
    if (isRelease(phase, momentumPhase)) {
        c.setIsSwiping(false);
        c.setHasTriggeredVerticalSwipeAction(false);
        c.setCycleSwipeReadyOnRelease(false);
        c.setHasTriggeredCycleThresholdHaptic(false);
        resetGesture(c.isExpanded() ? 0.45 : 0.35);
        return;
    }
    if (phase == EventPhase::began) {
        c.setHasTriggeredVerticalSwipeAction(false);
        c.setCycleSwipeReadyOnRelease(false);
        c.setHasTriggeredCycleThresholdHaptic(false);
    }

    // The two settings split the work: the toggle setting covers closing the open notch, the
    // dismiss setting covers the closed one.
    if (!(swipeToToggle && c.isExpanded()) && !(swipeToDismiss && !c.isExpanded())) return;
    if (c.hasNotification() || isLockedActivity() || isMomentumUnderWay(momentumPhase) || c.isSwiping()
        || c.hasTriggeredVerticalSwipeAction() || isPointerOnQuickPeekContent())
        return;

    if (c.gestureVerticalDirection() != NotchSwipeDirection::up) c.setGestureVerticalDirection(NotchSwipeDirection::up);
    // Marks the swipe as one on the quick peek. The flag is cleared when the peek has been
    // dismissed, or by the next downward step that passes its checks.
    if (c.isQuickPeeking() && !c.isExpanded()) c.setIsQuickPeekSwiping(true);

    double q = 0;
    const bool dismissing = swipeToDismiss && !c.isExpanded();
    // Dismissing takes 12 points of travel and closing takes 40, so a first step of -8 gives a
    // progress of 0.5 in one case and 0.15 in the other.
    if (!verticalStep(false, delta, dismissing ? 12 : 40, &q)) return;

    if (dismissing && c.hasLiveActivity()) {
        // No completion in the dismissing branches clears these two; they hold until the release
        // step, so one swipe dismisses one thing.
        c.setHasTriggeredVerticalSwipeAction(true);
        c.setIsSwiping(true);
        hapticTap();

        if (c.isQuickPeeking()) {
            // The quick peek goes; the live activity beside the notch stays.
            later([](const NotchSwipes&, NotchController& c) { c.endQuickPeek(0.35, 0); });
            // The vertical progress is left out here on purpose: the timer below takes it to 0
            // after 0.35, the same time given to endQuickPeek.
            later([](const NotchSwipes&, NotchController& c) {
                withAnimation(c.scheduler(), Animation::spring(0.35, 1.0), [&c] {
                    c.setGestureHorizontalScroll(0);
                    c.setGestureHorizontalProgress(0);
                    c.setGestureVerticalScroll(0);
                });
            });
            c.quickPeekResetDebounce.cancel();
            c.quickPeekResetDebounce = c.scheduler().after(0.35, [weak = QPointer(&c)] {
                if (!weak) return;
                withAnimation(weak->scheduler(), Animation::spring(0.2, 1.0), [&] { weak->setGestureVerticalProgress(0); });
                weak->setIsQuickPeekSwiping(false);
            });
            return;
        }
        // Returns without moving the gesture values, which the release step takes back to rest.
        if (c.liveActivity() == LiveActivity::isCalendar && neighbours->hasNextEventActivity()) {
            // Dismissing the event takes the calendar's live activity away by itself.
            neighbours->dismissNextEventActivity();
            return;
        }
        // Remembers that now playing was dismissed. showsNowPlaying looks for this entry, so
        // sideways swipes over the calendar stop skipping tracks.
        if (c.liveActivity() == LiveActivity::isPlaying) c.pushDismissedLiveActivity(LiveActivity::isPlaying);
        later([](const NotchSwipes&, NotchController& c) {
            c.endQuickPeek(0.4, 0);
            c.setLiveActivity(false, LiveActivity::none, false, std::nullopt, std::nullopt, {}, 0.4);
        });
        later([](const NotchSwipes&, NotchController& c) {
            withAnimation(c.scheduler(), Animation::spring(0.35, 1.0),
                          [&c] {
                              c.setGestureHorizontalScroll(0);
                              c.setGestureHorizontalProgress(0);
                              c.setGestureVerticalScroll(0);
                          },
                          [weak = QPointer(&c)] {
                              // The progress goes to 0 only when the spring has finished, after
                              // the scroll values.
                              if (weak) weak->setGestureVerticalProgress(0);
                          });
        });
        return;
    }

    // An upward swipe on the closed notch with nothing beside it only moves the values.
    if (!swipeToToggle || !c.isExpanded()) return;
    c.setHasTriggeredVerticalSwipeAction(true);
    c.setIsSwiping(true);
    // Set before setExpanded, so the flag is already up when the collapse begins.
    withAnimation(c.scheduler(), Animation::spring(0.4, 1.0), [&c] { c.setIsCollapsingSwipe(true); });
    hapticTap();
    c.setExpanded(false, false, false);
    later([](const NotchSwipes&, NotchController& c) {
        withAnimation(c.scheduler(), Animation::springWithDuration(0.45, 0.4), [&c] {
            c.setGestureVerticalScroll(0);
            c.setGestureVerticalProgress(0);
        });
        withAnimation(c.scheduler(), Animation::spring(0.45, 1.0), [&c] {
            c.setGestureHorizontalScroll(0);
            c.setGestureHorizontalProgress(0);
        });
        // Ends the swipe 0.45 after this turn, in step with the springs above. The timer is kept
        // on the controller so that a downward swipe that opens the notch again can cancel it.
        c.progressDebounce.cancel();
        c.progressDebounce = c.scheduler().after(0.45, [weak = QPointer(&c)] {
            if (!weak) return;
            weak->setIsSwiping(false);
            weak->setIsCollapsingSwipe(false);
        });
    });
}
