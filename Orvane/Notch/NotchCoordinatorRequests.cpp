// How the other subsystems' requests reach the controllers: one display or every
// target display, and which controller runs the caller's completion.
#include "Orvane/Notch/NotchCoordinator.h"

#include "Orvane/Notch/NotchNeighbours.h"
#include "Runtime/Animation.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

namespace {
using Notification = NotchController::Notification;
using LiveActivity = NotchController::LiveActivity;
using QuickPeek = NotchController::QuickPeek;

// An empty `v` matches whatever notification is up, while a value matches only that one. The hide
// paths rely on this to turn "hide anything" and "hide this one" into the same filter.
bool showsNotification(const NotchController* c, std::optional<Notification> v)
{
    return c->hasNotification() && (!v || c->notification() == *v);
}
bool showsLiveActivity(const NotchController* c, std::optional<LiveActivity> v)
{
    return c->hasLiveActivity() && (!v || c->liveActivity() == *v);
}
// Tests `isQuickPeeking()` as well as the value, because `quickPeek()` still holds the last peek
// after it has ended.
bool showsQuickPeek(const NotchController* c, std::optional<QuickPeek> v)
{
    return c->isQuickPeeking() && (!v || c->quickPeek() == *v);
}

// Serves a list in order; only the last controller gets the caller's completion,
// and an empty list runs it at once.
template <class Serve>
void serveList(const QList<NotchController*>& list, std::function<void()> completion, Serve serve)
{
    // Nothing to serve counts as done, so a caller waiting on its completion still hears back when
    // no controller matched.
    if (list.isEmpty()) {
        if (completion) completion();
        return;
    }
    // With three controllers, indexes 0 and 1 get an empty function and index 2 gets the
    // completion, so it is handed over once however many displays are served. It follows the last
    // controller alone and does not wait for the others.
    for (qsizetype i = 0; i < list.size(); ++i)
        serve(list[i], i == list.size() - 1 ? completion : std::function<void()>());
}
}

// selectors

NotchController* NotchCoordinator::controllerForNotification(bool isShowing, Notification notification,
                                                             const std::optional<QString>& displayUUID)
{
    // A named display wins outright, even if another one already shows the notification.
    // `isShowing` doubles as the create flag, so a hide request never asks for a new controller.
    if (displayUUID) return controller(displayUUID, isShowing);
    if (isShowing || notification != Notification::none) {
        for (NotchController* c : controllers(false))
            if (showsNotification(c, notification)) return c;
        // No controller shows the notification yet. Showing may create the controller it needs,
        // while hiding settles for the existing primary one, which can be null.
        return isShowing ? controller(std::nullopt, true) : existingPrimaryController();
    }
    return existingPrimaryController();
}

// Unlike the notification selector, this one searches before it looks at `displayUUID`. If display
// A shows `isPlaying` and a request names display B, A's controller is returned. The named display
// decides only when no controller shows the activity, or when hiding with `none`, which skips the
// search.
NotchController* NotchCoordinator::controllerForLiveActivity(bool isShowing, LiveActivity activity,
                                                             const std::optional<QString>& displayUUID)
{
    if (isShowing || activity != LiveActivity::none) {
        // The display that already shows it keeps it, even when another was named.
        for (NotchController* c : controllers(false))
            if (showsLiveActivity(c, activity)) return c;
    }
    return controller(displayUUID, isShowing);
}

NotchController* NotchCoordinator::controllerForQuickPeek(bool isShowing, QuickPeek quickPeek,
                                                          const std::optional<QString>& displayUUID)
{
    // Only ending a specific peek searches for its holder. Showing one, or ending with `none`,
    // goes by the requested display.
    if (!isShowing && quickPeek != QuickPeek::none) {
        for (NotchController* c : controllers(false))
            if (c->quickPeek() == quickPeek) return c;
    }
    return controller(displayUUID, isShowing);
}

// routed requests

void NotchCoordinator::showNotification(bool isShowing, Notification notification, bool force,
                                        const std::optional<QString>& displayUUID, std::function<void()> completion,
                                        double animationDuration, double duration)
{
    const auto forward = [=](NotchController* c, std::function<void()> done) {
        c->showNotification(isShowing, notification, force, std::move(done), animationDuration, duration);
    };
    // A named display is served alone, whatever the display setting says. The other displays are
    // closed first, compared against the UUID of the controller actually chosen, so the one about
    // to show is never closed.
    if (displayUUID) {
        NotchController* target = controllerForNotification(isShowing, notification, displayUUID);
        if (!target) return;
        // A heads-up display moved to another display leaves the old one.
        if (isShowing && notification != Notification::none)
            closeNotificationOnOtherDisplays(notification, target->displayUUID(), animationDuration);
        forward(target, std::move(completion));
        return;
    }
    const bool all = showOnDisplay() == DisplayType::allDisplays;
    // In all-displays mode a show request reaches every target, creating controllers that are
    // still lacking.
    if (all && isShowing) return serveList(controllers(true), std::move(completion), forward);
    if (!isShowing) {
        // Hiding `none` means hiding whatever is up, in either display mode, so the list takes
        // every target controller with a notification of any kind.
        if (notification == Notification::none) {
            QList<NotchController*> list;
            for (NotchController* c : controllers(false))
                if (showsNotification(c, std::nullopt)) list.append(c);
            return serveList(list, std::move(completion), [=](NotchController* c, std::function<void()> done) {
                c->showNotification(false, Notification::none, force, std::move(done), animationDuration, duration);
            });
        }
        // Hiding a specific notification on all displays touches only the controllers showing it.
        // A display with a different notification keeps it.
        if (all) {
            QList<NotchController*> list;
            for (NotchController* c : controllers(false))
                if (showsNotification(c, notification)) list.append(c);
            return serveList(list, std::move(completion), forward);
        }
    }
    // What remains is single-display mode, either showing something or hiding a specific
    // notification. A null target ends the request without running the completion.
    if (NotchController* target = controllerForNotification(isShowing, notification, std::nullopt))
        forward(target, std::move(completion));
}

