/*
 * Keeps one scheduler task and a pending flag in step, the flag falling when the task runs or is
 * cancelled.
 */
#include "Orvane/UI/Views/ScheduledAction.h"

#include "Runtime/Scheduler.h"

#include <QPointer>

ScheduledAction::~ScheduledAction() { m_task.cancel(); }

void ScheduledAction::start(double seconds)
{
    m_task.cancel();
    m_task = Scheduler::main().after(seconds, [self = QPointer(this)] {
        if (!self) return;
        // Cleared before fired() so that a handler calling start() again leaves pending true.
        self->setPending(false);
        emit self->fired();
    });
    setPending(true);
}

void ScheduledAction::cancel()
{
    m_task.cancel();
    setPending(false);
}

void ScheduledAction::setPending(bool pending)
{
    if (m_pending == pending) return;
    m_pending = pending;
    emit pendingChanged();
}
