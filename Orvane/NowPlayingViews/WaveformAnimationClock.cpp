#include "Orvane/NowPlayingViews/WaveformAnimationClock.h"

#include "Orvane/NowPlayingViews/WaveformView.h"
#include "Runtime/Scheduler.h"

#include <cmath>
#include <limits>

namespace {
double intervalFor(double duration) { return std::max(duration, 0.001); }
// Whole steps since the epoch; a timer that fires exactly on a boundary counts
// it as reached even where the division lands a hair below.
qint64 stepsSince(double elapsed, double interval)
{
    return qint64(std::floor(std::max(elapsed, 0.0) / interval + 1e-9));
}
}

WaveformAnimationClock::WaveformAnimationClock(Scheduler& scheduler)
    : m_scheduler(scheduler), m_epoch(scheduler.now())
{
}

WaveformAnimationClock::~WaveformAnimationClock() { m_timer.cancel(); }

WaveformAnimationClock& WaveformAnimationClock::shared()
{
    // One clock per main scheduler (tests install one per case). A clock left behind
    // is abandoned, not destroyed: its timer belongs to a scheduler that may be gone.
    static WaveformAnimationClock* clock = nullptr;
    Scheduler& main = Scheduler::main();
    if (!clock || &clock->m_scheduler != &main) clock = new WaveformAnimationClock(main);
    return *clock;
}

std::pair<qint64, double> WaveformAnimationClock::tick(double duration) const
{
    const double interval = intervalFor(duration);
    const qint64 index = stepsSince(m_scheduler.now() - m_epoch, interval);
    return {index, m_epoch + interval * double(index)};
}

bool WaveformAnimationClock::contains(const WaveformView* view) const
{
    for (const auto& v : m_views)
        if (v == view) return true;
    return false;
}

void WaveformAnimationClock::prune()
{
    m_views.removeIf([](const QPointer<WaveformView>& v) { return v.isNull(); });
}

void WaveformAnimationClock::registerView(WaveformView* view, WaveformTransition transition)
{
    if (!contains(view)) m_views.append(view);
    step(view, transition);
    scheduleNextTick();
}

void WaveformAnimationClock::refresh(WaveformView* view, WaveformTransition transition)
{
    if (contains(view)) step(view, transition);
    scheduleNextTick();
}

void WaveformAnimationClock::removeView(WaveformView* view)
{
    m_views.removeAll(view);
}

void WaveformAnimationClock::step(WaveformView* view, WaveformTransition transition)
{
    const auto [t, start] = tick(view->duration());
    if (transition == WaveformTransition::continuous) {
        view->setLastSimulatedAnimationTick(t);
        view->applySimulatedTick(t, start, false);
    } else {
        view->setLastSimulatedAnimationTick(t + 1);
        view->applySimulatedTick(t + 1, std::nullopt, true);
    }
}

void WaveformAnimationClock::scheduleNextTick()
{
    m_timer.cancel();
    m_timer = TaskHandle();
    prune();
    if (m_views.isEmpty()) return;
    const double now = m_scheduler.now();
    double next = std::numeric_limits<double>::infinity();
    for (const auto& view : std::as_const(m_views)) {
        const double interval = intervalFor(view->duration());
        const double boundary = m_epoch + interval * double(stepsSince(now - m_epoch, interval) + 1);
        next = std::min(next, boundary);
    }
    const double delay = std::max(next - now, 0.001);
    m_timer = m_scheduler.after(delay, [this] { fire(); });
}

void WaveformAnimationClock::fire()
{
    m_timer = TaskHandle();
    prune();
    const auto views = m_views;
    for (const auto& view : views) {
        if (!view) continue;
        const double interval = intervalFor(view->duration());
        const qint64 t = stepsSince(m_scheduler.now() - m_epoch, interval);
        if (view->lastSimulatedAnimationTick() != t) {
            view->setLastSimulatedAnimationTick(t);
            view->applySimulatedTick(t, m_epoch + interval * double(t), false);
        }
    }
    scheduleNextTick();
}
