#pragma once

#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The settings panes' preview step: `stepped` every `interval` seconds on the
// main scheduler while `running`; stopping drops the pending step, so a restart
// waits a whole interval again. The owner keeps the state the steps move.
//   PreviewLoop { running: rowsShown; interval: 2; onStepped: advance() }
class PreviewLoop : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double interval READ interval WRITE setInterval NOTIFY intervalChanged)
public:
    explicit PreviewLoop(QObject* parent = nullptr) : QObject(parent) {}
    ~PreviewLoop() override;

    bool running() const { return m_running; }
    void setRunning(bool running);
    double interval() const { return m_interval; }
    void setInterval(double seconds);

signals:
    void stepped();
    void runningChanged();
    void intervalChanged();

private:
    void restart();
    bool m_running = false;
    double m_interval = 2.0;
    TaskHandle m_task;
};
