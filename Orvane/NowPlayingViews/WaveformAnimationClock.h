#pragma once

#include "Runtime/TaskHandle.h"

#include <QList>
#include <QPointer>

#include <utility>

class Scheduler;
class WaveformView;
enum class WaveformTransition;

// Steps every simulated waveform in phase: time is cut into steps of each
// view's duration counted from one shared epoch, and one task on the scheduler
// waits for the earliest next boundary among the views, none while none is here.
// A view is here only while its bars play and can be seen.
class WaveformAnimationClock {
public:
    explicit WaveformAnimationClock(Scheduler& scheduler);
    ~WaveformAnimationClock();
    static WaveformAnimationClock& shared();

    // The step index at this moment for a step duration, and that step's start.
    std::pair<qint64, double> tick(double duration) const;
    void registerView(WaveformView* view, WaveformTransition transition);
    void refresh(WaveformView* view, WaveformTransition transition);
    void removeView(WaveformView* view);
    void scheduleNextTick();

    double epoch() const { return m_epoch; }
    bool hasPendingTick() const { return m_timer.isValid() && !m_timer.isFinished(); }
    bool contains(const WaveformView* view) const;

private:
    void step(WaveformView* view, WaveformTransition transition);
    void fire();
    void prune();

    Scheduler& m_scheduler;
    double m_epoch = 0;
    QList<QPointer<WaveformView>> m_views;
    TaskHandle m_timer;
};
