#include "Orvane/Hardware/BetterDisplayOsdNotificationData.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {
// Reads one optional key; false when its value has the wrong type.
template <class T, class Convert>
bool read(const QJsonObject& object, const char* key, std::optional<T>& into, Convert convert)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return true;
    into = convert(value);
    return into.has_value();
}

std::optional<double> number(const QJsonValue& v)
{
    if (!v.isDouble()) return std::nullopt;
    return v.toDouble();
}

template <class Int>
std::optional<Int> integer(const QJsonValue& v)
{
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (d != std::floor(d) || d < double(std::numeric_limits<Int>::min()) || d > double(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return Int(d);
}

std::optional<QString> text(const QJsonValue& v)
{
    if (!v.isString()) return std::nullopt;
    return v.toString();
}
}

std::optional<BetterDisplayOsdNotificationData> BetterDisplayOsdNotificationData::decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject o = document.object();
    BetterDisplayOsdNotificationData d;
    const bool readable = read(o, "systemIconID", d.systemIconID, integer<int>) && read(o, "value", d.value, number)
        && read(o, "maxValue", d.maxValue, number) && read(o, "displayID", d.displayID, integer<quint32>)
        && read(o, "displayId", d.displayId, integer<quint32>)
        && read(o, "targetDisplayID", d.targetDisplayID, integer<quint32>) && read(o, "uuid", d.uuid, text)
        && read(o, "displayUUID", d.displayUUID, text) && read(o, "targetUUID", d.targetUUID, text);
    if (!readable) return std::nullopt;
    return d;
}

std::optional<quint32> BetterDisplayOsdNotificationData::resolvedDisplayID() const
{
    if (targetDisplayID) return targetDisplayID;
    if (displayID) return displayID;
    return displayId;
}

std::optional<QString> BetterDisplayOsdNotificationData::resolvedUUID() const
{
    if (targetUUID) return targetUUID;
    if (displayUUID) return displayUUID;
    return uuid;
}
