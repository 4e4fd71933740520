#pragma once

#include "Runtime/TaskHandle.h"

#include <QElapsedTimer>
#include <QObject>

#include <deque>
#include <functional>
#include <map>
#include <mutex>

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

    // How every scheduler honours a requested delay: negative delays run on the
    // next turn (a repeating one at the shortest interval), an infinite delay
    // never runs, and a delay that is not a number is refused and never runs.
    struct Delay {
        enum class Kind { due, never, refused };
        Kind kind = Kind::due;
        double seconds = 0;   // when due: seconds from now, >= 0
        bool operator==(const Delay&) const = default;
    };
    static Delay delayFor(double seconds, bool repeating);
    static constexpr double shortestInterval = 1e-6;
};

class RealScheduler final : public Scheduler {
public:
    // A QTimer counts whole milliseconds in an int: about 24.8 days.
    static constexpr double longestTimerStep = 2147483.0;
    // Longer delays are reached by re-arming in steps of at most `longestStep`
    // seconds (smaller in tests, so the stepping can be seen).
    explicit RealScheduler(double longestStep = longestTimerStep);
    void post(Task task) override;
    TaskHandle after(double seconds, Task task) override;
    TaskHandle every(double seconds, Task task) override;
    double now() const override;

private:
    TaskHandle start(double seconds, Task task, bool repeating);
    QElapsedTimer m_clock;
    double m_longestStep;
    QObject m_context;
};

// Virtual time. Nothing runs until the test (or the simulator's Advance) says so,
// unless drainPostsOnEventLoop is set, in which case posted tasks also run on the
// next turn of the Qt event loop so that the running application stays live.
// Posting is safe from any thread; everything else belongs to the owner's thread.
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

    void setDrainPostsOnEventLoop(bool on);

private:
    struct Timer {
        Task task;
        std::shared_ptr<TaskHandle::State> state;
        double interval = 0;   // > 0 for repeating timers
    };
    TaskHandle schedule(double seconds, Task task, bool repeating);
    bool drainPosts();
    bool runDueTimers();

    double m_now = 0;
    quint64 m_sequence = 0;
    mutable std::mutex m_postsMutex;   // guards m_posts and m_drainScheduled
    std::deque<Task> m_posts;
    std::multimap<std::pair<double, quint64>, Timer> m_timers;
    bool m_drainOnEventLoop = false;
    bool m_drainScheduled = false;
    QObject m_context;
};
