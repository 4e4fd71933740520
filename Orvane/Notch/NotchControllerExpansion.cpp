// Expand and collapse, and the now-playing output pane. Every deferred step belongs
// to one value of expandedTransitionGeneration, so a newer request voids the steps
// of an older one.
#include "Orvane/Notch/NotchController.h"

#include "Orvane/Notch/NotchNeighbours.h"
#include "Orvane/Notch/NotchStateMachineSupport.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

using namespace NotchStateMachine;

namespace {
void clear(TaskHandle& task)
{
    task.cancel();
    task = {};
}

// What the end of a collapse needs to know about the request that started it.
struct CollapseRequest {
    quint64 generation = 0;
    bool hadOutput = false;
    bool expanded = false;
    bool restoresLiveActivity = false;
    bool wasEnabled = false;
};

void finishCollapse(NotchController& c, const CollapseRequest& request)
{
    if (c.expandedTransitionGeneration != request.generation) return;
    c.setIsCollapsing(false);
    c.setUsesExpandedCornerRadius(false);
    withoutAnimation([&] { c.setHasExpandedBackdropLuma(false); });
    clear(c.backdropLumaTransitionTask);
    if (request.hadOutput) c.setControlStripSnapshotRefreshNonce(c.controlStripSnapshotRefreshNonce() + 1);

    // A real collapse (not a refused expansion) opens on today next time.
    if (!request.expanded && !c.neighbours().isCalendarSelectedDateToday())
        c.neighbours().selectCalendarDate(Clock::main().now().date());

    const std::optional<ExpandedActivity> override = c.notificationExpandedActivityOverride;
    const ExpandedActivity activity = override ? *override : resolvedExpandedActivity(c, false);
    c.setExpandedActivity(activity);

    // A notification asked for during the collapse owns the notch: the live activity
    // comes back when that notification closes, so restoring it here would drop it.
    const bool notificationPending = c.hasNotification() || c.notificationIntent() != NotchController::Notification::none;
    if (request.restoresLiveActivity && !notificationPending && !disabledSince(c, request.wasEnabled))
        restorePreferredLiveActivity(c, override);

    c.isExpandedFromNotification = false;
    c.notificationExpandedActivityOverride.reset();
    c.expandedTransitionTask = {};
}
}

bool NotchStateMachine::restorePreferredLiveActivity(NotchController& c, std::optional<ExpandedActivity> expandedOverride)
{
    using LiveActivity = NotchController::LiveActivity;
    NotchNeighbours& n = c.neighbours();
    LiveActivity activity = LiveActivity::none;
    if (n.isLockScreenActive()) activity = LiveActivity::isLocked;
    else if (n.shouldShowUpcomingEventActivity()) activity = LiveActivity::isCalendar;
    else if (n.shouldShowNowPlaying() && !c.dismissedLiveActivityStack.contains(LiveActivity::isPlaying))
        activity = LiveActivity::isPlaying;
    if (activity == LiveActivity::none) return false;
    c.setLiveActivity(true, activity, true, std::nullopt, expandedOverride, {}, 0.35);
    return true;
}

