// Notifications of the notch: showing, the close timer, the repeat guard of the
// closing window, the hand-over from a live activity and the restore afterwards.
#include "Orvane/Notch/NotchController.h"

#include "Orvane/Notch/NotchNeighbours.h"
#include "Orvane/Notch/NotchStateMachineSupport.h"
#include "Platform/Accessibility/AccessibilityTrust.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

#include <algorithm>

using namespace NotchStateMachine;

namespace {
bool isHeadsUpDisplay(NotchController::Notification notification)
{
    return notification == NotchController::Notification::didChangeVolume
        || notification == NotchController::Notification::didChangeBrightness;
}

bool isProcessTrusted() { return Platform::current().get<AccessibilityTrust>().isProcessTrusted(); }
}

bool NotchController::isNotificationAllowed(Notification notification) const
{
    NotchNeighbours& n = m_env.neighbours;
    switch (notification) {
    case Notification::isCharging:
    case Notification::isLowBattery:
    case Notification::isLowPowerMode: return n.isBatteryAllowed();
    case Notification::didConnectAirPods:
    case Notification::isLowAirPodsBattery: return n.shouldShowConnectivityActivity();
    case Notification::isFocus: return n.shouldShowFocusActivity();
    case Notification::didChangeVolume: return isProcessTrusted() && n.isVolumeAllowed();
    case Notification::didChangeBrightness: return isProcessTrusted() && n.isBrightnessAllowed();
    case Notification::timeToLeave: return n.shouldShowTimeToLeave();
    case Notification::none: return false;
    }
    return false;
}

