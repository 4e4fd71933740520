#include "Orvane/Hardware/BatteryHelper.h"

#include "Platform/Platform.h"
#include "Platform/PowerSources/PowerSources.h"

namespace {
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

bool isInteger(const QVariant& value) { return isNumber(value) && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float; }
}

QString BatteryHelper::rawValue(Key key)
{
    switch (key) {
    case Key::sourceType: return QStringLiteral("Type");
    case Key::registryExternalConnected: return QStringLiteral("ExternalConnected");
    case Key::registryIsCharging: return QStringLiteral("IsCharging");
    case Key::registryCurrentCapacity: return QStringLiteral("CurrentCapacity");
    case Key::registryMaxCapacity: return QStringLiteral("MaxCapacity");
    case Key::registryFullyCharged: return QStringLiteral("FullyCharged");
    case Key::serviceName: return QStringLiteral("AppleSmartBattery");
    case Key::sourceCurrentCapacity: return QStringLiteral("Current Capacity");
    case Key::registryAvgTimeToFull: return QStringLiteral("AvgTimeToFull");
    case Key::registryAvgTimeToEmpty: return QStringLiteral("AvgTimeToEmpty");
    }
    return {};
}

BatteryHelper::BatteryHelper(PowerSources& sources) : m_service(&sources)
{
    connect(&sources, &PowerSources::powerSourcesChanged, this, &BatteryHelper::powerSourceDidChange);
}

std::unique_ptr<BatteryHelper> BatteryHelper::create(PowerSources& sources, BatteryError* error)
{
    if (!sources.batteryEntry()) {
        if (error) *error = {BatteryError::Kind::serviceNotFound, QStringLiteral("Opening (AppleSmartBattery) service failed")};
        return nullptr;
    }
    return std::unique_ptr<BatteryHelper>(new BatteryHelper(sources));
}

std::optional<QVariant> BatteryHelper::entryValue(Key key) const
{
    if (!m_service) return std::nullopt;
    const auto entry = m_service->batteryEntry();
    if (!entry) return std::nullopt;
    const auto it = entry->find(rawValue(key));
    if (it == entry->end()) return std::nullopt;
    return *it;
}

std::optional<bool> BatteryHelper::isCharging() const
{
    const auto charging = entryValue(Key::registryIsCharging);
    if (!charging || charging->typeId() != QMetaType::Bool) return std::nullopt;
    const auto current = entryValue(Key::registryCurrentCapacity);
    const auto max = entryValue(Key::registryMaxCapacity);
    // A battery that says it charges at full capacity is not charging.
    if (current && max && isNumber(*current) && isNumber(*max))
        return charging->toBool() && current->toDouble() < max->toDouble();
    return charging->toBool();
}

bool BatteryHelper::isExternalConnected() const
{
    const auto connected = entryValue(Key::registryExternalConnected);
    return connected && connected->typeId() == QMetaType::Bool && connected->toBool();
}

std::optional<int> BatteryHelper::currentCapacity() const
{
    if (!m_service) return std::nullopt;
    const auto value = powerSourceValue(*m_service, Key::sourceCurrentCapacity);
    if (!value) return std::nullopt;
    if (isInteger(*value)) return value->toInt();
    if (isNumber(*value)) return int(value->toDouble());
    return std::nullopt;
}

std::optional<int> BatteryHelper::readAverageTime(Key key) const
{
    const auto value = entryValue(key);
    if (!value || !isNumber(*value)) return std::nullopt;
    // Compared unsigned, so every negative estimate counts as unknown too.
    const qint64 minutes = value->toLongLong();
    if (quint64(minutes) >= 600) return std::nullopt;
    return int(minutes);
}

std::optional<int> BatteryHelper::timeToFull() const { return readAverageTime(Key::registryAvgTimeToFull); }
std::optional<int> BatteryHelper::timeToEmpty() const { return readAverageTime(Key::registryAvgTimeToEmpty); }

std::optional<QVariant> BatteryHelper::powerSourceValue(PowerSources& sources, Key key)
{
    const auto list = sources.powerSourceList();
    if (!list || list->isEmpty()) return std::nullopt;
    for (const QVariantMap& description : *list) {
        const QVariant type = description.value(rawValue(Key::sourceType));
        if (type.typeId() != QMetaType::QString || type.toString() != QLatin1String("InternalBattery")) continue;
        const auto it = description.find(rawValue(key));
        if (it == description.end()) return std::nullopt;
        return *it;
    }
    return std::nullopt;
}

std::optional<QVariant> BatteryHelper::powerSourceValue(Key key)
{
    return powerSourceValue(Platform::current().get<PowerSources>(), key);
}

std::optional<QVariant> BatteryHelper::internalBatteryValue(const QString& key)
{
    for (int k = 0; k <= int(Key::registryAvgTimeToEmpty); ++k)
        if (rawValue(Key(k)) == key) return powerSourceValue(Key(k));
    return std::nullopt;
}
