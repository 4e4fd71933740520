#pragma once

#include <QHash>
#include <QString>

#include <optional>

class DeviceModel;
class SystemVersion;

// What kind of Mac this is; three kinds carry the screen size ("14\"").
struct DeviceKind {
    enum class Case { iMac, macBookAir, macBookPro, macMini, macStudio, macPro, iMacPro, macBook, unknown };
    Case kind = Case::unknown;
    std::optional<QString> size;

    bool operator==(const DeviceKind&) const = default;
};

struct DeviceInfo {
    DeviceKind kind;
    QString name;     // "MacBook Pro 14\"", "Mac mini"
    QString symbol;   // system symbol depicting the model

    bool operator==(const DeviceInfo&) const = default;

    // The running system's version as major.minor.patch ("15.0.0"), computed once.
    static QString osVersion();
    static QString osVersion(const SystemVersion& version);
    // This machine, computed once.
    static const DeviceInfo& current();
    static DeviceInfo detect(const DeviceModel& model);
    static DeviceInfo fallback(const QString& model);
    // Known model identifiers.
    static const QHash<QString, DeviceInfo>& models();
};
