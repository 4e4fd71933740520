/*
 * Asks the bus daemon for a name with an asynchronous RequestName call and turns its answer into a
 * single yes-or-no callback with a reason.
 */
#include "OrvaneHelper/BusName.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace BusName {
void request(QDBusConnection bus, const QString& name, QObject* context,
             std::function<void(bool owned, const QString& why)> done)
{
    // The bus's own numbers: do not queue; primary owner; already the owner.
    constexpr uint doNotQueue = 4;
    constexpr uint primaryOwner = 1;
    // Shares its value with doNotQueue, but that is a flag sent out and this is a code read back.
    constexpr uint alreadyOwner = 4;
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("RequestName"));
    message << name << doNotQueue;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, requestTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() != QDBusMessage::ReplyMessage) {
            // An expired timeout also lands here as an error; the text may be empty, so the
            // error's name stands in.
            done(false, reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage());
            return;
        }
        const QVariantList arguments = reply.arguments();
        const bool isNumber = arguments.size() == 1 && arguments.first().metaType() == QMetaType::fromType<uint>();
        // 0 matches neither success code, so an answer of the wrong shape cannot pass as
        // ownership. A 3 matches neither too, but it is a number and is reported as another owner.
        const uint result = isNumber ? arguments.first().toUInt() : 0;
        if (result == primaryOwner || result == alreadyOwner) done(true, {});
        else if (isNumber) done(false, QStringLiteral("another program owns it"));
        else done(false, QStringLiteral("the bus's answer was malformed"));
    });
}
}
