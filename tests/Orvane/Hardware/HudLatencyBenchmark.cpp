// How long a volume key takes to reach the screen: from the key entering the key
// source to the first frame the notch panel swaps while it shows the volume HUD.
// The whole application runs in this process on the simulated platform with the
// real scheduler, on the X display given (a virtual one under xvfb-run).
#include "Orvane/App/AppEngine.h"
#include "Orvane/App/AppMain.h"
#include "Orvane/App/StringCatalogue.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Platform/MediaKeys/KeySource.h"
#include "Platform/MediaKeys/Keyboards.h"
#include "Platform/Platform.h"
#include "Platform/Simulator/WindowTags.h"
#include "Runtime/Scheduler.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {
constexpr int kPresses = 50;

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
}

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    QFile preferences(QDir(home.path()).filePath(QStringLiteral(".config/com.pruvelkaston.Orvane.json")));
    if (!preferences.open(QIODevice::WriteOnly)) return 2;
    // Past onboarding, volume keys on, a short HUD so that presses can follow each other.
    preferences.write(R"({"isFirstLaunch": false, "enableVolume": true, "volumeDuration": 0.3})");
    preferences.close();
    qputenv("ORVANE_HOME", home.path().toUtf8());
    qputenv("ORVANE_PLATFORM", "simulated");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    StringCatalogue::install();
    Platform::current();
    AppEngine::qml();
    AppMain appMain;

    auto& keys = dynamic_cast<SimulatedKeySource&>(Platform::current().get<KeySource>());
    NotchController* notch = nullptr;
    QQuickWindow* panel = nullptr;
    if (!waitFor([&] {
            notch = NotchCoordinator::shared().controller(std::nullopt, false);
            for (QWindow* w : WindowTags::taggedWindows())
                if (WindowTags::kind(w) == QLatin1String("notchPanel") && w->isVisible())
                    panel = qobject_cast<QQuickWindow*>(w);
            return notch && panel && keys.isRunning();
        }, 20000)) {
        std::fprintf(stderr, "the notch and its key interception did not start\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> lastSwap{-1};
    // frameSwapped comes from the render thread.
    QObject::connect(panel, &QQuickWindow::frameSwapped, panel, [&] { lastSwap = clock.nsecsElapsed(); },
                     Qt::DirectConnection);

    using Notification = NotchController::Notification;
    auto showsVolume = [&] {
        return (notch->hasNotification() ? notch->notification() : notch->notificationIntent())
            == Notification::didChangeVolume;
    };

    QList<double> latencies;
    for (int i = 0; i < kPresses; ++i) {
        if (!waitFor([&] { return !showsVolume(); }, 10000)) break;
        waitFor([] { return false; }, 300);   // let the notch come to rest
        auto event = KeyNames::event(i % 2 ? QStringLiteral("volumeDown") : QStringLiteral("volumeUp"));
        event->keyboardType = Platform::current().get<Keyboards>().firstKeyboardType();
        const qint64 start = clock.nsecsElapsed();
        event->timestamp = Scheduler::main().now();
        event->phase = KeyPhase::down;
        keys.send(*event);
        event->phase = KeyPhase::up;
        keys.send(*event);
        if (!waitFor(showsVolume, 5000)) {
            std::fprintf(stderr, "press %d showed no HUD\n", i + 1);
            return 1;
        }
        const qint64 shown = clock.nsecsElapsed();
        if (!waitFor([&] { return lastSwap.load() >= shown; }, 5000)) {
            std::fprintf(stderr, "press %d swapped no frame\n", i + 1);
            return 1;
        }
        latencies.append(double(lastSwap.load() - start) / 1e6);
    }
    if (latencies.size() < kPresses) {
        std::fprintf(stderr, "only %lld presses were measured\n", qsizetype(latencies.size()) * 1LL);
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    const double median = latencies.at(latencies.size() / 2);
    const double p95 = latencies.at(std::min<qsizetype>(latencies.size() - 1, qsizetype(latencies.size() * 0.95)));
    std::printf("volume key to first frame of its HUD, %d presses: median %.1f ms, p95 %.1f ms, max %.1f ms\n",
                kPresses, median, p95, latencies.last());
    return 0;
}
