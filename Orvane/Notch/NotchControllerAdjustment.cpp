// The adjustment preview (the notch shows its new size while the user edits it)
// and the media-key edge stretch (the closed notch gives like a rubber band when a
// volume or brightness key hits the end of its range).
#include "Orvane/Notch/NotchController.h"

#include "Orvane/Notch/NotchNeighbours.h"
#include "Runtime/Animation.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

#include <cmath>

namespace {
// Brings back what the services want shown (the lock screen is left to its own
// layer), and takes the width preview's peek away.
void endAdjustmentPreview(NotchController& c, bool usesQuickPeek)
{
    using LiveActivity = NotchController::LiveActivity;
    c.setIsAdjusting(false);
    if (c.neighbours().shouldShowUpcomingEventActivity())
        c.setLiveActivity(true, LiveActivity::isCalendar, true, std::nullopt, std::nullopt, {}, 0.35);
    else if (c.neighbours().shouldShowNowPlaying() && !c.dismissedLiveActivityStack.contains(LiveActivity::isPlaying))
        c.setLiveActivity(true, LiveActivity::isPlaying, true, std::nullopt, std::nullopt, {}, 0.35);
    else c.hideLiveActivity(0.35, {});
    if (usesQuickPeek) c.endQuickPeek(0.4, 0);
}
}

void NotchController::showAdjustmentPreview(bool isActive, bool usesQuickPeek)
{
    // Only a camera housing has a size to adjust; a simulated notch does not count.
    if (isActive && !hasNotch()) return;
    adjustDebounce.cancel();

    if (isActive) {
        if (!usesQuickPeek) {
            endQuickPeek(0.4, 0);
            setIsAdjusting(true);
            setLiveActivity(true, LiveActivity::isAdjusting, false, std::nullopt, std::nullopt, {}, 0.35);
        } else {
            hideLiveActivity(0.35, {});
            showNotification(false, Notification::none, false, {}, 0.35, 0);
            showQuickPeek(true, QuickPeek::isAdjusting, true, 0.4, -0.3, 0);
            setIsAdjusting(true);
        }
        setLastAdjustment(Clock::main().now());
        return;   // a running adjustment has no end task
    }

    // A click on a slider keeps the preview up until 1.35 s after it began; a
    // longer drag ends it as soon as it is released.
    double delay = 0;
    const QDateTime last = lastAdjustment();
    if (last.isValid()) {
        const double since = last.msecsTo(Clock::main().now()) / 1000.0;
        if (std::abs(since) < 0.4) delay = 1.35 - since;
    }
    adjustDebounce = m_env.scheduler.after(delay, [self = QPointer(this), usesQuickPeek] {
        if (self) endAdjustmentPreview(*self, usesQuickPeek);
    });
}

void NotchController::stretchForMediaKeyEdge(NotchSwipeDirection direction)
{
    if (isExpanded()) return;
    if (direction == NotchSwipeDirection::up || direction == NotchSwipeDirection::down) return;
    const auto isKeyHud = [](Notification n) {
        return n == Notification::didChangeVolume || n == Notification::didChangeBrightness;
    };
    // Only while a volume or brightness display is shown or on its way.
    const bool hud = hasNotification() ? isKeyHud(notification()) : isKeyHud(notificationIntent());
    if (!hud) return;

    mediaKeyEdgeRestoreDebounce.cancel();
    const double target = direction == NotchSwipeDirection::right ? mediaKeyStretchMaxScroll() : -mediaKeyStretchMaxScroll();
    withoutAnimation([&] { setMediaKeyEdgeDirection(direction); });
    withAnimation(m_env.scheduler, Animation::spring(0.5, 1.0), [&] { setMediaKeyEdgeScroll(target); });
}

void NotchController::restoreMediaKeyEdge()
{
    if (mediaKeyEdgeScroll() == 0) return;
    withAnimation(m_env.scheduler, Animation::springWithDuration(0.45, 0.4), [this] { setMediaKeyEdgeScroll(0); });
}
