#pragma once

#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A one-shot delayed step for views, run by the main Scheduler (so virtual time
// moves it): `start(seconds)` replaces any pending run, `cancel()` drops it, and
// removing the item cancels it too.
//   ScheduledAction { id: hoverDelay; onFired: shown = true }   hoverDelay.start(0.25)
class ScheduledAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pending READ isPending NOTIFY pendingChanged)
public:
    explicit ScheduledAction(QObject* parent = nullptr) : QObject(parent) {}
    ~ScheduledAction() override;

    bool isPending() const { return m_pending; }
    Q_INVOKABLE void start(double seconds);
    Q_INVOKABLE void cancel();

signals:
    void fired();
    void pendingChanged();

private:
    void setPending(bool pending);
    TaskHandle m_task;
    bool m_pending = false;
};
