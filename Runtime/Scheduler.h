#pragma once

#include "Runtime/TaskHandle.h"

#include <QElapsedTimer>
#include <QObject>

#include <deque>
#include <functional>
#include <map>

// The main run loop as the model sees it: every delay, debounce and deferred
// step goes through here so that tests can run them in virtual time.
class Scheduler {
public:
    using Task = std::function<void()>;
    virtual ~Scheduler() = default;

    // Runs on the next turn of the main loop; posts keep their order.
    virtual void post(Task task) = 0;
    // Runs once after the given number of seconds on the monotonic clock.
    virtual TaskHandle after(double seconds, Task task) = 0;
    // Runs every `seconds` until cancelled.
    virtual TaskHandle every(double seconds, Task task) = 0;
    // Monotonic seconds since an arbitrary origin.
    virtual double now() const = 0;

    // The application's scheduler. Defaults to a real one; tests and the
    // virtual clock replace it before any service is created.
    static Scheduler& main();
    static void setMain(Scheduler* scheduler);
};

class RealScheduler final : public Scheduler {
public:
    RealScheduler();
    void post(Task task) override;
    TaskHandle after(double seconds, Task task) override;
    TaskHandle every(double seconds, Task task) override;
    double now() const override;

private:
    TaskHandle start(double seconds, Task task, bool repeating);
    QElapsedTimer m_clock;
    QObject m_context;
};

// Virtual time. Nothing runs until the test (or the simulator's Advance) says so,
// unless drainPostsOnEventLoop is set, in which case posted tasks also run on the
// next turn of the Qt event loop so that the running application stays live.
class ManualScheduler final : public Scheduler {
public:
    ManualScheduler() = default;
    void post(Task task) override;
    TaskHandle after(double seconds, Task task) override;
    TaskHandle every(double seconds, Task task) override;
    double now() const override { return m_now; }

    // Moves time forward, running every due task in order (including tasks they
    // schedule within the interval), then drains the posted tasks.
    void advance(double seconds);
    // Runs posted tasks (and timers due now) until none is left.
    void runUntilIdle();
    // Number of timers and posts still waiting, for tests of idleness.
    int pendingCount() const;
    double nextDueTime() const;   // infinity when nothing is scheduled

    void setDrainPostsOnEventLoop(bool on) { m_drainOnEventLoop = on; }

private:
    struct Timer {
        Task task;
        std::shared_ptr<TaskHandle::State> state;
        double interval = 0;   // > 0 for repeating timers
    };
    bool drainPosts();
    bool runDueTimers();
    void scheduleDrain();

    double m_now = 0;
    quint64 m_sequence = 0;
    std::deque<std::pair<Task, std::shared_ptr<TaskHandle::State>>> m_posts;
    std::multimap<std::pair<double, quint64>, Timer> m_timers;
    bool m_drainOnEventLoop = false;
    bool m_drainScheduled = false;
    QObject m_context;
};
