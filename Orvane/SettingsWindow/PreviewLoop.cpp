#include "Orvane/SettingsWindow/PreviewLoop.h"

#include "Runtime/Scheduler.h"

#include <QPointer>

PreviewLoop::~PreviewLoop() { m_task.cancel(); }

void PreviewLoop::setRunning(bool running)
{
    if (m_running == running) return;
    m_running = running;
    restart();
    emit runningChanged();
}

void PreviewLoop::setInterval(double seconds)
{
    if (m_interval == seconds) return;
    m_interval = seconds;
    if (m_running) restart();
    emit intervalChanged();
}

void PreviewLoop::restart()
{
    m_task.cancel();
    m_task = {};
    if (!m_running) return;
    m_task = Scheduler::main().every(m_interval, [self = QPointer(this)] {
        if (self && self->m_running) emit self->stepped();
    });
}
