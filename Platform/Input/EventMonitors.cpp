#include "Platform/Input/EventMonitors.h"

#include "Platform/Screens/Screens.h"
#include "Platform/Simulator/WindowTags.h"
#include "Runtime/Scheduler.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QRegion>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

EventMonitors::Token EventMonitors::addGlobalMonitor(InputEventMask mask, GlobalHandler handler)
{
    const Token token = m_next++;
    m_global.emplace(token, Global{mask, std::move(handler)});
    return token;
}

EventMonitors::Token EventMonitors::addLocalMonitor(InputEventMask mask, LocalHandler handler)
{
    const Token token = m_next++;
    m_local.emplace(token, Local{mask, std::move(handler)});
    return token;
}

void EventMonitors::removeMonitor(Token token)
{
    m_global.erase(token);
    m_local.erase(token);
}

void EventMonitors::dispatchGlobal(const InputEvent& event)
{
    const InputEventMask bit = maskFor(event.type);
    // Copy: a handler may add or remove monitors.
    std::vector<GlobalHandler> handlers;
    for (const auto& [token, monitor] : m_global)
        if (monitor.mask & bit) handlers.push_back(monitor.handler);
    for (const auto& handler : handlers) handler(event);
}

std::optional<InputEvent> EventMonitors::dispatchLocal(const InputEvent& event)
{
    const InputEventMask bit = maskFor(event.type);
    std::vector<LocalHandler> handlers;
    for (const auto& [token, monitor] : m_local)
        if (monitor.mask & bit) handlers.push_back(monitor.handler);
    std::optional<InputEvent> current = event;
    for (const auto& handler : handlers) {
        current = handler(*current);
        if (!current) return std::nullopt;
    }
    return current;
}

QWindow* EventMonitors::windowAt(const QPointF& location)
{
    const QPointF qt = Platform::current().get<Screens>().pointToQt(location);
    const auto windows = WindowTags::taggedWindows();
    // Later windows are above earlier ones.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWindow* window = *it;
        if (!window->isVisible() || window->flags().testFlag(Qt::WindowTransparentForInput)) continue;
        const QRect geometry = window->geometry();
        // Edges count as inside, as they do for the notch's own regions.
        if (qt.x() < geometry.left() || qt.x() > geometry.left() + geometry.width()
            || qt.y() < geometry.top() || qt.y() > geometry.top() + geometry.height())
            continue;
        const QPoint local = (qt - QPointF(geometry.topLeft())).toPoint();
        if (const auto input = WindowTags::inputRegion(window)) {
            if (!input->contains(local)) continue;
        } else if (const QRegion mask = window->mask(); !mask.isEmpty() && !mask.contains(local)) {
            continue;
        }
        return window;
    }
    return nullptr;
}

std::unique_ptr<EventMonitors> EventMonitors::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedEventMonitors>();
    return std::make_unique<NativeEventMonitors>();
}

// simulated

namespace {
// What the window system does for a real press: an open popup (a context menu)
// closes when a press lands outside it. Simulated presses bypass that, so the
// simulated pointer does it itself.
void closePopupsAwayFrom(const QPointF& qtPoint)
{
    for (int guard = 0; guard < 16; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || popup->geometry().contains(qtPoint.toPoint())) return;
        popup->close();
    }
}

bool isPress(InputEventType type)
{
    return type == InputEventType::leftMouseDown || type == InputEventType::rightMouseDown;
}
}

void SimulatedEventMonitors::send(const InputEvent& incoming)
{
    InputEvent event = incoming;
    event.timestamp = Scheduler::main().now();
    setMouseLocation(event.location);
    if (isPress(event.type)) closePopupsAwayFrom(Platform::current().get<Screens>().pointToQt(event.location));
    event.window = windowAt(event.location);
    if (!event.window) {
        leaveHovered();
        dispatchGlobal(event);
        return;
    }
    if (auto passed = dispatchLocal(event)) forwardToWindow(*passed);
}

