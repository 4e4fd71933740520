#include "Orvane/App/SimulatorHooks.h"

#include "Orvane/Hardware/BrightnessManager.h"
#include "Orvane/Hardware/MediaKeyManager.h"
#include "Orvane/Hardware/VolumeManager.h"
#include "Orvane/Hardware/BatterySimulator.h"
#include "Orvane/Hardware/DisplayUtilitySimulator.h"
#include "Platform/Workspace/WorkspaceSimulator.h"
#include "Orvane/Notch/NotchSimulator.h"
#include "Orvane/Onboarding/OnboardingSimulator.h"
#include "Orvane/NotchViews/LiveActivitiesSimulator.h"
#include "Orvane/NotchViews/ExpandedViewSimulator.h"
#include "Orvane/NotchViews/BackdropSimulator.h"
#include "Orvane/NowPlaying/NowPlayingSimulator.h"
#include "Orvane/NowPlayingViews/MediaPlayerSimulator.h"
#include "Orvane/Calendar/CalendarSimulator.h"
#include "Orvane/Calendar/CalendarViewSimulator.h"
#include "Orvane/NowPlaying/PlayersSimulator.h"
#include "Orvane/Status/ConnectivitySimulator.h"
#include "Orvane/Settings/SettingsSimulator.h"
#include "Orvane/SettingsWindow/SettingsWindowSimulator.h"
#include "Orvane/Status/WallpaperSimulator.h"
#include "Orvane/Status/WeatherSimulator.h"
#include "Orvane/Status/FocusSimulator.h"
#include "Orvane/SettingsWindow/PaneSimulator.h"
#include "Orvane/UI/Containers/ModalWindow.h"
#include "Orvane/Updates/UpdateSimulator.h"
#include "Orvane/LockScreen/LockSimulator.h"
#include "Orvane/UI/Views/LoopingVideoSimulator.h"
#include "Platform/Input/InputSimulator.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Platform/Simulator/WindowTags.h"
#include "Platform/Spaces/X11Ewmh.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"
#include "Runtime/SerialQueue.h"
#include "Runtime/VirtualAnimationDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPainter>
#include <QQuickWindow>
#include <QTemporaryFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <cstdio>

Q_LOGGING_CATEGORY(lcHooks, "com.pruvelkaston.Orvane.SimulatorHooks")

namespace SimulatorHooks {
namespace {
bool g_launched = false;
bool g_stopAdvancing = false;
QList<std::function<void(QVariantList)>> g_waitingPings;

// Writes the State answers: with a calendar of a hundred thousand events the text
// alone is seconds of work.
SerialQueue& stateWriter()
{
    static auto* queue = new SerialQueue(QStringLiteral("com.pruvelkaston.Orvane.SimulatorHooks.state"));
    return *queue;
}

QJsonArray frameJson(const QRectF& r) { return QJsonArray{r.x(), r.y(), r.width(), r.height()}; }

QJsonValue windowsState()
{
    auto& screens = Platform::current().get<Screens>();
    QJsonArray list;
    for (QWindow* window : WindowTags::taggedWindows()) {
        list.append(QJsonObject{
            {"kind", WindowTags::kind(window)},
            {"title", window->title()},
            {"visible", window->isVisible()},
            {"frame", frameJson(screens.fromQt(window->geometry()))},
            {"opacity", window->opacity()},
            {"controls", windowControls(window)},
        });
    }
    return list;
}

QImage grab(QWindow* window)
{
    if (auto* quick = qobject_cast<QQuickWindow*>(window)) return quick->grabWindow();
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window) return widget->grab().toImage();
    return {};
}

// Closes the shown window of a kind as its close button would; the reason when it cannot.
QString closeWindow(const QString& kind)
{
    for (QWindow* window : WindowTags::taggedWindows()) {
        if (WindowTags::kind(window) != kind || !window->isVisible()) continue;
        if (auto* modal = qobject_cast<ModalWindow*>(window)) {
            if (!modal->options().isClosable) return QStringLiteral("the %1 window has no close button").arg(kind);
            modal->performClose();
            return {};
        }
        const Qt::WindowFlags flags = window->flags();
        const bool decorated = window->type() == Qt::Window && !(flags & Qt::FramelessWindowHint)
            && (!(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint));
        if (!decorated) return QStringLiteral("the %1 window has no close button").arg(kind);
        window->close();
        return {};
    }
    return QStringLiteral("no %1 window is shown").arg(kind);
}

// A picture goes only to an absolute path in a folder that is there, as a new
// regular file: written beside the path and renamed over it, so whatever stood
// there is replaced and a link at the path is never written through.
bool checkPicturePath(const QString& method, const QString& path)
{
    const QFileInfo target(path);
    if (path.isEmpty() || !target.isAbsolute() || !QFileInfo(target.absolutePath()).isDir() || target.isDir()) {
        SimulatorControl::fail(QStringLiteral("%1 takes an absolute file path in an existing folder").arg(method));
        return false;
    }
    return true;
}

bool savePicture(const QString& method, const QImage& image, const QString& path)
{
    const QFileInfo target(path);
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.picture-XXXXXX"));
    file.setAutoRemove(true);
    if (!file.open() || !image.save(&file, "PNG") || !file.flush()) {
        SimulatorControl::fail(QStringLiteral("%1: the picture could not be written to %2").arg(method, path));
        return false;
    }
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        SimulatorControl::fail(QStringLiteral("%1: the picture could not be placed at %2").arg(method, path));
        return false;
    }
    file.setAutoRemove(false);
    return true;
}

