#include "Shared/PeerCredentials.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFileInfo>

#include <unistd.h>

namespace PeerCredentials {
QString executableOf(uint processId)
{
    if (processId == 0) return {};
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(processId)).canonicalFilePath();
}

void lookUp(const QDBusConnection& bus, const QString& uniqueName, std::function<void(const Peer&)> done)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionCredentials"));
    call << uniqueName;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, done = std::move(done)] {
                         watcher->deleteLater();
                         Peer peer;
                         QDBusPendingReply<QVariantMap> reply = *watcher;
                         if (!reply.isError()) {
                             const QVariantMap credentials = reply.value();
                             const QVariant uid = credentials.value(QStringLiteral("UnixUserID"));
                             const QVariant pid = credentials.value(QStringLiteral("ProcessID"));
                             if (uid.isValid() && pid.isValid()) {
                                 peer.known = true;
                                 peer.userId = uid.toUInt();
                                 peer.processId = pid.toUInt();
                                 peer.executable = executableOf(peer.processId);
                             }
                         }
                         done(peer);
                     });
}

bool isTrusted(const Peer& peer, const QString& expectedExecutable)
{
    if (!peer.known || peer.userId != ::getuid() || peer.executable.isEmpty()) return false;
    const QString expected = QFileInfo(expectedExecutable).canonicalFilePath();
    return !expected.isEmpty() && peer.executable == expected;
}
}
