// Live activities beside the notch: priorities, show and hide, the hand-over from a
// notification, dismissal and restore.
#include "Orvane/Notch/NotchController.h"

#include "Orvane/Notch/NotchNeighbours.h"
#include "Orvane/Notch/NotchStateMachineSupport.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

using namespace NotchStateMachine;

int NotchStateMachine::priority(NotchController::LiveActivity activity)
{
    using LiveActivity = NotchController::LiveActivity;
    switch (activity) {
    case LiveActivity::isLocked: return 1;
    case LiveActivity::isAdjusting: return 2;
    case LiveActivity::isCalendar: return 3;
    case LiveActivity::isPlaying: return 4;
    case LiveActivity::none: return 5;
    }
    return 5;
}

NotchController::LiveActivity NotchController::preferredLiveActivity() const
{
    if (m_env.neighbours.isLockScreenActive()) return LiveActivity::isLocked;
    if (m_env.neighbours.shouldShowUpcomingEventActivity()) return LiveActivity::isCalendar;
    if (m_env.neighbours.shouldShowNowPlaying())
        return dismissedLiveActivityStack.contains(LiveActivity::isPlaying) ? LiveActivity::none : LiveActivity::isPlaying;
    return LiveActivity::none;
}

NotchController::LiveActivity NotchController::currentLiveActivityContext() const
{
    if (hasLiveActivity()) return liveActivity();
    // A notification stands in for the live activity it displaced.
    if (hasNotification()) return preferredLiveActivity();
    return LiveActivity::none;
}

bool NotchController::canPresentLiveActivity(LiveActivity activity, bool force) const
{
    // A dismissed track stays away even from forced requests.
    if (activity == LiveActivity::isPlaying && dismissedLiveActivityStack.contains(LiveActivity::isPlaying)) return false;
    if (force) return true;
    const LiveActivity current = currentLiveActivityContext();
    if (current == LiveActivity::none) return true;
    return priority(activity) < priority(current);
}

bool NotchController::hasPresentableContent() const
{
    if (hasNotification() || hasLiveActivity() || idleActivity() == ExpandedActivity::none) return true;
    return effectiveIdleActivity() != ExpandedActivity::none;
}

void NotchController::setLiveActivity(bool isShowing, LiveActivity activity, bool force, std::optional<bool> animated,
                                      std::optional<ExpandedActivity> expandedActivityOverride,
                                      std::function<void()> completion, double duration)
{
    // While the adjustment preview runs, only it may be shown.
    if (activity != LiveActivity::isAdjusting && isAdjusting() && isShowing) return;

    const double d = duration;
    const Animation show = showSpring(d);
    const Animation hide = hideSpring(d);

    if (!animated) {
        const auto s = screen();
        if (s && screenHasNotch(*s)) animated = true;
        else if (s && forceSimulatedNotch()) animated = true;
        else if (!isVisible()) animated = true;
        // A visible pill with nothing to present takes new content without a transition.
        else animated = hasPresentableContent();
    }

    if (!isShowing) {
        hideLiveActivity(d, std::move(completion));
        return;
    }

    if (!canPresentLiveActivity(activity, force)) {
        setLiveActivityIntent(LiveActivity::none);
        return;
    }
    setLiveActivityIntent(activity);
    notificationCloseDebounce.cancel();
    notificationRestoreDebounce.cancel();
    setIsWidening(true);
    setShouldResetSwipes(true);

    const bool wasEnabled = isEnabled();
    const auto showActivity = [self = QPointer(this), activity, isAnimated = *animated, show, wasEnabled,
                               expandedActivityOverride, completion](bool deferred) {
        if (!self) return;
        if (deferred && disabledSince(*self, wasEnabled)) {
            // Disabled while waiting: nothing may come back onto this display.
            if (self->liveActivityIntent() == activity) self->setLiveActivityIntent(LiveActivity::none);
            self->setIsWidening(false);
            return;
        }
        if (self->liveActivityIntent() != activity) {
            if (self->liveActivityIntent() == LiveActivity::none) self->setIsWidening(false);
            return;
        }
        if (self->hasNotification()) return;   // a notification arrived meanwhile

        const auto showStep = [&] {
            self->setLiveActivity(activity);
            const std::optional<ExpandedActivity> o =
                expandedActivityOverride ? expandedActivityOverride : self->notificationExpandedActivityOverride;
            if (o) {
                self->setExpandedActivity(*o);
            } else {
                if (self->mostRecentActivity()) {
                    if (activity == LiveActivity::isPlaying) self->setIdleActivity(ExpandedActivity::nowPlaying);
                    else if (activity == LiveActivity::isCalendar) self->setIdleActivity(ExpandedActivity::calendar);
                }
                if (!self->isExpanded()) self->updateExpandedActivity(activity);
            }
            self->setHasLiveActivity(true);
            if (completion) completion();
        };
        const auto afterShow = [self, activity] {
            if (!self) return;
            self->setIsWidening(false);
            if (self->liveActivityIntent() == activity) self->setLiveActivityIntent(LiveActivity::none);
        };
        if (isAnimated) {
            withAnimation(self->m_env.scheduler, show, showStep, afterShow);
        } else {
            withoutAnimation(showStep);
            afterShow();
        }
    };

    const bool otherActivityShown = hasLiveActivity() && liveActivity() != activity;
    if (!hasNotification() && !otherActivityShown) {
        showActivity(false);
        return;
    }

    if (isQuickPeeking()) endQuickPeek(d, -0.2);
    if (hasNotification()) {
        // A close with a completion brings nothing back by itself.
        showNotification(false, Notification::none, false, [showActivity] { showActivity(true); }, d, 0);
        return;
    }
    withAnimation(m_env.scheduler, hide, [this] { setHasLiveActivity(false); }, [showActivity] { showActivity(true); });
}