void NotchController::showNotification(bool isShowing, Notification notification, bool force,
                                       std::function<void()> completion, double animationDuration, double duration)
{
    // The adjustment preview owns the notch; only a close gets through.
    if (isAdjusting() && isShowing) return;

    const double d = animationDuration;
    const Animation show = showSpring(d);
    const Animation hide = hideSpring(d);
    Scheduler& scheduler = m_env.scheduler;

    if (notificationIntent() != notification) setNotificationIntent(notification);

    if (!isShowing) {
        notificationCloseDebounce.cancel();
        notificationRestoreDebounce.cancel();
        notificationClosingType = this->notification();
        notificationClosingUntil = scheduler.now() + std::max(d, 0.0);

        // The hide runs on its own turn; a show accepted before then (a new
        // generation) keeps the notch, so the close must leave it alone.
        const quint64 generation = notificationCloseGeneration;
        scheduler.post([self = QPointer(this), generation, hide, completion] {
            if (!self || self->notificationCloseGeneration != generation) return;
            withAnimation(
                self->m_env.scheduler, hide,
                [&] {
                    self->setHasNotification(false);
                    self->setNotification(Notification::none);
                },
                [self, completion] {
                    if (!self) return;
                    self->setIsWidening(false);
                    self->setNotificationIntent(Notification::none);
                    if (!self->hasNotification()) {
                        self->setNotificationContext(std::nullopt);
                        self->notificationLiveActivityContext = LiveActivity::none;
                    }
                    if (!self->isExpanded()) {
                        self->isExpandedFromNotification = false;
                        self->notificationExpandedActivityOverride.reset();
                    }
                    if (completion) completion();
                });
        });

        if (!completion) {
            // Counted from the close request, not from the end of its animation.
            const bool wasEnabled = isEnabled();
            notificationRestoreDebounce = scheduler.after(d, [self = QPointer(this), wasEnabled] {
                if (!self || disabledSince(*self, wasEnabled)) return;
                if (self->m_env.neighbours.isMissionControlActive()) return;
                const LiveActivity preferred = self->preferredLiveActivity();
                if (preferred != LiveActivity::none)
                    self->setLiveActivity(true, preferred, false, std::nullopt, std::nullopt, {}, 0.35);
            });
        }
        return;
    }

    isExpandedFromNotification = false;
    notificationExpandedActivityOverride.reset();

    // A repeat of the notification that is being taken away is dropped for the
    // length of the closing window.
    if (notification != Notification::none && !force && notificationClosingType == notification
        && scheduler.now() < notificationClosingUntil) {
        setNotificationIntent(Notification::none);
        return;
    }
    if (!isNotificationAllowed(notification)) return;

    // Only an accepted request may stop the shown notification's close timer and
    // the restore of the live activity it displaced.
    notificationCloseDebounce.cancel();
    notificationRestoreDebounce.cancel();

    const quint64 generation = ++notificationCloseGeneration;
    const QVariant device = m_env.neighbours.connectivityVirtualDevice();
    setNotificationContext(NotificationContext{notification, device});
    notificationLiveActivityContext = currentLiveActivityContext();

    // The same notification again stays, its deadline counted from now.
    if (hasNotification() && this->notification() == notification) {
        setNotificationIntent(Notification::none);
        scheduleNotificationClose(generation, duration);
        return;
    }

    setIsWidening(true);
    setShouldResetSwipes(true);
    if (isQuickPeeking()) {
        quickPeekDebounce.cancel();
        ++quickPeekGeneration;
        withAnimation(scheduler, hide, [this] { setIsQuickPeeking(false); });
    }
    if (isExpanded()) setExpanded(false, false, false);

    const auto present = [self = QPointer(this), notification, device, generation, duration, show] {
        if (!self || self->notificationIntent() != notification || self->hasLiveActivity()) return;
        withAnimation(
            self->m_env.scheduler, show,
            [&] {
                self->setNotification(notification);
                self->setNotificationContext(NotificationContext{notification, device});
                self->setHasNotification(true);
            },
            [self, notification, generation, duration] {
                if (!self) return;
                self->setIsWidening(false);
                if (self->notificationIntent() == notification) self->setNotificationIntent(Notification::none);
                self->scheduleNotificationClose(generation, duration);
            });
    };

    if (hasLiveActivity()) {
        const bool headsUp = isHeadsUpDisplay(notification);
        if (liveActivityIntent() != LiveActivity::none) setLiveActivityIntent(LiveActivity::none);
        withAnimation(
            scheduler, hide,
            [this] {
                setHasLiveActivity(false);
                setLiveActivity(LiveActivity::none);
            },
            [self = QPointer(this), headsUp, present] {
                if (!self) return;
                if (!headsUp) present();
                self->m_env.scheduler.post([self] {
                    if (!self) return;
                    if (!self->isExpanded()) self->updateExpandedActivity(LiveActivity::none);
                    if (!self->hasNotification() && !self->hasLiveActivity() && self->isWidening())
                        self->setIsWidening(false);
                });
            });
        if (headsUp) {
            // A key's HUD comes in as the live activity goes, on the next turn rather
            // than after the hide has settled, so the key answers at once; key repeats
            // arrive quickly, and only the newest press comes in.
            scheduler.post([self = QPointer(this), notification, generation, present] {
                if (!self || self->notificationCloseGeneration != generation
                    || self->notificationIntent() != notification || self->hasLiveActivity())
                    return;
                present();
            });
        }
        return;
    }

    if (hasNotification()) {
        notificationClosingType = this->notification();
        notificationClosingUntil = scheduler.now() + std::max(d, 0.0);
        withAnimation(scheduler, hide, [this] { setHasNotification(false); }, present);
        return;
    }

    present();
}

void NotchController::scheduleNotificationClose(quint64 generation, double duration)
{
    // A stale generation would close nothing; it must not take the handle of the
    // timer that belongs to the current notification either.
    if (duration <= 0 || generation != notificationCloseGeneration) return;
    notificationCloseDebounce = m_env.scheduler.after(duration, [self = QPointer(this), generation] {
        if (!self || self->notificationCloseGeneration != generation) return;
        self->showNotification(false, Notification::none, false, {}, 0.35, 0);
    });
}