// What the display shows, as the X server holds it, once every shown Quick window
// has presented a frame of its latest state (its render thread may still be behind
// the last change) and a compositing manager, if one runs, has drawn it: the picture
// is read again until it holds still. A window that presents nothing within the
// bound is taken as it is.
void screenshot(const QString& path, std::function<void(QVariantList)> reply)
{
    if (!checkPicturePath(QStringLiteral("Screenshot"), path)) return reply({false});
    struct Pending {
        int frames = 0;
        bool presented = false;
        QTimer* timer = nullptr;
        QElapsedTimer since;
        QImage last;
        QList<QMetaObject::Connection> connections;
    };
    auto pending = std::make_shared<Pending>();
    pending->timer = new QTimer(QCoreApplication::instance());
    pending->timer->setSingleShot(true);
    const auto finish = [pending, path, reply](const QImage& image) {
        pending->timer->deleteLater();
        if (image.isNull()) {
            SimulatorControl::fail(QStringLiteral("Screenshot: the X server's pixels could not be read"));
            return reply({false});
        }
        reply({savePicture(QStringLiteral("Screenshot"), image, path)});
    };
    // Once presented: read, and with a compositor read again until two readings agree.
    const auto read = [pending, finish] {
        const QImage image = X11Ewmh::rootPixels();
        const bool settled = image.isNull() || !X11Ewmh::compositingManagerRunning() || image == pending->last
            || pending->since.elapsed() > 2000;
        if (settled) return finish(image);
        pending->last = image;
        pending->timer->start(30);
    };
    const auto presented = [pending, read] {
        if (std::exchange(pending->presented, true)) return;
        for (const auto& connection : std::as_const(pending->connections)) QObject::disconnect(connection);
        pending->since.start();
        QObject::disconnect(pending->timer, nullptr, nullptr, nullptr);
        QObject::connect(pending->timer, &QTimer::timeout, read);
        read();
    };
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (!quick || !quick->isVisible() || !quick->isExposed()) continue;
        ++pending->frames;
        pending->connections.append(QObject::connect(quick, &QQuickWindow::frameSwapped, QCoreApplication::instance(),
                                                     [pending, presented] {
                                                         if (--pending->frames == 0) presented();
                                                     }, Qt::QueuedConnection));
        quick->update();
    }
    if (pending->frames == 0) return presented();
    QObject::connect(pending->timer, &QTimer::timeout, presented);
    pending->timer->start(2000);
}