void NotchController::liveActivityDidHide(std::function<void()> completion)
{
    const bool hadCompletion = bool(completion);
    if (!hadCompletion) setIsWidening(false);
    else completion();
    m_env.scheduler.post([self = QPointer(this), hadCompletion] {
        if (!self) return;
        if (!self->isExpanded()) self->updateExpandedActivity(LiveActivity::none);
        if (hadCompletion && !self->hasNotification() && !self->hasLiveActivity() && self->isWidening())
            self->setIsWidening(false);
    });
}

void NotchController::updateExpandedActivity(LiveActivity activity)
{
    ExpandedActivity next = expandedActivity();   // kept for a value outside the cases
    if (isDuoIdleActivityForced()) {
        next = ExpandedActivity::duo;
    } else {
        switch (activity) {
        case LiveActivity::none: next = effectiveIdleActivity(); break;
        case LiveActivity::isPlaying: next = availableExpandedActivity().value_or(ExpandedActivity::nowPlaying); break;
        case LiveActivity::isCalendar: next = availableExpandedActivity().value_or(ExpandedActivity::calendar); break;
        case LiveActivity::isLocked:
        case LiveActivity::isAdjusting: return;
        }
    }
    setExpandedActivity(next);
}

void NotchController::pushDismissedLiveActivity(LiveActivity activity)
{
    if (activity == LiveActivity::isPlaying) {
        dismissedLiveActivityStack.removeAll(LiveActivity::isPlaying);
        dismissedLiveActivityStack.append(LiveActivity::isPlaying);
    } else if (activity == LiveActivity::isCalendar) {
        dismissedLiveActivityStack.append(LiveActivity::isCalendar);
    }
}

bool NotchController::restoreLiveActivity()
{
    NotchNeighbours& n = m_env.neighbours;
    bool walkAgain = true;
    while (walkAgain) {
        walkAgain = false;
        for (qsizetype i = dismissedLiveActivityStack.size() - 1; i >= 0; --i) {
            const LiveActivity entry = dismissedLiveActivityStack.at(i);
            if (entry == LiveActivity::isPlaying && n.shouldShowNowPlaying() && liveActivity() != LiveActivity::isPlaying) {
                dismissedLiveActivityStack.removeAll(LiveActivity::isPlaying);
                setLiveActivity(true, LiveActivity::isPlaying, true, std::nullopt, std::nullopt, {}, 0.35);
                return true;
            }
            if (entry == LiveActivity::isCalendar && n.hasDismissedEventSignatures()
                && liveActivity() != LiveActivity::isCalendar) {
                if (n.undoLastEventDismissal()) {
                    // The calendar presents its event again through its own path.
                    dismissedLiveActivityStack.removeAt(i);
                    return true;
                }
                dismissedLiveActivityStack.removeAll(LiveActivity::isCalendar);
                walkAgain = true;
                break;
            }
        }
    }

    LiveActivity activity = LiveActivity::none;
    if (n.isLockScreenActive()) activity = LiveActivity::isLocked;
    else if (n.shouldShowNowPlaying() && !dismissedLiveActivityStack.contains(LiveActivity::isPlaying))
        activity = LiveActivity::isPlaying;
    else if (n.shouldShowUpcomingEventActivity()) activity = LiveActivity::isCalendar;
    if (activity == LiveActivity::none) return false;
    setLiveActivity(true, activity, false, std::nullopt, std::nullopt, {}, 0.35);
    return true;
}
