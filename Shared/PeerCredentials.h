#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

// Who is behind a unique bus name, as the bus daemon vouches for it.
namespace PeerCredentials {
struct Peer {
    bool known = false;
    uint userId = 0;
    uint processId = 0;
    QString executable;   // the canonical path of /proc/<pid>/exe; empty when unreadable
};

// Asks the bus for the connection's credentials; `done` runs once on the
// connection's thread, with known false when the bus could not say.
void lookUp(const QDBusConnection& bus, const QString& uniqueName, std::function<void(const Peer&)> done);

// The same user as this process, running exactly `expectedExecutable`.
bool isTrusted(const Peer& peer, const QString& expectedExecutable);

// The canonical path of a process's executable, or empty.
QString executableOf(uint processId);
}
