#include "Orvane/App/MemoryRelease.h"

#include "Orvane/App/AppEngine.h"
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchCoordinator.h"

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
void trimOnNextTurn()
{
    auto* app = QCoreApplication::instance();
    if (app) QMetaObject::invokeMethod(app, [] { malloc_trim(0); }, Qt::QueuedConnection);
}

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
        const auto* controller = qobject_cast<NotchController*>(sender());
        if (controller && !controller->isCollapsing() && !controller->isExpanded()) trimOnNextTurn();
    }

    NotchCoordinator& m_coordinator;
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
