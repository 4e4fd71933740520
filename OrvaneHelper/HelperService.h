#pragma once

#include "Runtime/TaskHandle.h"

#include <QDBusContext>
#include <QObject>

// The helper's exported object. It ends the program after a minute without calls.
class HelperService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.pruvelkaston.Orvane.HelperProtocol")
public:
    explicit HelperService(double idleSeconds = 60, QObject* parent = nullptr);

public slots:
    QString ping();

private:
    void touch();
    double m_idleSeconds;
    TaskHandle m_idleTimer;
};
