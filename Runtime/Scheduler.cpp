#include "Runtime/Scheduler.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>
#include <optional>

Q_LOGGING_CATEGORY(lcScheduler, "com.pruvelkaston.Orvane.Scheduler")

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

Scheduler::Delay Scheduler::delayFor(double seconds, bool repeating)
{
    if (std::isnan(seconds)) return {Delay::Kind::refused, 0};
    if (seconds == std::numeric_limits<double>::infinity()) return {Delay::Kind::never, 0};
    return {Delay::Kind::due, std::max(repeating ? shortestInterval : 0.0, seconds)};
}

namespace {
// A refused delay gives a handle that is already cancelled; a delay that never
// comes gives a live handle with nothing behind it, so nothing wakes for it.
std::optional<TaskHandle> handleWithoutTimer(const Scheduler::Delay& delay, double seconds)
{
    if (delay.kind == Scheduler::Delay::Kind::due) return std::nullopt;
    auto state = std::make_shared<TaskHandle::State>();
    if (delay.kind == Scheduler::Delay::Kind::refused) {
        qCWarning(lcScheduler) << "refusing to schedule a task after" << seconds << "seconds: not a number";
        state->cancelled = true;
    }
    return TaskHandle(state);
}
}

// Real time

RealScheduler::RealScheduler(double longestStep) : m_longestStep(longestStep) { m_clock.start(); }

void RealScheduler::post(Task task)
{
    // Queued invocations on one receiver are delivered in order.
    QMetaObject::invokeMethod(&m_context, std::move(task), Qt::QueuedConnection);
}

TaskHandle RealScheduler::after(double seconds, Task task) { return start(seconds, std::move(task), false); }
TaskHandle RealScheduler::every(double seconds, Task task) { return start(seconds, std::move(task), true); }

TaskHandle RealScheduler::start(double seconds, Task task, bool repeating)
{
    const Delay delay = delayFor(seconds, repeating);
    if (auto none = handleWithoutTimer(delay, seconds)) return *none;
    auto state = std::make_shared<TaskHandle::State>();
    auto* timer = new QTimer(&m_context);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    // What is left of the current period beyond the step the timer is armed for.
    auto left = std::make_shared<double>(delay.seconds);
    const double longest = m_longestStep;
    auto arm = [timer, left, longest] {
        const double step = std::min(*left, longest);
        *left -= step;
        timer->start(int(std::lround(step * 1000.0)));
    };
    QPointer<QTimer> guard(timer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, state, task = std::move(task), repeating, left, arm, period = delay.seconds] {
        if (state->cancelled) { timer->deleteLater(); return; }
        if (*left > 0) { arm(); return; }
        if (repeating) {
            *left = period;
            arm();
        } else {
            state->finished = true;
            timer->deleteLater();
        }
        task();
    });
    state->onCancel = [guard] { if (guard) { guard->stop(); guard->deleteLater(); } };
    arm();
    return TaskHandle(state);
}

double RealScheduler::now() const { return double(m_clock.nsecsElapsed()) / 1e9; }

// Virtual time

void ManualScheduler::setDrainPostsOnEventLoop(bool on)
{
    std::lock_guard lock(m_postsMutex);
    m_drainOnEventLoop = on;
}

void ManualScheduler::post(Task task)
{
    std::lock_guard lock(m_postsMutex);
    m_posts.push_back(std::move(task));
    if (!m_drainOnEventLoop || m_drainScheduled) return;
    m_drainScheduled = true;
    // Queued to the owner's thread, whichever thread posted.
    QMetaObject::invokeMethod(&m_context, [this] {
        {
            std::lock_guard lock(m_postsMutex);
            m_drainScheduled = false;
        }
        runUntilIdle();
    }, Qt::QueuedConnection);
}

TaskHandle ManualScheduler::after(double seconds, Task task) { return schedule(seconds, std::move(task), false); }
TaskHandle ManualScheduler::every(double seconds, Task task) { return schedule(seconds, std::move(task), true); }

TaskHandle ManualScheduler::schedule(double seconds, Task task, bool repeating)
{
    const Delay delay = delayFor(seconds, repeating);
    if (auto none = handleWithoutTimer(delay, seconds)) return *none;
    auto state = std::make_shared<TaskHandle::State>();
    m_timers.emplace(std::make_pair(m_now + delay.seconds, m_sequence++),
                     Timer{std::move(task), state, repeating ? delay.seconds : 0});
    return TaskHandle(state);
}

bool ManualScheduler::drainPosts()
{
    bool ran = false;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(m_postsMutex);
            if (m_posts.empty()) return ran;
            task = std::move(m_posts.front());
            m_posts.pop_front();
        }
        ran = true;
        task();
    }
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
    if (!std::isfinite(seconds)) {
        qCWarning(lcScheduler) << "refusing to advance virtual time by" << seconds << "seconds";
        return;
    }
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
    int count = 0;
    {
        std::lock_guard lock(m_postsMutex);
        count = int(m_posts.size());
    }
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
