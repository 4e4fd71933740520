#include "Runtime/Scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {
Scheduler* g_main = nullptr;
}

Scheduler& Scheduler::main()
{
    if (!g_main) {
        static RealScheduler real;
        g_main = &real;
    }
    return *g_main;
}

void Scheduler::setMain(Scheduler* scheduler) { g_main = scheduler; }

// MARK: real

RealScheduler::RealScheduler() { m_clock.start(); }

void RealScheduler::post(Task task)
{
    // Queued invocations on one receiver are delivered in order.
    QMetaObject::invokeMethod(&m_context, std::move(task), Qt::QueuedConnection);
}

TaskHandle RealScheduler::after(double seconds, Task task) { return start(seconds, std::move(task), false); }
TaskHandle RealScheduler::every(double seconds, Task task) { return start(seconds, std::move(task), true); }

TaskHandle RealScheduler::start(double seconds, Task task, bool repeating)
{
    auto state = std::make_shared<TaskHandle::State>();
    auto* timer = new QTimer(&m_context);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    timer->setInterval(std::max(0, int(std::lround(seconds * 1000.0))));
    QPointer<QTimer> guard(timer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, state, task = std::move(task), repeating] {
        if (state->cancelled) { timer->deleteLater(); return; }
        if (!repeating) { state->finished = true; timer->deleteLater(); }
        task();
    });
    state->onCancel = [guard] { if (guard) { guard->stop(); guard->deleteLater(); } };
    timer->start();
    return TaskHandle(state);
}

double RealScheduler::now() const { return double(m_clock.nsecsElapsed()) / 1e9; }

// MARK: manual

void ManualScheduler::post(Task task)
{
    m_posts.emplace_back(std::move(task), nullptr);
    scheduleDrain();
}

void ManualScheduler::scheduleDrain()
{
    if (!m_drainOnEventLoop || m_drainScheduled) return;
    m_drainScheduled = true;
    QMetaObject::invokeMethod(&m_context, [this] {
        m_drainScheduled = false;
        runUntilIdle();
    }, Qt::QueuedConnection);
}

TaskHandle ManualScheduler::after(double seconds, Task task)
{
    auto state = std::make_shared<TaskHandle::State>();
    m_timers.emplace(std::make_pair(m_now + std::max(0.0, seconds), m_sequence++), Timer{std::move(task), state, 0});
    return TaskHandle(state);
}

TaskHandle ManualScheduler::every(double seconds, Task task)
{
    auto state = std::make_shared<TaskHandle::State>();
    const double interval = std::max(1e-6, seconds);
    m_timers.emplace(std::make_pair(m_now + interval, m_sequence++), Timer{std::move(task), state, interval});
    return TaskHandle(state);
}

bool ManualScheduler::drainPosts()
{
    bool ran = false;
    while (!m_posts.empty()) {
        auto task = std::move(m_posts.front().first);
        m_posts.pop_front();
        ran = true;
        task();
    }
    return ran;
}

bool ManualScheduler::runDueTimers()
{
    bool ran = false;
    while (!m_timers.empty() && m_timers.begin()->first.first <= m_now) {
        auto node = m_timers.extract(m_timers.begin());
        Timer timer = std::move(node.mapped());
        if (timer.state->cancelled) continue;
        if (timer.interval > 0) {
            m_timers.emplace(std::make_pair(m_now + timer.interval, m_sequence++), timer);
        } else {
            timer.state->finished = true;
        }
        ran = true;
        timer.task();
        drainPosts();
    }
    return ran;
}

void ManualScheduler::runUntilIdle()
{
    while (drainPosts() || runDueTimers()) {}
}

void ManualScheduler::advance(double seconds)
{
    const double target = m_now + std::max(0.0, seconds);
    runUntilIdle();
    while (!m_timers.empty()) {
        const double due = m_timers.begin()->first.first;
        if (due > target) break;
        m_now = std::max(m_now, due);
        runUntilIdle();
    }
    m_now = target;
    runUntilIdle();
}

int ManualScheduler::pendingCount() const
{
    int count = int(m_posts.size());
    for (const auto& [key, timer] : m_timers)
        if (!timer.state->cancelled) ++count;
    return count;
}

double ManualScheduler::nextDueTime() const
{
    for (const auto& [key, timer] : m_timers)
        if (!timer.state->cancelled) return key.first;
    return std::numeric_limits<double>::infinity();
}
