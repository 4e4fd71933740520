#pragma once

#include <QString>

#include <optional>

// Which sun event: sunrise or sunset, stored by its name.
enum class SunType { sunrise, sunset };

namespace SunTypes {
inline QString rawValue(SunType type) { return type == SunType::sunrise ? QStringLiteral("sunrise") : QStringLiteral("sunset"); }
// Only the exact names; "Sunrise" is no sun type.
inline std::optional<SunType> fromRawValue(const QString& raw)
{
    if (raw == QLatin1String("sunrise")) return SunType::sunrise;
    if (raw == QLatin1String("sunset")) return SunType::sunset;
    return std::nullopt;
}
}
