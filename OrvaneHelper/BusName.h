#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

class QObject;

// Claiming a name on the bus without waiting for the answer on the spot: a bus that
// dies or stops answering meanwhile must not hold the program up for good, as a
// blocking request does when the connection is cut before its answer.
namespace BusName {
// How long the bus has to answer; as long as the bus library gives a blocking call.
inline constexpr int requestTimeoutMs = 25000;

// Asks for `name` (not queued behind another owner). `done` runs once, on the
// thread of `context`, with whether the name is now this connection's and, when
// not, why; it does not run once `context` is gone.
void request(QDBusConnection bus, const QString& name, QObject* context,
             std::function<void(bool owned, const QString& why)> done);
}