void NotchController::setExpanded(bool expanded, bool quick, bool restoresLiveActivity)
{
    // The adjustment preview freezes the notch in both directions.
    if (isAdjusting()) return;
    if (expanded) resetMediaKeyEdge();

    Scheduler& scheduler = m_env.scheduler;
    const Animation expandSpring = Animation::springWithDuration(0.45, hasNotification() ? 0.1 : 0.4);
    const double r = quick ? 0.25 : 0.4;
    const Animation collapseSpring = Animation::spring(r, 1.0);

    // A refused expansion (locked screen, nothing to show) is a collapse request.
    const bool target = expanded && resolvedExpandedActivity(*this, hasNotification()) != ExpandedActivity::none
        && !m_env.neighbours.isLocked();

    if (target == isExpanded()) {
        if (target ? isExpanding() : isCollapsing()) return;
        // Only a transition in the opposite direction is worth interrupting.
        if (!isExpanding() && !isCollapsing()) return;
    }

    clear(expandedTransitionTask);
    clear(expandedCornerRadiusTask);
    clear(progressiveBlurTransitionTask);
    clear(backdropLumaTransitionTask);
    const quint64 g = ++expandedTransitionGeneration;
    setIsExpanding(false);
    setIsCollapsing(false);
    setUsesExpandedCornerRadius(isExpanded() && !target);

    if (target) {
        if (hasNotification()) {
            isExpandedFromNotification = true;
            notificationExpandedActivityOverride.reset();
            notificationCloseDebounce.cancel();
            notificationRestoreDebounce.cancel();
            const ExpandedActivity a = resolvedExpandedActivity(*this, true);
            if (a != ExpandedActivity::none && a != expandedActivity()) withoutAnimation([&] { setExpandedActivity(a); });
            withAnimation(scheduler, Animation::spring(0.2, 1.0), [this] { setHasNotification(false); });
        } else {
            isExpandedFromNotification = false;
            notificationExpandedActivityOverride.reset();
            const ExpandedActivity a = resolvedExpandedActivity(*this, false);
            if (a != ExpandedActivity::none && a != expandedActivity()) withoutAnimation([&] { setExpandedActivity(a); });
        }
        if (isQuickPeeking()) endQuickPeek(0.4, 0.3 - 0.3);
        setIsExpanding(true);
        withAnimation(scheduler, expandSpring, [this] {
            setIsPressed(false);
            setIsExpanded(true);
        });

        expandedCornerRadiusTask = scheduler.after(0.02, [self = QPointer(this), g, expandSpring] {
            if (!self || self->expandedTransitionGeneration != g) return;
            withAnimation(self->m_env.scheduler, expandSpring, [&] { self->setUsesExpandedCornerRadius(true); });
            if (self->expandedTransitionGeneration == g) self->expandedCornerRadiusTask = {};
        });
        backdropLumaTransitionTask = scheduler.after(0.3, [self = QPointer(this), g] {
            if (!self || self->expandedTransitionGeneration != g) return;
            withoutAnimation([&] { self->setHasExpandedBackdropLuma(true); });
            if (self->expandedTransitionGeneration == g) self->backdropLumaTransitionTask = {};
        });
        progressiveBlurTransitionTask = scheduler.after(0, [self = QPointer(this), g] {
            if (!self || self->expandedTransitionGeneration != g) return;
            withAnimation(self->m_env.scheduler, Animation::spring(0.45, 1.0), [&] { self->setHasProgressiveBlur(true); });
            if (self->expandedTransitionGeneration == g) self->progressiveBlurTransitionTask = {};
        });
        expandedTransitionTask = scheduler.after(0.45 + 0.05, [self = QPointer(this), g] {
            if (!self || self->expandedTransitionGeneration != g) return;
            self->setIsExpanding(false);
            withoutAnimation([&] { self->setHasExpandedBackdropLuma(true); });
            clear(self->backdropLumaTransitionTask);
            self->expandedTransitionTask = {};
            const ExpandedActivity shown = self->expandedActivity();
            if (self->isExpanded() && (shown == ExpandedActivity::calendar || shown == ExpandedActivity::duo)
                && self->m_env.neighbours.isCalendarShowingToday() && self->showWeatherOnEmptyDay())
                self->m_env.neighbours.refreshWeather(true);
        });
    } else {
        setTopEdgeOpenStartedAt(QDateTime());
        const bool hadOutput = hasOutput();
        setOutputVisible(false, true);
        setIsCollapsing(true);
        setUsesExpandedCornerRadius(true);

        backdropLumaTransitionTask = scheduler.after(r, [self = QPointer(this), g] {
            if (!self || self->expandedTransitionGeneration != g) return;
            withoutAnimation([&] { self->setHasExpandedBackdropLuma(false); });
            if (self->expandedTransitionGeneration == g) self->backdropLumaTransitionTask = {};
        });
        const CollapseRequest request{g, hadOutput, expanded, restoresLiveActivity, isEnabled()};
        expandedTransitionTask = scheduler.after(0, [self = QPointer(this), request, collapseSpring] {
            if (!self || self->expandedTransitionGeneration != request.generation) return;
            withAnimation(
                self->m_env.scheduler, collapseSpring, [&] { self->setIsExpanded(false); },
                [self, request] {
                    if (self) finishCollapse(*self, request);
                });
        });
        withAnimation(scheduler, Animation::spring(r * 2.0 / 3.0, 1.0), [this] { setHasProgressiveBlur(false); });
    }

    setIsPressed(false);
    setIsMouseInsideLeftContent(false);
    setIsMouseInsideRightContent(false);
}

void NotchController::setOutputVisible(bool visible, bool quick)
{
    if (isAdjusting() || !isExpanded()) return;
    const Animation animation = visible ? Animation::springWithDuration(0.35, 0.3)
        : quick                         ? Animation::spring(0.15, 1.0)
                                        : Animation::springWithDuration(0.3, 0.3);
    // The pane follows on the next turn, after the change that asked for it.
    m_env.scheduler.post([self = QPointer(this), visible, animation] {
        if (!self) return;
        withAnimation(self->m_env.scheduler, animation, [&] { self->setHasOutput(visible); });
    });
}
