/*
 * Lets Qt Quick tests run scheduled work and animations on virtual time instead of the wall clock.
 * QuickTestSetup first installs the simulated platform, a manual scheduler and a virtual animation
 * driver, then hands every QML engine a helper named testHelper built on those two. advance moves
 * both clocks together in steps of at most one sixtieth of a second, handling Qt events in
 * between. The setup order matters, because the helper is made from pointers that exist only after
 * applicationAvailable has run.
 */
#include "QuickTestClock.h"

#include "Orvane/App/QmlTypes.h"
#include "Orvane/App/QmlWarningGate.h"
#include "Orvane/Settings/Palette.h"
#include "Orvane/App/StringCatalogue.h"
#include "Orvane/Settings/SymbolImage.h"
#include "Platform/Haptics/HapticPerformer.h"
#include "Platform/Platform.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "Runtime/Scheduler.h"
#include "Runtime/VirtualAnimationDriver.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QDir>
#include <QEventLoop>
#include <QQuickItem>
#include <QTimer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVersionNumber>

#include <algorithm>

// Neither pointer may be null, since the methods that move time use them unchecked.
QuickTestClock::QuickTestClock(VirtualAnimationDriver* driver, ManualScheduler* scheduler, QObject* parent)
    : QObject(parent), m_driver(driver), m_scheduler(scheduler)
{
}

void QuickTestClock::advance(double seconds)
{
    constexpr double frame = 1.0 / 60.0;
    double left = seconds;
    settle();
    // Lists and positioners lay out when the window polishes, before its next real
    // frame: the virtual clock starts once they have, so what they create runs its
    // entrance on that clock however late the frame comes on a loaded machine.
    waitForPolish();
    // Repeated subtraction leaves a rounding remainder, and the small bound keeps it from becoming
    // an extra step. For 0.04 s the steps are two of 0.01667 and one of 0.00667. Zero or negative
    // seconds take no step, but pending work still runs.
    while (left > 1e-9) {
        const double step = std::min(frame, left);
        // Tasks come due before the animations move, and their events are handled in between, so
        // an animation started by a task can already take part in this step.
        m_scheduler->advance(step);
        settle();
        m_driver->advanceBy(step);
        left -= step;
    }
    // Picks up tasks that the last animation step queued.
    m_scheduler->runUntilIdle();
    settle();
    waitForPolish();
}

// Runs work that is ready without moving the animation clock or waiting for a polish.
void QuickTestClock::runPending()
{
    m_scheduler->runUntilIdle();
    settle();
}

int QuickTestClock::pendingTasks() const { return m_scheduler->pendingCount(); }

void QuickTestClock::setSystemVersion(int major)
{
    // Does nothing if the platform's version object isn't the fixed one.
    if (auto* version = dynamic_cast<FixedSystemVersion*>(&Platform::current().get<SystemVersion>()))
        version->setVersion(QVersionNumber(major, 0));
}

void QuickTestClock::setDark(bool dark) { Palette::shared().setDark(dark); }

int QuickTestClock::hapticCount() const
{
    auto* recording = dynamic_cast<RecordingHapticPerformer*>(&Platform::current().get<HapticPerformer>());
    // -1 means that nothing is being recorded, as distinct from 0 for no haptics so far.
    return recording ? int(recording->performances.size()) : -1;
}

QStringList QuickTestClock::hapticPatterns() const
{
    // Stays empty both when nothing was performed and when nothing is recorded; hapticCount tells
    // the two apart.
    QStringList names;
    if (auto* recording = dynamic_cast<RecordingHapticPerformer*>(&Platform::current().get<HapticPerformer>())) {
        for (const auto& performance : recording->performances) {
            switch (performance.pattern) {
            case HapticPerformer::Pattern::generic: names << QStringLiteral("generic"); break;
            case HapticPerformer::Pattern::alignment: names << QStringLiteral("alignment"); break;
            case HapticPerformer::Pattern::levelChange: names << QStringLiteral("levelChange"); break;
            }
        }
    }
    return names;
}

QString QuickTestClock::artifactsDir() const
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("../artifacts"));
    // cleanPath resolves the "..": a program in /build/bin gets /build/artifacts.
    return QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../artifacts")));
}

QuickTestClock::Environment QuickTestClock::install()
{
    Platform::reset(Platform::Mode::simulated);
    Environment environment;
    // Both objects are made with plain new and outlive this call, since the global scheduler and
    // the installed driver go on referring to them.
    environment.scheduler = new ManualScheduler;
    Scheduler::setMain(environment.scheduler);
    environment.driver = new VirtualAnimationDriver;
    environment.driver->install();
    registerOrvaneQmlTypes();
    return environment;
}

void QuickTestClock::settle()
{
    // Handling one event can post another, so a single pass may not be enough. The fixed count
    // means this returns even if events keep coming.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

bool QuickTestClock::waitForFrame(QQuickItem* item, int timeoutMs)
{
    QQuickWindow* window = item ? item->window() : nullptr;
    // An item that is null or not in a window returns at once, without waiting out the timeout.
    if (!window) return false;
    bool swapped = false;
    QEventLoop loop;
    // The render thread may emit frameSwapped. The queued connection runs the lambda in the loop's
    // thread, so the flag is written where it is read.
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        swapped = true;
        loop.quit();
    }, Qt::QueuedConnection);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // An idle window draws nothing by itself, so a frame has to be asked for.
    window->update();
    loop.exec();
    // Items the views let go of while waiting go too, as they would on the way back to the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return swapped;
}

void QuickTestClock::waitForPolish()
{
    // Only a window the server shows draws frames; a hidden one would only time out.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        // Windows with no polish due are skipped, as waiting on them would last until the timeout.
        if (quick && quick->isExposed() && QQuickTest::qIsPolishScheduled(quick))
            QQuickTest::qWaitForPolish(quick);
    }
}

QuickTestSetup::QuickTestSetup(MakeHelper makeHelper, Strings strings)
    : m_makeHelper(std::move(makeHelper)), m_strings(strings)
{
}

// Qt Quick Test calls this once the application object exists and before any QML engine is made.
void QuickTestSetup::applicationAvailable()
{
    const auto environment = QuickTestClock::install();
    m_scheduler = environment.scheduler;
    m_driver = environment.driver;
    if (m_strings == Strings::installed) StringCatalogue::install();
}

void QuickTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    QmlWarningGate::watch(*engine);
    engine->addImportPath(QStringLiteral("qrc:/"));
    // The engine takes ownership of its image provider, so each engine gets a new one.
    engine->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    // Called again for every engine, but the helper is made only once, so all test files share its
    // state and its clock.
    if (!m_helper) m_helper = m_makeHelper(m_driver, m_scheduler);
    engine->rootContext()->setContextProperty(QStringLiteral("testHelper"), m_helper);
}
