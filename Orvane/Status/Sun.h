#pragma once

#include "Orvane/Status/SunType.h"

#include <QDateTime>
#include <QJsonObject>

#include <optional>

// The next sun event: what it is and when.
struct Sun {
    SunType type = SunType::sunrise;
    QDateTime time;
    bool operator==(const Sun&) const = default;

    // The keyed form: {"type": raw value, "time": seconds since 2001-01-01 UTC}.
    QJsonObject toJson() const;
    static std::optional<Sun> fromJson(const QJsonValue& value);
};