// Every window rendered off-screen at its place on the simulated screens: for fine
// detail, never for what a user sees.
bool composeWindows(const QString& path)
{
    if (!checkPicturePath(QStringLiteral("ComposeWindows"), path)) return false;
    auto& screens = Platform::current().get<Screens>();
    const QRectF bounds = screens.bounds();
    double ratio = 1;
    for (const auto& s : screens.screens()) ratio = std::max(ratio, s.scale);
    if (bounds.isEmpty()) return false;
    const double width = std::ceil(bounds.width() * ratio), height = std::ceil(bounds.height() * ratio);
    if (width * height > double(largestComposedPicture)) {
        SimulatorControl::fail(QStringLiteral("ComposeWindows: the screens make a picture of %1 x %2 pixels, more than %3")
                                   .arg(width).arg(height).arg(largestComposedPicture));
        return false;
    }
    QImage canvas(QSize(int(width), int(height)), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        SimulatorControl::fail(QStringLiteral("ComposeWindows: no memory for the picture"));
        return false;
    }
    canvas.fill(QColor(128, 128, 128));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Qt lists windows in no stacking order. A notch's backdrop is always raised
    // before its notch, so backdrops are drawn first, under everything else.
    QList<QWindow*> windows = WindowTags::taggedWindows();
    std::stable_partition(windows.begin(), windows.end(), [](const QWindow* window) {
        return WindowTags::kind(window) == QLatin1String("notchBackdropPanel");
    });
    for (QWindow* window : windows) {
        // Each window at its own opacity, as a compositing manager would show it
        // (a window not yet revealed is not drawn).
        if (!window->isVisible() || window->opacity() <= 0) continue;
        const QImage image = grab(window);
        if (image.isNull()) continue;
        const QRectF frame = screens.fromQt(window->geometry());
        // Top row of the picture is the highest y.
        const QRectF target((frame.x() - bounds.x()) * ratio, (bounds.bottom() - frame.bottom()) * ratio,
                            frame.width() * ratio, frame.height() * ratio);
        painter.setOpacity(window->opacity());
        painter.drawImage(target, image);
    }
    painter.end();
    return savePicture(QStringLiteral("ComposeWindows"), canvas, path);
}
}

void markLaunched()
{
    g_launched = true;
    const auto waiting = std::exchange(g_waitingPings, {});
    for (const auto& reply : waiting) reply({QStringLiteral(ORVANE_VERSION)});
}

bool isLaunched() { return g_launched; }

void stopAdvancing() { g_stopAdvancing = true; }

bool advance(const VirtualTime& vt, double seconds)
{
    // Scheduler and view animations move together, one frame at a time, so
    // that animations started by a task see the time that task ran at.
    constexpr double frame = 1.0 / 60.0;
    double left = seconds;
    while (left > 1e-9) {
        // A termination signal is seen by the event processing below.
        if (g_stopAdvancing) return false;
        const double step = std::min(frame, left);
        vt.scheduler->advance(step);
        // Qt starts an animation's timer through two queued calls, one posting the
        // next: let both land so an animation begun before or in this step moves
        // with it. Posted events are sent directly, since an Advance runs inside
        // the delivery of a posted event and the event loop's source for them
        // reports nothing new for events that were queued behind that one.
        for (int hop = 0; hop < 2; ++hop) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        if (vt.driver) vt.driver->advanceBy(step);
        left -= step;
    }
    vt.scheduler->runUntilIdle();
    return true;
}

