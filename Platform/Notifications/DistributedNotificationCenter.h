#pragma once

#include "Platform/Platform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <memory>

// Notifications that cross process boundaries (lock state, player changes, the
// helper's widget notifications). Natively they travel as D-Bus signals on the
// session bus; the simulated centre only delivers what is posted to it.
class DistributedNotificationCenter : public QObject {
    Q_OBJECT
public:
    static constexpr const char* dbusInterface = "com.pruvelkaston.Orvane.DistributedNotifications";
    static constexpr const char* dbusPath = "/com/pruvelkaston/Orvane/DistributedNotifications";

    virtual void post(const QString& name, const QString& object = {});
    // Delivers to this process's observers only (the session's lock source posts so).
    void deliverLocally(const QString& name, const QString& object = {}) { emit received(name, object); }
    static std::unique_ptr<DistributedNotificationCenter> create(Platform::Mode mode);

signals:
    void received(const QString& name, const QString& object);
};

class NativeDistributedNotificationCenter final : public DistributedNotificationCenter {
    Q_OBJECT
public:
    explicit NativeDistributedNotificationCenter(QDBusConnection bus = QDBusConnection::sessionBus());
    void post(const QString& name, const QString& object = {}) override;

private slots:
    void onSignal(const QString& name, const QString& object, const QDBusMessage& message);

private:
    QDBusConnection m_bus;
};