void SimulatedEventMonitors::movePointer(const QPointF& location)
{
    InputEvent event;
    event.type = m_held & Qt::LeftButton ? InputEventType::leftMouseDragged : InputEventType::mouseMoved;
    event.location = location;
    send(event);
}

void SimulatedEventMonitors::click(const QPointF& location, int button)
{
    movePointer(location);
    InputEvent down;
    down.location = location;
    down.type = button == 1 ? InputEventType::rightMouseDown : InputEventType::leftMouseDown;
    send(down);
    InputEvent up = down;
    up.type = button == 1 ? InputEventType::rightMouseUp : InputEventType::leftMouseUp;
    send(up);
}

void SimulatedEventMonitors::setButton(int button, bool down)
{
    const Qt::MouseButton which = button == 1 ? Qt::RightButton : Qt::LeftButton;
    if (bool(m_held & which) == down) return;
    m_held.setFlag(which, down);
    InputEvent event;
    event.location = mouseLocation();
    if (button == 1) event.type = down ? InputEventType::rightMouseDown : InputEventType::rightMouseUp;
    else event.type = down ? InputEventType::leftMouseDown : InputEventType::leftMouseUp;
    send(event);
}

void SimulatedEventMonitors::scroll(double dx, double dy, EventPhase phase, bool precise)
{
    InputEvent event;
    event.type = InputEventType::scrollWheel;
    event.location = mouseLocation();
    event.scrollingDeltaX = dx;
    event.scrollingDeltaY = dy;
    event.phase = phase;
    event.hasPreciseScrollingDeltas = precise;
    send(event);
}

void SimulatedEventMonitors::leaveHovered()
{
    QPointer<QWindow> hovered = std::exchange(m_hovered, nullptr);
    if (!hovered) return;
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(hovered, &leave);
}

void SimulatedEventMonitors::forwardToWindow(const InputEvent& event)
{
    QPointer<QWindow> window = event.window;
    if (!window) return;
    const QPointF global = Platform::current().get<Screens>().pointToQt(event.location);
    const QPointF local = global - QPointF(window->geometry().topLeft());
    if (m_hovered != window) {
        leaveHovered();
        // The leave may have run code that closed the window.
        if (!window) return;
        m_hovered = window;
        QEnterEvent enter(local, local, global);
        QCoreApplication::sendEvent(window, &enter);
        if (!window) return;
    }
    switch (event.type) {
    case InputEventType::mouseMoved:
    case InputEventType::leftMouseDragged: {
        QMouseEvent move(QEvent::MouseMove, local, local, global, Qt::NoButton, m_held, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        break;
    }
    case InputEventType::leftMouseDown:
    case InputEventType::rightMouseDown: {
        const Qt::MouseButton button = event.type == InputEventType::leftMouseDown ? Qt::LeftButton : Qt::RightButton;
        QMouseEvent press(QEvent::MouseButtonPress, local, local, global, button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        break;
    }
    case InputEventType::leftMouseUp:
    case InputEventType::rightMouseUp: {
        const Qt::MouseButton button = event.type == InputEventType::leftMouseUp ? Qt::LeftButton : Qt::RightButton;
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &release);
        break;
    }
    case InputEventType::scrollWheel: {
        Qt::ScrollPhase phase = Qt::NoScrollPhase;
        switch (event.phase) {
        case EventPhase::began: phase = Qt::ScrollBegin; break;
        case EventPhase::changed: phase = Qt::ScrollUpdate; break;
        case EventPhase::ended:
        case EventPhase::cancelled: phase = Qt::ScrollEnd; break;
        default: break;
        }
        const QPoint pixels(int(event.scrollingDeltaX), int(event.scrollingDeltaY));
        QWheelEvent wheel(local, global, event.hasPreciseScrollingDeltas ? pixels : QPoint(), pixels * 8, Qt::NoButton,
                          Qt::NoModifier, phase, event.isDirectionInvertedFromDevice);
        QCoreApplication::sendEvent(window, &wheel);
        break;
    }
    default:
        break;
    }
}