void install(const VirtualTime& vt)
{
    auto& control = SimulatorControl::shared();
    control.addDeferredMethod("Ping", "", "s", {}, [](const QVariantList&, std::function<void(QVariantList)> reply) {
        if (g_launched) reply({QStringLiteral(ORVANE_VERSION)});
        else g_waitingPings.append(std::move(reply));
    });
    control.addMethod("Advance", "d", "", {"seconds"}, [vt](const QVariantList& args) -> QVariantList {
        const double seconds = args.value(0).toDouble();
        if (!vt.scheduler) {
            SimulatorControl::fail(QStringLiteral("Advance needs ORVANE_CLOCK=virtual"));
            return {};
        }
        if (!(seconds >= 0 && seconds <= longestAdvance)) {
            SimulatorControl::fail(QStringLiteral("Advance takes 0 to %1 seconds").arg(longestAdvance));
            return {};
        }
        if (!advance(vt, seconds))
            SimulatorControl::fail(QStringLiteral("Advance stopped: the application is ending"));
        return {};
    });
    control.addMethod("Now", "", "s", {}, [](const QVariantList&) -> QVariantList {
        return {Clock::main().now().toString(Qt::ISODateWithMs)};
    });
    control.addMethod("SetScreens", "s", "", {"screens"}, [](const QVariantList& args) -> QVariantList {
        auto* simulated = dynamic_cast<SimulatedScreens*>(&Platform::current().get<Screens>());
        if (!simulated) {
            SimulatorControl::fail(QStringLiteral("SetScreens needs ORVANE_PLATFORM=simulated"));
            return {};
        }
        QString error;
        const auto parsed = SimulatedScreens::parse(args.value(0).toString().toUtf8(), &error);
        if (!parsed) {
            SimulatorControl::fail(error);
            return {};
        }
        simulated->setScreens(*parsed);
        return {};
    });
    control.addMethod("PostDistributedNotification", "ss", "", {"name", "object"},
                      [](const QVariantList& args) -> QVariantList {
                          Platform::current().get<DistributedNotificationCenter>().post(args.value(0).toString(),
                                                                                        args.value(1).toString());
                          return {};
                      });
    // What the state holds is taken on the main thread, in order with the calls before it;
    // its long parts and the text are made on a thread of their own.
    control.addDeferredMethod("State", "", "s", {}, [](const QVariantList&, std::function<void(QVariantList)> reply) {
        stateWriter().async([build = SimulatorControl::shared().takeState(), reply = std::move(reply)]() mutable {
            QString text = QString::fromUtf8(QJsonDocument(build()).toJson(QJsonDocument::Compact));
            QMetaObject::invokeMethod(QCoreApplication::instance(),
                                      [text = std::move(text), reply = std::move(reply)] { reply({text}); },
                                      Qt::QueuedConnection);
        });
    });
    control.addDeferredMethod("Screenshot", "s", "b", {"path"},
                              [](const QVariantList& args, std::function<void(QVariantList)> reply) {
                                  screenshot(args.value(0).toString(), std::move(reply));
                              });
    control.addMethod("ComposeWindows", "s", "b", {"path"}, [](const QVariantList& args) -> QVariantList {
        return {composeWindows(args.value(0).toString())};
    });
    control.addMethod("CloseWindow", "s", "", {"kind"}, [](const QVariantList& args) -> QVariantList {
        if (const QString error = closeWindow(args.value(0).toString()); !error.isEmpty())
            SimulatorControl::fail(error);
        return {};
    });
    control.addStateProvider("launched", [] { return QJsonValue(g_launched); });
    // Subsystems' own simulator methods and State keys (one line each):
    installInputSimulator();
    installSettingsSimulator();
    installNotchSimulator();
    installVolumeSimulator();
    installBatterySimulator();
    installWorkspaceSimulator();
    installDisplayUtilitySimulator();
    installBrightnessSimulator();
    installMediaKeySimulator();
    installNowPlayingSimulator();
    installWeatherSimulator();
    installWallpaperSimulator();
    installFocusSimulator();
    installPaneSimulator();
    installCalendarSimulator();
    installCalendarViewSimulator();
    installPlayersSimulator();
    installConnectivitySimulator();
    installSettingsWindowSimulator();
    installOnboardingSimulator();
    installLiveActivitiesSimulator();
    installBackdropSimulator();
    installUpdateSimulator();
    installMediaPlayerSimulator();
    installExpandedViewSimulator();
    installLockSimulator();
    installLoopingVideoSimulator();
    control.addStateProvider("windows", [] { return windowsState(); });
}
}
