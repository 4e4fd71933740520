#include "Orvane/Effects/DrawnShape.h"

#include "Platform/Spaces/X11Ewmh.h"

#include <QQuickWindow>

DrawnShape::DrawnShape(QQuickWindow* window, std::function<QRegion()> drawn)
    : QObject(window), m_window(window), m_drawnFunction(std::move(drawn))
{
    // Each frame's motion is known once animations have moved, before the frame is drawn.
    connect(window, &QQuickWindow::afterAnimating, this, [this] {
        if (m_active) apply();
    });
    connect(window, &QWindow::visibleChanged, this, &DrawnShape::apply);
    connect(&X11PropertyWatcher::shared(), &X11PropertyWatcher::compositingManagerChanged, this,
            &DrawnShape::followCompositing);
    m_active = X11Ewmh::available() && !X11Ewmh::compositingManagerRunning();
}

void DrawnShape::followCompositing()
{
    const bool active = X11Ewmh::available() && !X11Ewmh::compositingManagerRunning();
    if (active == m_active) return;
    m_active = active;
    apply();
    if (auto* quick = qobject_cast<QQuickWindow*>(m_window.data())) quick->update();
    emit activeChanged();
}

void DrawnShape::apply()
{
    // Nothing to shape once the window is being torn down.
    if (!qobject_cast<QQuickWindow*>(m_window.data())) return;
    m_drawn = m_active && m_window->isVisible() ? m_drawnFunction() : QRegion();
    if (!m_window->handle()) return;
    const std::optional<QRegion> shape = region();
    if (m_applied == shape) return;
    m_applied = shape;
    X11Ewmh::setShape(X11Ewmh::Window(m_window->winId()), X11Ewmh::ShapeKind::bounding, shape,
                      m_window->devicePixelRatio());
}
