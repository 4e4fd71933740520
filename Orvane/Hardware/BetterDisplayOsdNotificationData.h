#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The display utility's on-screen-display report: a JSON object whose keys
// are all optional; a key with a value of the wrong type makes the whole
// report unreadable, and keys not listed here are ignored.
struct BetterDisplayOsdNotificationData {
    std::optional<int> systemIconID;   // 1 brightness, 3 volume, 4 volume muted
    std::optional<double> value;
    std::optional<double> maxValue;
    std::optional<quint32> displayID;
    std::optional<quint32> displayId;
    std::optional<quint32> targetDisplayID;
    std::optional<QString> uuid;
    std::optional<QString> displayUUID;
    std::optional<QString> targetUUID;

    // None when the text is not such an object.
    static std::optional<BetterDisplayOsdNotificationData> decode(const QByteArray& json);

    // "targetDisplayID", else "displayID", else "displayId".
    std::optional<quint32> resolvedDisplayID() const;
    // "targetUUID", else "displayUUID", else "uuid".
    std::optional<QString> resolvedUUID() const;
};
