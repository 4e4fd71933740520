#pragma once

#include "Platform/Input/InputEvent.h"
#include "Runtime/TaskHandle.h"

#include <functional>

class Scheduler;

// X11 delivers scrolls as a bare stream of deltas without gesture phases. The
// notch's swipes act on the release of a gesture, so the phases are derived
// here: the first delta after a pause begins a gesture, later ones change it,
// and a pause of `endPause` seconds ends it with a synthesised ended event.
class ScrollPhaseTracker {
public:
    ScrollPhaseTracker(Scheduler& scheduler, std::function<void(const InputEvent&)> emitEnded, double endPause = 0.12);

    // Gives the event its phase; arms the synthesised end.
    InputEvent track(InputEvent event);
    bool isInGesture() const { return m_inGesture; }

private:
    Scheduler& m_scheduler;
    std::function<void(const InputEvent&)> m_emitEnded;
    double m_endPause;
    bool m_inGesture = false;
    InputEvent m_last;
    TaskHandle m_endTimer;
};
