#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// A request to the display utility: a new UUID, the command "set" and three
// switches of its on-screen display, each "on" or "off".
struct BetterDisplayIntegrationRequestData {
    std::optional<QString> uuid;
    std::optional<QStringList> commands;
    std::optional<QMap<QString, QString>> parameters;

    // The request with a fresh UUID for the three switches.
    static BetterDisplayIntegrationRequestData make(bool showBasic, bool showCustom, bool integrationNotification);
    QJsonObject toJson() const;
};
