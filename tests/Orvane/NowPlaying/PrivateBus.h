#pragma once

#include <QDBusConnection>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>

// A dbus-daemon of the test's own, so helpers and strangers can come and go; with a
// services folder, it starts the services described there on demand.
class PrivateBus {
public:
    explicit PrivateBus(const QString& servicesFolder = {})
    {
        const QString config = m_dir.filePath("bus.conf");
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
)");
        if (!servicesFolder.isEmpty()) file.write("<servicedir>" + servicesFolder.toHtmlEscaped().toUtf8() + "</servicedir>\n");
        file.write("</busconfig>\n");
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--config-file=" + config, "--nofork", "--print-address=1"});
        if (m_daemon.waitForReadyRead(5000)) m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString& name : m_names) QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }
    bool isUp() const { return !m_address.isEmpty(); }
    QDBusConnection connect(const QString& name)
    {
        m_names.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }
    void disconnect(const QString& name) { QDBusConnection::disconnectFromBus(name); }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// A helper stand-in on the bus: records the calls it gets and answers them from
// a table of replies (a method without an entry gets no reply at all).
class FakeHelper final : public QDBusVirtualObject {
public:
    QStringList calls;
    QMap<QString, QVariantList> replies;
    QDBusConnection bus;

    explicit FakeHelper(QDBusConnection connection) : bus(std::move(connection))
    {
        bus.registerVirtualObject(QStringLiteral("/OrvaneHelper"), this);
        bus.registerService(QStringLiteral("com.apple.controlcenter.OrvaneHelper"));
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        calls.append(message.member());
        if (replies.contains(message.member())) {
            QDBusMessage reply = message.createReply(replies.value(message.member()));
            connection.send(reply);
        } else if (message.isReplyRequired() && message.member().startsWith(QLatin1String("get"))) {
            // Held: the caller's time-out decides.
            message.setDelayedReply(true);
        } else if (message.isReplyRequired()) {
            connection.send(message.createReply());
        }
        return true;
    }
    // Calls the application's /ClientProtocol from this helper's connection.
    QDBusMessage callClient(const QString& appName, const QString& method, const QVariantList& args = {}) const
    {
        QDBusMessage m = QDBusMessage::createMethodCall(appName, QStringLiteral("/ClientProtocol"),
                                                        QStringLiteral("com.pruvelkaston.Orvane.ClientProtocol"), method);
        m.setArguments(args);
        // The application answers on this same thread, so the wait must keep the loop turning.
        QDBusPendingCall pending = bus.asyncCall(m, 2000);
        QElapsedTimer timer;
        timer.start();
        while (!pending.isFinished() && timer.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pending.reply();
    }
};
