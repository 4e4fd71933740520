#include "Shared/HelperProtocol.h"

#include <QDBusMessage>

bool DBusHelperProxy::send(const QString& method, const QVariantList& arguments)
{
    if (!m_connection.isConnected()) return false;
    QDBusMessage message = QDBusMessage::createMethodCall(HelperProtocol::serviceName, HelperProtocol::objectPath,
                                                          HelperProtocol::interfaceName, method);
    message.setArguments(arguments);
    message.setAutoStartService(true);
    message.setDelayedReply(false);
    return m_connection.send(message);
}
