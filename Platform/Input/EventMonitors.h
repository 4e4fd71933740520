#pragma once

#include "Platform/Input/InputEvent.h"
#include "Platform/Platform.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// Event monitors: global ones see events addressed to other applications
// (observe only, delivered later); local ones see events addressed to our own
// windows, synchronously, and may consume them by returning nothing.
class EventMonitors : public QObject {
    Q_OBJECT
public:
    using Token = std::uint64_t;
    using GlobalHandler = std::function<void(const InputEvent&)>;
    using LocalHandler = std::function<std::optional<InputEvent>(const InputEvent&)>;

    Token addGlobalMonitor(InputEventMask mask, GlobalHandler handler);
    Token addLocalMonitor(InputEventMask mask, LocalHandler handler);
    void removeMonitor(Token token);
    int monitorCount() const { return int(m_global.size() + m_local.size()); }

    // The pointer, in model coordinates.
    virtual QPointF mouseLocation() const { return m_mouseLocation; }

    static std::unique_ptr<EventMonitors> create(Platform::Mode mode);

    // Which of our windows takes the pointer at a point (model coordinates):
    // visible, tagged, not transparent for input, and inside its input mask.
    static QWindow* windowAt(const QPointF& location);

protected:
    // Runs the global monitors; returns nothing.
    void dispatchGlobal(const InputEvent& event);
    // Runs the local monitors in order; returns the event as it leaves them, or
    // nothing when one consumed it.
    std::optional<InputEvent> dispatchLocal(const InputEvent& event);
    void setMouseLocation(const QPointF& location) { m_mouseLocation = location; }

private:
    struct Global { InputEventMask mask; GlobalHandler handler; };
    struct Local { InputEventMask mask; LocalHandler handler; };
    Token m_next = 1;
    std::map<Token, Global> m_global;
    std::map<Token, Local> m_local;
    QPointF m_mouseLocation;
};

// The simulated pointer and trackpad, driven by the simulator's MovePointer,
// Click and Scroll. Events over our windows run the local monitors and, when
// not consumed, reach the window as Qt events (so views see hover and clicks).
class SimulatedEventMonitors final : public EventMonitors {
    Q_OBJECT
public:
    void movePointer(const QPointF& location);
    // button 0: left, 1: right.
    void click(const QPointF& location, int button);
    // Presses or releases a button at the pointer; moves while it is held drag.
    void setButton(int button, bool down);
    void scroll(double dx, double dy, EventPhase phase, bool precise);

    // Sends one event as if it came from the system (for tests).
    void send(const InputEvent& event);

private:
    void forwardToWindow(const InputEvent& event);
    void leaveHovered();
    // Weak: the window under the pointer may go with its screen at any time.
    QPointer<QWindow> m_hovered;
    Qt::MouseButtons m_held;
};

// X11: XInput2 raw events on the root window for the global monitors (nothing is
// grabbed), and an application event filter over our own windows for the local ones.
class NativeEventMonitors final : public EventMonitors {
    Q_OBJECT
public:
    NativeEventMonitors();
    ~NativeEventMonitors() override;
    QPointF mouseLocation() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct X11;
    void readX11();
    void handleGlobal(InputEvent event);
    std::unique_ptr<X11> m_x11;
    std::unique_ptr<class ScrollPhaseTracker> m_globalScroll;
    std::unique_ptr<class ScrollPhaseTracker> m_localScroll;
};
