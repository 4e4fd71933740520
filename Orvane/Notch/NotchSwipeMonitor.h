#pragma once

#include <QPointer>

class NotchController;

// Captures two-finger scrolls over the notch and hands each direction's steps to
// the controller's swipe configuration. Started when the panels are built.
class NotchSwipeMonitor {
public:
    NotchSwipeMonitor(NotchController* controller, double topPadding);
    ~NotchSwipeMonitor();

    void start();
    void stop();
    bool isRunning() const { return m_running; }
    double topPadding() const { return m_topPadding; }

private:
    QPointer<NotchController> m_controller;   // weak: the monitor never keeps its controller
    double m_topPadding;
    bool m_running = false;
};
