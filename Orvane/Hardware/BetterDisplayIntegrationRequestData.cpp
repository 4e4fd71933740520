#include "Orvane/Hardware/BetterDisplayIntegrationRequestData.h"

#include <QJsonArray>
#include <QUuid>

BetterDisplayIntegrationRequestData BetterDisplayIntegrationRequestData::make(bool showBasic, bool showCustom,
                                                                              bool integrationNotification)
{
    const auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    BetterDisplayIntegrationRequestData request;
    request.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    request.commands = QStringList{QStringLiteral("set")};
    request.parameters = QMap<QString, QString>{{QStringLiteral("osdShowBasic"), onOff(showBasic)},
                                                {QStringLiteral("osdShowCustom"), onOff(showCustom)},
                                                {QStringLiteral("osdIntegrationNotification"), onOff(integrationNotification)}};
    return request;
}

QJsonObject BetterDisplayIntegrationRequestData::toJson() const
{
    QJsonObject object;
    if (uuid) object.insert(QStringLiteral("uuid"), *uuid);
    if (commands) object.insert(QStringLiteral("commands"), QJsonArray::fromStringList(*commands));
    if (parameters) {
        QJsonObject p;
        for (auto it = parameters->begin(); it != parameters->end(); ++it) p.insert(it.key(), it.value());
        object.insert(QStringLiteral("parameters"), p);
    }
    return object;
}
