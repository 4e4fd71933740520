#include "Orvane/App/MemoryRelease.h"

#include "Orvane/App/AppEngine.h"
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Notch/NotchPanel.h"
#include "Orvane/Settings/SymbolImage.h"

#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>
#include <QQuickWindow>
#include <QTimer>

#include <functional>

#include <malloc.h>

namespace MemoryRelease {
namespace {
// Runs the steps in order, one a turn of the loop, so that what comes meanwhile is
// answered between them.
void runInTurns(QList<std::function<void()>> steps)
{
    auto* app = QCoreApplication::instance();
    if (!app || steps.isEmpty()) return;
    QMetaObject::invokeMethod(
        app,
        [steps = std::move(steps)]() mutable {
            const std::function<void()> step = steps.takeFirst();
            step();
            runInTurns(std::move(steps));
        },
        Qt::QueuedConnection);
}

// The script engine collects what the views left, the engine's cache lets their
// compiled files go, and the heap gives back the pages freed before each. Every page
// given back makes the trim flush the mappings of each processor that runs one of
// our threads, and the allocator holds the main heap all the while (a trim on a
// thread of its own would hold the main thread's allocations just as long): one trim
// after all of it takes hundreds of milliseconds on a loaded machine, so each part
// is given back in a turn of its own, after the step that freed it.
void releaseInSteps(std::function<void()> then = {})
{
    const auto trim = [] { malloc_trim(0); };
    runInTurns({trim, [] { AppEngine::qml().collectGarbage(); }, trim,
                [] { AppEngine::qml().trimComponentCache(); }, trim, [then = std::move(then)] {
                    if (then) then();
                }});
}

class RestWatch;
// The watch afterEachRest made, if any.
RestWatch* g_restWatch = nullptr;
void releaseRestingPanels();
}

void afterWindowClosed()
{
    // The symbols the window's views drew fill most of the symbol cache; those still
    // shown elsewhere are drawn again when next asked for. The resting panels draw
    // again once they let their pipelines go, and trim the heap after that frame: they
    // come last.
    SymbolImages::dropCachedImages();
    releaseInSteps([] { releaseRestingPanels(); });
}

namespace {
// The views that leave with a closing, a live activity or a HUD fade out over well
// under this; the release waits for them to be gone.
constexpr int kLeaveMs = 1500;

// Follows every notch, including notches of screens connected later, and lets its
// panel's cached graphics go once something the notch showed has left.
class RestWatch : public QObject {
public:
    explicit RestWatch(NotchCoordinator& coordinator)
        : QObject(&coordinator)
        , m_coordinator(coordinator)
    {
        connect(&coordinator, &NotchCoordinator::controllersChanged, this, &RestWatch::follow);
        follow();
        g_restWatch = this;
    }
    ~RestWatch() override
    {
        if (g_restWatch == this) g_restWatch = nullptr;
    }

    // Pipelines a resting notch's panel built while another window was open go
    // when that window closes.
    void releaseResting()
    {
        for (NotchController* controller : m_pending.keys())
            if (!controller->hasNotification() && !controller->hasLiveActivity()) release(controller);
    }

private:
    void follow()
    {
        for (NotchController* controller : m_coordinator.controllersByDisplayUUID()) {
            if (m_pending.contains(controller)) continue;
            auto* timer = new QTimer(controller);
            timer->setSingleShot(true);
            timer->setInterval(kLeaveMs);
            m_pending.insert(controller, timer);
            connect(timer, &QTimer::timeout, this, [this, controller] { release(controller); });
            connect(controller, &QObject::destroyed, this, [this, controller] { m_pending.remove(controller); });
            connect(controller, &NotchController::isCollapsingChanged, this,
                    [this, controller] { onChanged(controller, controller->isCollapsing()); });
            connect(controller, &NotchController::hasLiveActivityChanged, this,
                    [this, controller] { onChanged(controller, controller->hasLiveActivity()); });
            connect(controller, &NotchController::hasNotificationChanged, this,
                    [this, controller] { onChanged(controller, controller->hasNotification()); });
            connect(controller, &NotchController::isExpandingChanged, timer, &QTimer::stop);
        }
    }

    static bool isOpening(const NotchController& controller)
    {
        return controller.isExpanded() || controller.isExpanding() || controller.isCollapsing();
    }

    // A closing has ended, or an activity or a HUD has come (shows) or gone (!shows).
    void onChanged(NotchController* controller, bool shows)
    {
        QTimer* timer = m_pending.value(controller);
        if (!timer || isOpening(*controller)) return;
        // What comes is built now and kept while it shows.
        if (shows || controller->hasNotification()) timer->stop();
        else timer->start();
    }

    static void release(NotchController* controller)
    {
        if (isOpening(*controller)) return;
        // The scene graph keeps the pipelines and shader programs it built for views
        // that are gone (with a software rasteriser each program holds its compiled
        // code) until asked to let cached resources go; what is still drawn is built
        // again on the next frame, and the heap is trimmed once that frame is out.
        QQuickWindow* panel = controller->windowController();
        if (!panel || !panel->isVisible()) return;
        panel->releaseResources();
        // What the views that left made in the script engine is garbage by now; the
        // engine collects it only under allocation pressure, so its heap would grow
        // across closings until then.
        QObject::connect(panel, &QQuickWindow::frameSwapped, panel, [] {
            AppEngine::qml().collectGarbage();
            malloc_trim(0);
        }, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        panel->update();
    }

    NotchCoordinator& m_coordinator;
    QHash<NotchController*, QTimer*> m_pending;
};

void releaseRestingPanels()
{
    if (g_restWatch) g_restWatch->releaseResting();
}
}

void afterEachRest() { new RestWatch(NotchCoordinator::shared()); }

namespace {
constexpr int kAllocatorThreshold = 1024 * 1024;

// Waits for the first Qt Quick window to be shown, then for its first frame.
class FirstFrameWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = event->type() == QEvent::Expose ? qobject_cast<QQuickWindow*>(watched) : nullptr;
        if (window && window->isExposed()) {
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { releaseInSteps(); },
                             Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
            deleteLater();
        }
        return false;
    }
};
}

void afterFirstFrame()
{
    // The allocator raises its thresholds each time a large block it mapped is freed:
    // then a thread's heap keeps up to twice the largest such block free at its top,
    // and a trim gives back the free blocks inside the heaps but never the top of a
    // thread's heap. Fixed thresholds keep the blocks of a window's pictures mapped
    // on their own, given back when freed, and have a thread's heap shrink as soon as
    // its free top passes them.
    mallopt(M_MMAP_THRESHOLD, kAllocatorThreshold);
    mallopt(M_TRIM_THRESHOLD, kAllocatorThreshold);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    app->installEventFilter(new FirstFrameWatch(app));
}
}
