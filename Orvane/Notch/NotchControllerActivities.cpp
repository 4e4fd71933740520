// Expanded and idle activities: the configured idle activity and its effective
// value, what has content now, the cycle through activities and the reaction to a
// change of the idle-activity setting.
#include "Orvane/Notch/NotchController.h"

#include "Orvane/Notch/NotchNeighbours.h"
#include "Orvane/Notch/NotchStateMachineSupport.h"

namespace {
Animation activitySwitchSpring() { return Animation::springWithDuration(0.35, 0.35); }
}

bool NotchController::isDuoIdleActivityForced() const
{
    return !mostRecentActivity() && forceEnableActivity() && idleActivity() == ExpandedActivity::duo
        && ::isEnabled(ExpandedActivity::duo);
}

ExpandedActivity NotchController::effectiveIdleActivity() const
{
    const ExpandedActivity idle = idleActivity();
    if (idle == ExpandedActivity::none) return ExpandedActivity::none;
    if (isDuoIdleActivityForced()) return ExpandedActivity::duo;
    if (::isEnabled(idle)) return idle;
    return ExpandedActivity::none;
}

QList<ExpandedActivity> NotchController::availableExpandedActivities() const
{
    QList<ExpandedActivity> list;
    if (m_env.neighbours.isNowPlayingAvailable()) list.append(ExpandedActivity::nowPlaying);
    if (m_env.neighbours.hasRelevantEventActivity()) list.append(ExpandedActivity::calendar);
    return list;
}

std::optional<ExpandedActivity> NotchController::availableExpandedActivity() const
{
    const QList<ExpandedActivity> available = availableExpandedActivities();
    if (available.isEmpty()) return std::nullopt;
    // A single source shows even when dismissed; dismissals only decide between two.
    if (available.size() == 1) return available.first();
    const bool calendar = !m_env.neighbours.hasDismissedEventSignatures();
    const bool nowPlaying = !dismissedLiveActivityStack.contains(LiveActivity::isPlaying);
    if (calendar && nowPlaying) return ExpandedActivity::duo;
    if (calendar) return ExpandedActivity::calendar;
    if (nowPlaying) return ExpandedActivity::nowPlaying;
    return std::nullopt;
}

std::optional<ExpandedActivity> NotchController::expandedActivityForLiveActivity(LiveActivity activity) const
{
    if (isDuoIdleActivityForced()) return ExpandedActivity::duo;
    switch (activity) {
    case LiveActivity::none: return effectiveIdleActivity();
    case LiveActivity::isPlaying: return availableExpandedActivity().value_or(ExpandedActivity::nowPlaying);
    case LiveActivity::isCalendar: return availableExpandedActivity().value_or(ExpandedActivity::calendar);
    case LiveActivity::isLocked:
    case LiveActivity::isAdjusting: return std::nullopt;
    }
    return std::nullopt;
}

ExpandedActivity NotchStateMachine::resolvedExpandedActivity(const NotchController& c, bool notificationVariant)
{
    if (c.isDuoIdleActivityForced()) return ExpandedActivity::duo;
    if (notificationVariant) {
        const auto forDisplaced = c.expandedActivityForLiveActivity(c.notificationLiveActivityContext);
        if (forDisplaced && *forDisplaced != ExpandedActivity::none) return *forDisplaced;
    }
    return c.availableExpandedActivity().value_or(c.effectiveIdleActivity());
}

QList<ExpandedActivity> NotchController::cyclableExpandedActivities() const
{
    QList<ExpandedActivity> list;
    for (ExpandedActivity a : {ExpandedActivity::nowPlaying, ExpandedActivity::calendar})
        if (::isEnabled(a)) list.append(a);
    if (isDuoIdleActivityForced() || (idleActivity() == ExpandedActivity::duo && ::isEnabled(ExpandedActivity::duo))
        || availableExpandedActivity() == ExpandedActivity::duo)
        list.append(ExpandedActivity::duo);
    return list;
}

std::optional<ExpandedActivity> NotchController::nextExpandedActivity(ExpandedActivity current) const
{
    const QList<ExpandedActivity> list = cyclableExpandedActivities();
    if (list.size() < 2) return std::nullopt;
    const qsizetype i = list.indexOf(current);
    if (i < 0) return list.first();
    const ExpandedActivity next = list.at((i + 1) % list.size());
    if (next == current) return std::nullopt;
    return next;
}

void NotchController::switchExpandedActivity(ExpandedActivity activity)
{
    // Every switch runs the expanded view's transition, even onto the same activity.
    setExpandedActivityTransitionNonce(expandedActivityTransitionNonce() + 1);
    setExpandedActivity(activity);
}

bool NotchController::cycleExpandedActivity()
{
    if (!isFullyExpanded()) return false;
    if (cyclableExpandedActivities().size() < 2) return false;
    const ExpandedActivity current = expandedActivity();
    const std::optional<ExpandedActivity> next = nextExpandedActivity(current);
    if (!next) return false;

    if (*next != ExpandedActivity::nowPlaying && hasOutput() && current == ExpandedActivity::nowPlaying)
        setOutputVisible(false, false);
    if (mostRecentActivity() && !hasLiveActivity() && idleActivity() != *next) {
        // The settings observers call idleActivityDidChange for this write; it must
        // recognise it as ours.
        pendingCycleIdleActivity = *next;
        setIdleActivity(*next);
    }
    if (isExpandedFromNotification) notificationExpandedActivityOverride = *next;
    withAnimation(m_env.scheduler, activitySwitchSpring(), [this, next] { switchExpandedActivity(*next); });
    return true;
}

void NotchController::idleActivityDidChange()
{
    if (pendingCycleIdleActivity && *pendingCycleIdleActivity == idleActivity()) {
        pendingCycleIdleActivity.reset();
        return;
    }
    pendingCycleIdleActivity.reset();

    ExpandedActivity a;
    if (hasNotification()) a = NotchStateMachine::resolvedExpandedActivity(*this, true);
    else if (hasLiveActivity() || isExpanded()) a = NotchStateMachine::resolvedExpandedActivity(*this, false);
    else a = effectiveIdleActivity();

    if (hasOutput() && a != ExpandedActivity::nowPlaying) setOutputVisible(false, true);
    if (expandedActivity() == a) return;
    if (isFullyExpanded()) withAnimation(m_env.scheduler, activitySwitchSpring(), [this, a] { switchExpandedActivity(a); });
    else withoutAnimation([this, a] { setExpandedActivity(a); });
}
