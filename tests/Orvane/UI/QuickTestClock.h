#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class ManualScheduler;
class QQmlEngine;
class QQuickItem;
class VirtualAnimationDriver;

// What every Qt Quick test runner hands its tests as `testHelper`: the views'
// animations and the main scheduler on one virtual clock, the system version and
// appearance, the haptic taps felt, and where pictures go. Runners derive from it
// to add their own fixtures.
class QuickTestClock : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString artifactsDir READ artifactsDir CONSTANT)
public:
    QuickTestClock(VirtualAnimationDriver* driver, ManualScheduler* scheduler, QObject* parent = nullptr);

    // Moves the views' animations and the main scheduler `seconds` on, a frame at a time.
    Q_INVOKABLE void advance(double seconds);
    // Runs the tasks posted for the next turn.
    Q_INVOKABLE void runPending();
    // Timers and posts still waiting on the main scheduler.
    Q_INVOKABLE int pendingTasks() const;
    Q_INVOKABLE void setSystemVersion(int major);
    Q_INVOKABLE void setDark(bool dark);
    // The haptic taps the simulated performer has felt so far, and their patterns
    // in order ("generic", "alignment", "levelChange").
    Q_INVOKABLE int hapticCount() const;
    Q_INVOKABLE QStringList hapticPatterns() const;
    // Asks the item's window for a frame and waits, up to `timeoutMs`, until one is
    // out; false when none came (a window the server does not show draws none).
    // The frame's notice comes from the render thread: it is taken on this one
    // through a queued connection that ends with the wait.
    Q_INVOKABLE bool waitForFrame(QQuickItem* item, int timeoutMs = 5000);
    QString artifactsDir() const;

    // The simulated platform, the virtual clock and the application's QML types, as a
    // runner's applicationAvailable sets them up; the clock lives for the whole run.
    struct Environment {
        ManualScheduler* scheduler = nullptr;
        VirtualAnimationDriver* driver = nullptr;
    };
    static Environment install();

protected:
    static void settle();
    // Waits, on real frames, until no shown window has layout pending.
    static void waitForPolish();
    VirtualAnimationDriver* m_driver;
    ManualScheduler* m_scheduler;
};

// The setup object a runner hands to quick_test_main_with_setup: the environment of
// QuickTestClock::install (and the string catalogue, where the runner's tests read
// texts), the application's import path and symbols, and `testHelper` as the runner
// makes it.
class QuickTestSetup : public QObject {
    Q_OBJECT
public:
    using MakeHelper = std::function<QuickTestClock*(VirtualAnimationDriver*, ManualScheduler*)>;
    enum class Strings { leftOut, installed };
    QuickTestSetup(MakeHelper makeHelper, Strings strings);

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);

private:
    MakeHelper m_makeHelper;
    Strings m_strings;
    ManualScheduler* m_scheduler = nullptr;
    VirtualAnimationDriver* m_driver = nullptr;
    QuickTestClock* m_helper = nullptr;
};
