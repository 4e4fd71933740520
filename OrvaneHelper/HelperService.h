#pragma once

#include "OrvaneHelper/Helper.h"
#include "OrvaneHelper/MediaRemoteHelper.h"
#include "OrvaneHelper/OutsideNotifications.h"
#include "Runtime/TaskHandle.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <functional>
#include <map>
#include <optional>
#include <memory>

class PeerPolicy;
class QDBusServiceWatcher;
class Scheduler;

// The helper's object on the bus. Every call waits for its caller's check;
// refused callers get AccessDenied and change nothing. Each accepted caller gets
// its own Helper, ended when its name leaves the bus. The program ends after a
// while only when it knows no caller.
class HelperService final : public QDBusVirtualObject {
    Q_OBJECT
public:
    struct Options {
        double idleSeconds = 60;
        std::function<void(int status)> quit;   // default: end the program with that exit status
        QString version = QStringLiteral("1.0.0");
    };
    HelperService(QDBusConnection bus, NowPlayingSource& source, PeerPolicy& policy, Scheduler& scheduler,
                  Options options);
    ~HelperService() override;

    // Exports the object and asks for the helper's name; false when that cannot
    // even be asked. The program ends, with a log line, when the name cannot be
    // had or the bus goes away, whenever that happens.
    bool registerOnBus();
    bool ownsName() const { return m_ownsName; }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // What the helper's State shows.
    QJsonArray callers() const;
    int registrations() const { return m_registrations.count(); }
    QJsonArray callbacks() const { return m_callbacks; }
    QJsonArray posted() const { return m_notifications.posted(); }
    int refused() const { return m_refusedCalls; }
    OutsideNotifications& notifications() { return m_notifications; }
    bool hasCaller(const QString& name) const { return m_helpers.count(name) > 0; }

private slots:
    // Without its bus the helper can serve no one.
    void busDisconnected();

private:
    enum class Trust { checking, trusted, refused };
    void checked(const QString& caller, bool trusted);
    void dispatch(const QDBusMessage& message);
    // Dispatches a trusted caller's message, or holds it while that caller's install runs.
    void deliver(const QDBusMessage& message);
    void installFinished(const QString& caller);
    Helper& helperFor(const QString& caller);
    void callerLeft(const QString& caller);
    void armIdleTimer();
    // Ends the program, once, saying why.
    void end(int status, const QString& why);

    QDBusConnection m_bus;
    NowPlayingSource& m_source;
    PeerPolicy& m_policy;
    Scheduler& m_scheduler;
    Options m_options;
    NowPlayingRegistrations m_registrations;
    OutsideNotifications m_notifications;
    HelperEnvironment m_environment;
    QHash<QString, Trust> m_trust;
    QHash<QString, QList<QDBusMessage>> m_waiting;
    // Callers with an update install running, and what they sent meanwhile.
    QHash<QString, QList<QDBusMessage>> m_held;
    std::map<QString, std::unique_ptr<Helper>> m_helpers;
    QDBusServiceWatcher* m_watcher = nullptr;
    QJsonArray m_callbacks;
    int m_refusedCalls = 0;
    TaskHandle m_idleTimer;
    bool m_ownsName = false;
    bool m_ending = false;
};
