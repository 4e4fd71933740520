#include "Orvane/App/MemoryRelease.h"

#include "Orvane/App/AppEngine.h"
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Notch/NotchPanel.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QQuickWindow>

#include <malloc.h>

namespace MemoryRelease {
namespace {
void releaseOnNextTurn()
{
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [] {
            QQmlEngine& engine = AppEngine::qml();
            engine.collectGarbage();
            engine.trimComponentCache();
            malloc_trim(0);
        },
        Qt::QueuedConnection);
}
}

void afterWindowClosed() { releaseOnNextTurn(); }

namespace {
// Follows every notch's collapse, including notches of screens connected later.
class CollapseWatch : public QObject {
public:
    explicit CollapseWatch(NotchCoordinator& coordinator)
        : QObject(&coordinator)
        , m_coordinator(coordinator)
    {
        connect(&coordinator, &NotchCoordinator::controllersChanged, this, &CollapseWatch::follow);
        follow();
    }

private:
    void follow()
    {
        for (NotchController* controller : m_coordinator.controllersByDisplayUUID())
            connect(controller, &NotchController::isCollapsingChanged, this, &CollapseWatch::onCollapsingChanged,
                    Qt::UniqueConnection);
    }
    void onCollapsingChanged()
    {
        auto* controller = qobject_cast<NotchController*>(sender());
        if (!controller || controller->isCollapsing() || controller->isExpanded()) return;
        // The opening's views are gone, but the scene graph keeps the pipelines and
        // shader programs it built for them (with a software rasteriser, each program
        // holds its compiled code) until asked to let cached resources go. What is
        // still drawn is built again on the next frame.
        QQuickWindow* panel = controller->windowController();
        if (panel && panel->isVisible()) {
            panel->releaseResources();
            // The views' nodes and textures go on the frame after their items did;
            // trim once that frame is out.
            disconnect(m_afterNextFrame);
            m_afterNextFrame = connect(panel, &QQuickWindow::frameSwapped, this, [] { malloc_trim(0); },
                                       Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        }
        auto* app = QCoreApplication::instance();
        if (app) QMetaObject::invokeMethod(app, [] { malloc_trim(0); }, Qt::QueuedConnection);
    }

    NotchCoordinator& m_coordinator;
    QMetaObject::Connection m_afterNextFrame;
};
}

void afterEachCollapse() { new CollapseWatch(NotchCoordinator::shared()); }

namespace {
// Waits for the first Qt Quick window to be shown, then for its first frame.
class FirstFrameWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = event->type() == QEvent::Expose ? qobject_cast<QQuickWindow*>(watched) : nullptr;
        if (window && window->isExposed()) {
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { releaseOnNextTurn(); },
                             Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
            deleteLater();
        }
        return false;
    }
};
}

void afterFirstFrame()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    app->installEventFilter(new FirstFrameWatch(app));
}
}
