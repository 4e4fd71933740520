#include "Orvane/Settings/DeviceInfo.h"

#include "Platform/Device/DeviceModel.h"
#include "Platform/SystemVersion/SystemVersion.h"

#include <QLoggingCategory>

#include <initializer_list>

Q_LOGGING_CATEGORY(lcDeviceInfo, "com.pruvelkaston.Orvane.DeviceInfo")

namespace {

using Case = DeviceKind::Case;

struct Row {
    Case kind;
    const char* size;   // without the inch mark; nullptr for unsized kinds
    const char* name;   // base name
    const char* symbol;
    std::initializer_list<const char*> identifiers;
};

QHash<QString, DeviceInfo> buildModels()
{
    const Row rows[] = {
        {Case::macMini, nullptr, "Mac mini", "macmini.fill",
         {"Macmini6,1", "Macmini6,2", "Macmini7,1", "Macmini8,1", "Macmini9,1", "Mac14,3", "Mac14,12", "Mac16,10",
          "Mac16,11"}},
        {Case::macStudio, nullptr, "Mac Studio", "macstudio.fill",
         {"Mac13,1", "Mac13,2", "Mac14,13", "Mac14,14", "Mac15,14", "Mac16,9"}},
        {Case::macPro, nullptr, "Mac Pro", "macpro.gen3.fill", {"MacPro5,1", "MacPro6,1", "MacPro7,1", "Mac14,8"}},
        {Case::iMac, "21.5", "iMac", "desktopcomputer", {"iMac12,1", "iMac13,1", "iMac18,1", "iMac18,2", "iMac19,2"}},
        {Case::iMac, "27", "iMac", "desktopcomputer",
         {"iMac13,2", "iMac14,2", "iMac15,1", "iMac17,1", "iMac18,3", "iMac19,1", "iMac20,1", "iMac20,2"}},
        {Case::iMac, "24", "iMac", "desktopcomputer",
         {"iMac21,1", "iMac21,2", "Mac15,4", "Mac15,5", "Mac16,2", "Mac16,3"}},
        {Case::iMacPro, nullptr, "iMac Pro", "desktopcomputer", {"iMacPro1,1"}},
        {Case::macBook, nullptr, "MacBook", "laptopcomputer", {"MacBook8,1", "MacBook9,1", "MacBook10,1"}},
        {Case::macBook, nullptr, "MacBook Neo", "laptopcomputer", {"Mac17,5"}},
        {Case::macBookAir, "11", "MacBook Air", "laptopcomputer", {"MacBookAir5,1", "MacBookAir6,1", "MacBookAir7,1"}},
        {Case::macBookAir, "13", "MacBook Air", "laptopcomputer",
         {"MacBookAir5,2", "MacBookAir6,2", "MacBookAir7,2", "MacBookAir8,1", "MacBookAir8,2", "MacBookAir9,1"}},
        {Case::macBookAir, "13", "MacBook Air", "macbook",
         {"MacBookAir10,1", "Mac14,2", "Mac15,12", "Mac16,12", "Mac17,3"}},
        {Case::macBookAir, "15", "MacBook Air", "macbook", {"Mac14,15", "Mac15,13", "Mac16,13", "Mac17,4"}},
        {Case::macBookPro, "15", "MacBook Pro", "laptopcomputer",
         {"MacBookPro9,1", "MacBookPro10,1", "MacBookPro11,2", "MacBookPro11,3", "MacBookPro11,4", "MacBookPro11,5",
          "MacBookPro13,3", "MacBookPro14,3", "MacBookPro15,1", "MacBookPro15,3"}},
        {Case::macBookPro, "13", "MacBook Pro", "laptopcomputer",
         {"MacBookPro9,2", "MacBookPro10,2", "MacBookPro11,1", "MacBookPro12,1", "MacBookPro13,1", "MacBookPro13,2",
          "MacBookPro14,1", "MacBookPro14,2", "MacBookPro15,2", "MacBookPro15,4", "MacBookPro16,2", "MacBookPro16,3"}},
        {Case::macBookPro, "16", "MacBook Pro", "laptopcomputer", {"MacBookPro16,1", "MacBookPro16,4"}},
        {Case::macBookPro, "13", "MacBook Pro", "macbook", {"MacBookPro17,1", "Mac14,7"}},
        {Case::macBookPro, "16", "MacBook Pro", "macbook",
         {"MacBookPro18,1", "MacBookPro18,2", "Mac14,6", "Mac14,10", "Mac15,7", "Mac15,9", "Mac15,11", "Mac16,5",
          "Mac16,7", "Mac17,6", "Mac17,8"}},
        {Case::macBookPro, "14", "MacBook Pro", "macbook",
         {"MacBookPro18,3", "MacBookPro18,4", "Mac14,5", "Mac15,3", "Mac15,6", "Mac14,9", "Mac15,8", "Mac15,10",
          "Mac16,1", "Mac16,6", "Mac16,8", "Mac17,2", "Mac17,7", "Mac17,9"}},
    };
    QHash<QString, DeviceInfo> table;
    for (const Row& row : rows) {
        DeviceInfo info;
        info.kind.kind = row.kind;
        info.name = QString::fromUtf8(row.name);
        if (row.size) {
            info.kind.size = QString::fromUtf8(row.size) + QLatin1Char('"');
            info.name += QLatin1Char(' ') + *info.kind.size;
        }
        info.symbol = QString::fromUtf8(row.symbol);
        for (const char* identifier : row.identifiers) {
            const QString key = QString::fromUtf8(identifier);
            Q_ASSERT_X(!table.contains(key), "DeviceInfo::models", identifier);   // a row error in the table
            table.insert(key, info);
        }
    }
    return table;
}

}

const QHash<QString, DeviceInfo>& DeviceInfo::models()
{
    static const QHash<QString, DeviceInfo> table = buildModels();
    return table;
}

DeviceInfo DeviceInfo::fallback(const QString& model)
{
    if (model.startsWith(QLatin1String("MacBookPro")))
        return {{Case::macBookPro, QStringLiteral("Unknown")}, QStringLiteral("MacBook Pro"), QStringLiteral("macbook")};
    if (model.startsWith(QLatin1String("MacBookAir")))
        return {{Case::macBookAir, QStringLiteral("Unknown")}, QStringLiteral("MacBook Air"), QStringLiteral("macbook")};
    if (model.startsWith(QLatin1String("Macmini")))
        return {{Case::macMini, std::nullopt}, QStringLiteral("Mac mini"), QStringLiteral("macmini.fill")};
    return {{Case::unknown, std::nullopt}, QStringLiteral("Unknown Device"), QStringLiteral("laptopcomputer")};
}

DeviceInfo DeviceInfo::detect(const DeviceModel& model)
{
    const QString identifier = model.identifier();
    const auto found = models().constFind(identifier);
    if (found != models().cend()) return *found;
    qCDebug(lcDeviceInfo) << "model not in the table, using the fallback:" << identifier;
    return fallback(identifier);
}

const DeviceInfo& DeviceInfo::current()
{
    static const DeviceInfo info = detect(Platform::current().get<DeviceModel>());
    return info;
}

QString DeviceInfo::osVersion(const SystemVersion& version)
{
    const QVersionNumber v = version.version();
    return QStringLiteral("%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

QString DeviceInfo::osVersion()
{
    static const QString text = osVersion(Platform::current().get<SystemVersion>());
    return text;
}
