#include "Orvane/Updates/UpdateError.h"

QString UpdateError::errorDescription() const
{
    switch (kind) {
    case Kind::decodingFailed:
        return QStringLiteral("Could not read the update response: ") + message.value_or(QString());
    case Kind::api:
        if (message) return *message;
        return QStringLiteral("Update API request failed with status %1.").arg(statusCode);
    case Kind::downloadFailed:
        return QStringLiteral("Update download failed with status %1.").arg(statusCode);
    case Kind::invalidURL:
        return QStringLiteral("Invalid update API URL.");
    case Kind::invalidResponse:
        return QStringLiteral("The update API returned an invalid response.");
    case Kind::downloadUnauthorized:
        return QStringLiteral("The update download could not be authorized.");
    case Kind::transport:
        break;
    }
    return message.value_or(QString());
}