void NotchCoordinator::closeNotificationOnOtherDisplays(Notification notification, const QString& displayUUID,
                                                        double animationDuration)
{
    // Each close carries an empty completion, so the caller's own completion is tied only to the
    // display that takes the notification over.
    for (NotchController* c : controllers(false)) {
        if (c->displayUUID() == displayUUID || !showsNotification(c, notification)) continue;
        c->showNotification(false, Notification::none, false, {}, animationDuration, 0);
    }
}

void NotchCoordinator::setLiveActivity(bool isShowing, LiveActivity activity, bool force, std::optional<bool> animated,
                                       const std::optional<QString>& displayUUID, std::function<void()> completion,
                                       double duration)
{
    const auto forward = [=](NotchController* c, std::function<void()> done) {
        c->setLiveActivity(isShowing, activity, force, animated, std::nullopt, std::move(done), duration);
    };
    // A hide list performs the hide steps on each controller itself.
    const auto hide = [=](NotchController* c, std::function<void()> done) { c->hideLiveActivity(duration, std::move(done)); };
    // No closing on other displays is needed here, because the selector returns the display that
    // already shows the activity instead of starting it a second time.
    if (displayUUID) {
        if (NotchController* target = controllerForLiveActivity(isShowing, activity, displayUUID))
            forward(target, std::move(completion));
        return;
    }
    const bool all = showOnDisplay() == DisplayType::allDisplays;
    if (all && isShowing) return serveList(controllers(true), std::move(completion), forward);
    // Hiding `none` clears every target showing any activity, in both modes. Hiding `isPlaying`
    // takes this branch only in all-displays mode and then skips displays showing something else;
    // in single-display mode it falls through to the selector below.
    if (!isShowing && (activity == LiveActivity::none || all)) {
        QList<NotchController*> list;
        // The explicit optional is required: `std::nullopt` and a plain `LiveActivity` have no
        // common type for the conditional operator.
        const auto wanted = activity == LiveActivity::none ? std::nullopt : std::optional<LiveActivity>(activity);
        for (NotchController* c : controllers(false))
            if (showsLiveActivity(c, wanted)) list.append(c);
        return serveList(list, std::move(completion), hide);
    }
    if (NotchController* target = controllerForLiveActivity(isShowing, activity, std::nullopt))
        forward(target, std::move(completion));
}

void NotchCoordinator::showQuickPeek(bool isShowing, QuickPeek quickPeek, bool bouncy,
                                     const std::optional<QString>& displayUUID, double animationDuration,
                                     double bounceOffset, double duration)
{
    const auto forward = [=](NotchController* c, std::function<void()>) {
        c->showQuickPeek(isShowing, quickPeek, bouncy, animationDuration, bounceOffset, duration);
    };
    // An end list ends each peek inline; `quickPeek` keeps its value.
    const auto end = [=](NotchController* c, std::function<void()>) { c->endQuickPeek(animationDuration, bounceOffset + 0.3); };
    if (displayUUID) {
        if (NotchController* target = controllerForQuickPeek(isShowing, quickPeek, displayUUID)) forward(target, {});
        return;
    }
    const bool all = showOnDisplay() == DisplayType::allDisplays;
    if (all && isShowing) return serveList(controllers(true), {}, forward);
    // Same split as for live activities, but peeks have no completion, so an empty list simply
    // does nothing.
    if (!isShowing && (quickPeek == QuickPeek::none || all)) {
        QList<NotchController*> list;
        const auto wanted = quickPeek == QuickPeek::none ? std::nullopt : std::optional<QuickPeek>(quickPeek);
        for (NotchController* c : controllers(false))
            if (showsQuickPeek(c, wanted)) list.append(c);
        return serveList(list, {}, end);
    }
    if (NotchController* target = controllerForQuickPeek(isShowing, quickPeek, std::nullopt)) forward(target, {});
}

