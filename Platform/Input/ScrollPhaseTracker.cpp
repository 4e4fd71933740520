#include "Platform/Input/ScrollPhaseTracker.h"

#include "Runtime/Scheduler.h"

ScrollPhaseTracker::ScrollPhaseTracker(Scheduler& scheduler, std::function<void(const InputEvent&)> emitEnded,
                                       double endPause)
    : m_scheduler(scheduler), m_emitEnded(std::move(emitEnded)), m_endPause(endPause)
{
}

InputEvent ScrollPhaseTracker::track(InputEvent event)
{
    // A wheel that already reports phases is left alone.
    if (event.phase != EventPhase::none || event.momentumPhase != EventPhase::none) return event;
    event.phase = m_inGesture ? EventPhase::changed : EventPhase::began;
    m_inGesture = true;
    m_last = event;
    m_endTimer.cancel();
    m_endTimer = m_scheduler.after(m_endPause, [this] {
        m_inGesture = false;
        InputEvent ended = m_last;
        ended.phase = EventPhase::ended;
        ended.scrollingDeltaX = 0;
        ended.scrollingDeltaY = 0;
        ended.timestamp = m_scheduler.now();
        m_emitEnded(ended);
    });
    return event;
}
