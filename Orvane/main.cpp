#include "Orvane/App/AppMain.h"
#include "Orvane/App/SimulatorHooks.h"
#include "Orvane/App/StringCatalogue.h"
#include "Orvane/Effects/ModelAnimation.h"
#include "Platform/Platform.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"
#include "Runtime/VirtualAnimationDriver.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QSurfaceFormat>
#include <QThread>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcMain, "com.pruvelkaston.Orvane.Main")

namespace {
// Threads of the software rasteriser (see main()).
constexpr int kRasteriserThreads = 4;

int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(g_signalPipe[0], &byte, 1);
}

// SIGTERM and SIGINT end the run loop cleanly; the handler only wakes the loop.
void quitOnTerminationSignals(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte;
        [[maybe_unused]] auto got = ::read(g_signalPipe[1], &byte, 1);
        // A simulated Advance may be running the loop from inside; it must let go.
        SimulatorHooks::stopAdvancing();
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

QDateTime virtualStartTime()
{
    const QString text = qEnvironmentVariable("ORVANE_START_TIME", QStringLiteral("2026-01-05T09:00:00+00:00"));
    QDateTime start = QDateTime::fromString(text, Qt::ISODate);
    if (!start.isValid()) {
        qCWarning(lcMain) << "ORVANE_START_TIME is not an ISO 8601 time, using the default:" << text;
        start = QDateTime::fromString(QStringLiteral("2026-01-05T09:00:00+00:00"), Qt::ISODate);
    }
    return start;
}
}

int main(int argc, char* argv[])
{
    // Panels above every window, input masks and the full-screen test need X11.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    // The script engine turns a function into machine code on its third call by
    // default. Making that code executable changes a page's protection, which flushes
    // the address translations of every processor running one of our threads (the
    // software rasteriser's among them), so functions run only while a view is built
    // cost more compiled than interpreted. Those run every frame are still compiled,
    // after a few seconds of motion.
    if (!qEnvironmentVariableIsSet("QV4_JIT_CALL_THRESHOLD")) qputenv("QV4_JIT_CALL_THRESHOLD", "200");
    // Mesa's software rasteriser splits every frame among as many threads as there are
    // processors and wakes them all at each pass. Our windows are small: past four
    // threads a frame costs more in waking and waiting than the extra threads save,
    // and far more when other programs keep the processors busy. Hardware drivers
    // ignore the setting.
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS") && QThread::idealThreadCount() > kRasteriserThreads)
        qputenv("LP_NUM_THREADS", QByteArray::number(kRasteriserThreads));
    const bool virtualClock = qEnvironmentVariable("ORVANE_CLOCK") == QLatin1String("virtual");

    // Every window asks for the same surface, with an alpha channel since the panels are
    // see-through: Qt's basic render loop draws all windows with one context, which a
    // window of another visual refuses, and that window then shows nothing.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setAlphaBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setOrganizationDomain(QStringLiteral("pruvelkaston.com"));
    QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnTerminationSignals(app);

    SimulatorHooks::VirtualTime virtualTime;
    // Goes before the application: uninstalling the driver restarts Qt's own
    // animation timer, which needs the application's event dispatcher.
    std::unique_ptr<VirtualAnimationDriver> animationDriver;
    if (virtualClock) {
        auto* scheduler = new ManualScheduler;
        scheduler->setDrainPostsOnEventLoop(true);
        Scheduler::setMain(scheduler);
        auto* clock = new SettableClock(virtualStartTime(), scheduler);
        Clock::setMain(clock);
        animationDriver = std::make_unique<VirtualAnimationDriver>();
        animationDriver->install();
        virtualTime = {scheduler, clock, animationDriver.get()};
    } else {
        ModelAnimation::setFollowsWallClock(true);
    }

    StringCatalogue::install();
    Platform::current();
    if (SimulatorControl::isRequested()) {
        SimulatorHooks::install(virtualTime);
        SimulatorControl::shared().registerOnBus();
    }

    AppMain appMain;
    return app.exec();
}
