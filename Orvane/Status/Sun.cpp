#include "Orvane/Status/Sun.h"

#include "Orvane/Status/WeatherManager.h"

#include <cmath>

QJsonObject Sun::toJson() const
{
    return QJsonObject{{QStringLiteral("type"), SunTypes::rawValue(type)},
                       {QStringLiteral("time"), WeatherManager::referenceSeconds(time)}};
}

std::optional<Sun> Sun::fromJson(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue type = object.value(QStringLiteral("type"));
    const QJsonValue time = object.value(QStringLiteral("time"));
    if (!type.isString() || !time.isDouble() || !std::isfinite(time.toDouble())) return std::nullopt;
    const auto kind = SunTypes::fromRawValue(type.toString());
    if (!kind) return std::nullopt;
    return Sun{*kind, WeatherManager::dateFromReferenceSeconds(time.toDouble())};
}
