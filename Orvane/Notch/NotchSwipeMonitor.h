#pragma once

#include "Orvane/Notch/NotchSwipeDirection.h"
#include "Platform/Input/EventMonitors.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NotchController;

// Captures two-finger scrolls over the notch (or continuing a swipe begun there),
// sorts them by direction and hands each step, on a later turn, to the gesture
// handler of that direction on a fresh swipe configuration. It decides nothing
// about opening, closing or skipping itself.
class NotchSwipeMonitor final : public QObject {
    Q_OBJECT
public:
    NotchSwipeMonitor(NotchController* controller, double topPadding = 3.5);
    ~NotchSwipeMonitor() override;

    // Creates the direction handlers once and installs whichever monitor is missing.
    void start();
    // Removes both monitors and clears every accumulation; the handlers stay.
    void stop();
    // Filters and dispatches one event; true when a direction handler recognised it.
    bool handle(const InputEvent& event);

    bool isRunning() const { return m_globalMouseMonitor || m_localMouseMonitor; }
    double topPadding() const { return m_topPadding; }
    int handlerCount() const { return int(m_swipeHandlers.size()); }
    // Whether any handler holds motion of a swipe under way.
    bool hasAccumulation() const;

private:
    class ScrollHandler;
    void dispatch(NotchSwipeDirection direction, double delta, EventPhase phase, EventPhase momentumPhase);

    QPointer<NotchController> m_notchController;   // weak: the monitor never keeps its controller
    EventMonitors* m_monitors = nullptr;            // where the monitors were installed
    std::optional<EventMonitors::Token> m_globalMouseMonitor;
    std::optional<EventMonitors::Token> m_localMouseMonitor;
    std::vector<std::unique_ptr<ScrollHandler>> m_swipeHandlers;
    double m_topPadding;
};
