#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Notch/NotchNeighbours.h"
#include "Runtime/Animation.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

void NotchController::enable()
{
    // A fade-out still running must not take the panels away any more.
    ++disableTransitionNonce;
    const auto s = screen();
    if (!s) {
        refreshMediaKeyMonitoring();
        return;
    }
    setIsHidden(m_env.neighbours.shouldHideNotch(*this));
    if (!isEnabled()) setIsEnabled(true);
    showWindows(*s);
    setHidden(isHidden(), false);
    refreshMediaKeyMonitoring();
}

void NotchController::reload(bool rebuildingWindows)
{
    const auto s = screen();
    if (!s) {
        if (isEnabled()) performDisable(true);
        refreshMediaKeyMonitoring();
        return;
    }
    if (!isEnabled()) {
        enable();
        return;
    }
    if (rebuildingWindows) rebuildWindows(*s);
    else showWindows(*s);

    // A pill screen has no room for a quick peek's side content.
    const auto again = screen();
    if (!again || (!screenHasNotch(*again) && !forceSimulatedNotch())) {
        setIsQuickPeekSwiping(false);
        setIsMouseInsideLeftContent(false);
        if (isQuickPeeking()) endQuickPeek(0.2, 0.3);
    }
    refreshMediaKeyMonitoring();
}

void NotchController::disable(bool immediately)
{
    if (isEnabled()) performDisable(immediately);
    refreshMediaKeyMonitoring();
}

void NotchController::performDisable(bool immediately)
{
    const quint64 nonce = ++disableTransitionNonce;
    notificationCloseDebounce.cancel();
    notificationRestoreDebounce.cancel();
    quickPeekDebounce.cancel();
    adjustDebounce.cancel();
    mediaKeyEdgeRestoreDebounce.cancel();
    for (TaskHandle* task : {&visibilityDebounce, &progressiveBlurTransitionTask, &backdropLumaTransitionTask,
                             &expandedCornerRadiusTask}) {
        task->cancel();
        *task = {};
    }
    withoutAnimation([this] { setHasExpandedBackdropLuma(false); });
    resetMediaKeyEdge();
    dismissPresentations();
    setIsEnabled(false);
    setIsHidden(false);
    if (immediately) {
        withoutAnimation([this] { setIsVisible(false); });
        tearDownWindows();
        return;
    }
    withAnimation(
        m_env.scheduler, Animation::spring(0.3, 1.0), [this] { setIsVisible(false); },
        [self = QPointer(this), nonce] {
            if (self) self->finishDisable(nonce);
        });
}

void NotchController::finishDisable(quint64 nonce)
{
    // An enable during the fade keeps the panels.
    if (disableTransitionNonce == nonce && !isEnabled() && !isVisible()) tearDownWindows();
}

void NotchController::setHidden(bool hidden, bool animated)
{
    visibilityDebounce.cancel();
    visibilityDebounce = {};
    setAnimateNonNotchCutoutTransition(animated);
    if (hidden) {
        setIsMouseInside(false);
        setIsMouseInsideLeftContent(false);
        setIsMouseInsideRightContent(false);
    }
    if (hasSimulatedNotch() && !hidden && animated) {
        // The simulated notch comes back a moment after its cutout has started.
        visibilityDebounce = m_env.scheduler.after(0.05, [self = QPointer(this)] {
            if (!self) return;
            self->applyVisibility(false, true);
            self->visibilityDebounce = {};
        });
        return;
    }
    applyVisibility(hidden, animated);
}

void NotchController::applyVisibility(bool hidden, bool animated)
{
    Animation animation;
    if (hasSimulatedNotch()) animation = Animation::spring(0.3, 1.0);
    else if (!hidden) animation = Animation::springWithDuration(0.3, 0.35);
    else animation = Animation::springWithDuration(0.25, 0.3 - 0.25);   // bounce 0.04999999999999999, as computed
    if (!animated) {
        withoutAnimation([this, hidden] { setIsVisible(!hidden); });
        return;
    }
    withAnimation(m_env.scheduler, animation, [this, hidden] { setIsVisible(!hidden); });
}

bool NotchController::needsMediaKeyMonitoring() const
{
    if (!isEnabled() || isHidden()) return false;
    return enableBrightness() || enableVolume() || enableNowPlaying()
        || (enableLockScreen() && allowNowPlayingWidgetWhenLocked());
}

void NotchController::refreshMediaKeyMonitoring()
{
    // One interception serves every display, so the coordinator decides for all
    // of them; a detached controller is never enabled and has no say.
    if (m_coordinator) m_coordinator->refreshMediaKeyMonitoring();
}

void NotchController::resetMediaKeyEdge()
{
    mediaKeyEdgeRestoreDebounce.cancel();
    if (mediaKeyEdgeScroll() != 0) withoutAnimation([this] { setMediaKeyEdgeScroll(0); });
}

void NotchController::dismissPresentations()
{
    resetMediaKeyEdge();
    if (isExpanded()) setExpanded(false, false, false);
    if (hasLiveActivity()) hideLiveActivity(0.35, {});
    if (hasNotification()) showNotification(false, Notification::none, false, {}, 0.35, 0);
}

void NotchController::hideLiveActivity(double duration, std::function<void()> completion)
{
    setLiveActivityIntent(LiveActivity::none);
    if (isQuickPeeking()) endQuickPeek(duration, -0.2);
    withAnimation(
        m_env.scheduler, Animation::springWithDuration(duration, -0.2),
        [this] {
            setHasLiveActivity(false);
            setLiveActivity(LiveActivity::none);
        },
        [self = QPointer(this), completion = std::move(completion)] {
            if (self) self->liveActivityDidHide(completion);
        });
}

void NotchController::endQuickPeek(double duration, double bounce)
{
    quickPeekDebounce.cancel();
    ++quickPeekGeneration;
    withAnimation(m_env.scheduler, Animation::springWithDuration(duration, bounce), [this] { setIsQuickPeeking(false); });
}
