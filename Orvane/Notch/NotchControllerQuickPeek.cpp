// Quick peeks below the notch: a short, wider glance that comes in under a spring,
// stays for the caller's time (longer while the pointer rests on it) and never
// coexists with the expanded notch.
#include "Orvane/Notch/NotchController.h"

#include "Runtime/Animation.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

void NotchController::showQuickPeek(bool isShowing, QuickPeek peek, bool bouncy, double animationDuration,
                                    double bounceOffset, double duration)
{
    const double d = animationDuration;
    const Animation appear = bouncy ? Animation::springWithDuration(d, 0.3) : Animation::spring(d * 1.25 + 0.05, 1.0);
    const Animation end = Animation::springWithDuration(d, 0.3 + bounceOffset);
    Scheduler& scheduler = m_env.scheduler;

    if (isShowing) {
        // A pill has no room for a peek's side content: end what is there instead.
        const auto s = screen();
        if (!s || !(screenHasNotch(*s) || forceSimulatedNotch())) {
            quickPeekDebounce.cancel();
            ++quickPeekGeneration;
            setIsQuickPeekSwiping(false);
            setIsMouseInsideLeftContent(false);
            if (isQuickPeeking()) withAnimation(scheduler, end, [this] { setIsQuickPeeking(false); });
            return;
        }
    }

    const bool permitted = !isShowing || peek == QuickPeek::isAdjusting
        || (peek == QuickPeek::isCalendar ? enableCalendarQuickPeek() : enableQuickPeek());
    if (!permitted) return;

    quickPeekDebounce.cancel();
    const quint64 g = ++quickPeekGeneration;
    if (!isShowing) {
        withAnimation(scheduler, end, [this] { setIsQuickPeeking(false); });
        return;
    }
    if (isExpanded()) return;

    if (quickPeek() != peek) withoutAnimation([&] { setQuickPeek(peek); });
    withAnimation(scheduler, appear, [this] { setIsQuickPeeking(true); });

    if (duration > 0) {
        quickPeekDebounce = scheduler.after(duration, [self = QPointer(this), g] {
            if (!self || self->quickPeekGeneration != g) return;
            // A peek the pointer rests on stays until it is ended explicitly.
            if (self->isMouseInsideLeftContent()) return;
            self->endQuickPeek(0.4, 0);
        });
    }
}