void NotchCoordinator::syncLiveActivities()
{
    // One activity on any registered controller is enough to leave everything as it is; this only
    // fills an empty notch.
    for (NotchController* c : registryControllers())
        if (c->hasLiveActivity()) return;
    LiveActivity activity;
    // The order is the priority. With the screen locked while music plays, `isLocked` is chosen,
    // and the calendar gets its turn only when neither of the others applies.
    if (m_neighbours.isLockScreenActive()) activity = LiveActivity::isLocked;
    else if (m_neighbours.shouldShowNowPlaying()) activity = LiveActivity::isPlaying;
    else if (m_neighbours.shouldShowUpcomingEventActivity()) activity = LiveActivity::isCalendar;
    else return;
    setLiveActivity(true, activity, true, std::nullopt, std::nullopt, {}, 0.35);
}

bool NotchCoordinator::restoreLiveActivity()
{
    // The primary display is asked first and the search stops at the first success, so one call
    // restores on at most one display.
    if (NotchController* primary = existingPrimaryController(); primary && primary->restoreLiveActivity()) return true;
    for (NotchController* c : controllers(false))
        if (c->restoreLiveActivity()) return true;
    return false;
}

bool NotchCoordinator::hasRestorableLiveActivity() const
{
    for (NotchController* c : registryControllers()) {
        if (c->hasLiveActivity()) continue;
        // A dismissed entry counts only while its source still backs it. An `isPlaying` entry is
        // ignored once now playing no longer wants to show, and the controller can then qualify
        // only through another entry or its preferred activity.
        for (LiveActivity entry : c->dismissedLiveActivityStack) {
            if (entry == LiveActivity::isCalendar && m_neighbours.hasDismissedEventSignatures()
                && c->liveActivity() != LiveActivity::isCalendar)
                return true;
            if (entry == LiveActivity::isPlaying && m_neighbours.shouldShowNowPlaying()
                && c->liveActivity() != LiveActivity::isPlaying)
                return true;
        }
        if (c->preferredLiveActivity() != LiveActivity::none) return true;
    }
    return false;
}

bool NotchCoordinator::isNowPlayingDismissed() const
{
    // One display with the dismissal is enough, even if the others never had it.
    for (NotchController* c : registryControllers())
        if (c->dismissedLiveActivityStack.contains(LiveActivity::isPlaying)) return true;
    return false;
}

void NotchCoordinator::releaseMediaKeyEdge()
{
    for (NotchController* c : controllers(false)) {
        // Cancelling before rescheduling makes repeated calls push the restore back: a second call
        // 0.01 after the first moves it from 0.025 to 0.035. It also happens when the scroll is
        // already 0, so no stale restore stays pending.
        c->mediaKeyEdgeRestoreDebounce.cancel();
        if (c->mediaKeyEdgeScroll() == 0) continue;
        c->mediaKeyEdgeRestoreDebounce = m_scheduler.after(0.025, [weak = QPointer(c)] {
            // The controller may be destroyed during the delay, which clears the `QPointer`, or
            // its scroll may have returned to 0 by other means. Either way there is nothing to
            // animate.
            if (!weak || weak->mediaKeyEdgeScroll() == 0) return;
            withAnimation(weak->scheduler(), Animation::springWithDuration(0.45, 0.4),
                          [&] { weak->setMediaKeyEdgeScroll(0); });
        });
    }
}

NotchController* NotchCoordinator::notchedController(const std::optional<QString>& displayUUID, bool create)
{
    // This runs before the primary lookup, so with `create` set, the lookup can find a controller
    // made by this very call.
    const QList<NotchController*> list = controllers(create);
    if (!displayUUID) {
        if (NotchController* primary = existingPrimaryController(); primary && primary->hasNotch()) return primary;
        for (NotchController* c : list)
            if (c->hasNotch()) return c;
        return nullptr;
    }
    // A named display gets no fallback: without a notch there the answer is null, even if another
    // display has one.
    for (NotchController* c : list)
        if (c->displayUUID() == *displayUUID && c->hasNotch()) return c;
    return nullptr;
}

// aggregate readers

NotchController::LiveActivity NotchCoordinator::liveActivity() const
{
    // An existing primary controller answers alone, even with `none`, so an activity on a second
    // display is not reported then. The registry is consulted only when there is no primary
    // controller.
    if (NotchController* primary = existingPrimaryController()) return primary->liveActivity();
    for (NotchController* c : registryControllers())
        if (c->hasLiveActivity()) return c->liveActivity();
    return LiveActivity::none;
}

NotchController::Notification NotchCoordinator::notification() const
{
    if (NotchController* primary = existingPrimaryController()) return primary->notification();
    for (NotchController* c : registryControllers())
        if (c->hasNotification()) return c->notification();
    return Notification::none;
}

NotchController::Notification NotchCoordinator::notificationIntent() const
{
    if (NotchController* primary = existingPrimaryController()) return primary->notificationIntent();
    // Tests the intent itself and not `hasNotification()`, so an intent is found whether or not
    // its notification is on screen.
    for (NotchController* c : registryControllers())
        if (c->notificationIntent() != Notification::none) return c->notificationIntent();
    return Notification::none;
}
