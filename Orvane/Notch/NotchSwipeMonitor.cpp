// The event monitors and direction handlers are not built yet; start and stop
// only record whether the monitor would run.
#include "Orvane/Notch/NotchSwipeMonitor.h"

#include "Orvane/Notch/NotchController.h"

NotchSwipeMonitor::NotchSwipeMonitor(NotchController* controller, double topPadding)
    : m_controller(controller)
    , m_topPadding(topPadding)
{
}

NotchSwipeMonitor::~NotchSwipeMonitor() = default;

void NotchSwipeMonitor::start() { m_running = true; }

void NotchSwipeMonitor::stop() { m_running = false; }
