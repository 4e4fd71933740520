#pragma once

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWindow>

#include <functional>
#include <optional>

class QQuickWindow;

// Keeps a window that is transparent by design to what it draws while no
// compositing manager runs: a transparent pixel then shows black, so the window's
// X bounding shape follows `drawn` frame by frame. With a compositing manager the
// window keeps no shape. Off X11 nothing is shaped.
class DrawnShape final : public QObject {
    Q_OBJECT
public:
    // `drawn`: what the window draws, in its own coordinates (empty: nothing).
    DrawnShape(QQuickWindow* window, std::function<QRegion()> drawn);

    bool isActive() const { return m_active; }
    // The region the window is shaped to; none while not shaping.
    std::optional<QRegion> region() const { return m_active ? std::optional(m_drawn) : std::nullopt; }
    // Reads what is drawn again and tells the server of a change.
    void apply();
    // A new native window has no shape: the next apply gives it again.
    void forget() { m_applied.reset(); }

signals:
    void activeChanged();

private:
    void followCompositing();

    // A plain window pointer: the window tells it is hidden from inside its own
    // destructor, when it is no longer a Quick window.
    QPointer<QWindow> m_window;
    std::function<QRegion()> m_drawnFunction;
    bool m_active = false;
    QRegion m_drawn;
    std::optional<std::optional<QRegion>> m_applied;   // as last given to the server
};
