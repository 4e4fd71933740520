#pragma once

#include <QString>

// Why a one-shot location request of the weather service failed.
enum class LocationError { servicesDisabled, notAuthorized, timeout };

namespace LocationErrors {
inline QString errorDescription(LocationError error)
{
    switch (error) {
    case LocationError::servicesDisabled: return QStringLiteral("Location services are disabled.");
    case LocationError::notAuthorized: return QStringLiteral("Location services are not authorized.");
    case LocationError::timeout: return QStringLiteral("Timed out waiting for location.");
    }
    return {};
}
}
