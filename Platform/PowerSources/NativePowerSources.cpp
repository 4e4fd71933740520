#include "Platform/PowerSources/NativePowerSources.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcPower, "com.pruvelkaston.Orvane.PowerSources")

namespace {
const QString upowerService = QStringLiteral("org.freedesktop.UPower");
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString upowerInterface = QStringLiteral("org.freedesktop.UPower");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString profilesService = QStringLiteral("net.hadess.PowerProfiles");
const QString profilesPath = QStringLiteral("/net/hadess/PowerProfiles");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// Reads at start wait at most this long, so an unresponsive daemon cannot hold the launch.
constexpr int startTimeoutMs = 1000;

constexpr uint kindBattery = 2;
constexpr uint kindUps = 3;
constexpr uint stateCharging = 1;

QVariant unwrap(const QVariant& value)
{
    if (value.canConvert<QDBusVariant>()) return value.value<QDBusVariant>().variant();
    return value;
}

std::optional<double> number(const QVariantMap& map, const char* key)
{
    const QVariant value = unwrap(map.value(QLatin1String(key)));
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!value.isValid() || !ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// UPower's times are seconds with 0 for unknown; the reader takes whole minutes.
std::optional<qint64> minutes(const QVariantMap& device, const char* key)
{
    const auto seconds = number(device, key);
    if (!seconds || *seconds == 0) return std::nullopt;
    return qint64(std::floor(*seconds / 60.0));
}
}

NativePowerSources::NativePowerSources(QDBusConnection bus) : m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) {
        qCWarning(lcPower) << "no system bus: no battery readings and no power profile";
        return;
    }
    // Subscribed by service name: the bus checks that the signals come from the daemon itself.
    m_bus.connect(upowerService, QString(), propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onUPowerPropertiesChanged(QString,QVariantMap,QStringList)));
    m_bus.connect(upowerService, upowerPath, upowerInterface, QStringLiteral("DeviceAdded"), this,
                  SLOT(onDevicesChanged()));
    m_bus.connect(upowerService, upowerPath, upowerInterface, QStringLiteral("DeviceRemoved"), this,
                  SLOT(onDevicesChanged()));
    m_bus.connect(profilesService, profilesPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onProfilesPropertiesChanged(QString,QVariantMap,QStringList)));
    enumerate();

    QDBusMessage get = QDBusMessage::createMethodCall(profilesService, profilesPath, propertiesInterface,
                                                      QStringLiteral("Get"));
    get << QStringLiteral("net.hadess.PowerProfiles") << QStringLiteral("ActiveProfile");
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, startTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_activeProfile = unwrap(reply.arguments().constFirst()).toString();
    else
        qCInfo(lcPower) << "power-profiles-daemon not available; Low Power Mode stays off:" << reply.errorMessage();
}

std::optional<QVariantMap> NativePowerSources::getAll(const QString& service, const QString& path,
                                                      const QString& interface) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("GetAll"));
    call << interface;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, startTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    QVariantMap map;
    reply.arguments().constFirst().value<QDBusArgument>() >> map;
    return map;
}

void NativePowerSources::enumerate()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(upowerService, upowerPath, upowerInterface,
                                                             QStringLiteral("EnumerateDevices"));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, startTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (m_hasUPower || m_devices.isEmpty())
            qCInfo(lcPower) << "UPower not available; no battery:" << reply.errorMessage();
        m_hasUPower = false;
        m_devices.clear();
        return;
    }
    QList<QDBusObjectPath> paths;
    reply.arguments().constFirst().value<QDBusArgument>() >> paths;
    m_hasUPower = true;
    m_daemon = getAll(upowerService, upowerPath, upowerInterface).value_or(QVariantMap{});
    m_devices.clear();
    for (const auto& path : paths) {
        if (auto properties = getAll(upowerService, path.path(), deviceInterface))
            m_devices.append({path.path(), *properties});
    }
}

static bool isInternalBattery(const QVariantMap& device)
{
    return unwrap(device.value(QStringLiteral("Type"))).toUInt() == kindBattery
        && unwrap(device.value(QStringLiteral("PowerSupply"))).toBool();
}

const NativePowerSources::Device* NativePowerSources::internalBattery() const
{
    for (const auto& device : m_devices)
        if (isInternalBattery(device.properties)) return &device;
    return nullptr;
}

static QVariantMap entryOf(const QVariantMap& device, const QVariantMap& daemon)
{
    QVariantMap entry;
    if (daemon.contains(QStringLiteral("OnBattery")))
        entry.insert(QStringLiteral("ExternalConnected"), !unwrap(daemon.value(QStringLiteral("OnBattery"))).toBool());
    // Pending-charge (5) is plugged in but not charging.
    if (device.contains(QStringLiteral("State")))
        entry.insert(QStringLiteral("IsCharging"), unwrap(device.value(QStringLiteral("State"))).toUInt() == stateCharging);
    if (auto energy = number(device, "Energy")) entry.insert(QStringLiteral("CurrentCapacity"), *energy);
    // UPower reports 0 for a full capacity it does not know.
    if (auto full = number(device, "EnergyFull"); full && *full > 0) entry.insert(QStringLiteral("MaxCapacity"), *full);
    if (auto t = minutes(device, "TimeToFull")) entry.insert(QStringLiteral("AvgTimeToFull"), *t);
    if (auto t = minutes(device, "TimeToEmpty")) entry.insert(QStringLiteral("AvgTimeToEmpty"), *t);
    return entry;
}

static std::optional<QVariantMap> sourceDescription(const QVariantMap& device)
{
    QVariantMap description;
    if (isInternalBattery(device)) description.insert(QStringLiteral("Type"), QStringLiteral("InternalBattery"));
    else if (unwrap(device.value(QStringLiteral("Type"))).toUInt() == kindUps)
        description.insert(QStringLiteral("Type"), QStringLiteral("UPS"));
    else return std::nullopt;
    if (auto percentage = number(device, "Percentage"))
        description.insert(QStringLiteral("Current Capacity"), int(std::lround(*percentage)));
    return description;
}

std::optional<QVariantMap> NativePowerSources::batteryEntryOf(const QList<QVariantMap>& devices,
                                                              const QVariantMap& daemon)
{
    for (const auto& device : devices)
        if (isInternalBattery(device)) return entryOf(device, daemon);
    return std::nullopt;
}

QList<QVariantMap> NativePowerSources::powerSourceListOf(const QList<QVariantMap>& devices)
{
    QList<QVariantMap> list;
    for (const auto& device : devices)
        if (auto description = sourceDescription(device)) list.append(*description);
    return list;
}

QList<QVariantMap> NativePowerSources::deviceProperties() const
{
    QList<QVariantMap> list;
    for (const auto& device : m_devices) list.append(device.properties);
    return list;
}

std::optional<QVariantMap> NativePowerSources::batteryEntry() const
{
    return batteryEntryOf(deviceProperties(), m_daemon);
}

std::optional<QList<QVariantMap>> NativePowerSources::powerSourceList() const
{
    if (!m_hasUPower) return std::nullopt;
    return powerSourceListOf(deviceProperties());
}

void NativePowerSources::onUPowerPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                   const QStringList& invalidated)
{
    const QString path = calledFromDBus() ? message().path() : QString();
    const Device* before = internalBattery();
    const QString batteryPath = before ? before->path : QString();
    bool relevant = false;
    if (path == upowerPath && interface == upowerInterface) {
        for (auto it = changed.begin(); it != changed.end(); ++it) m_daemon.insert(it.key(), it.value());
        for (const auto& key : invalidated) m_daemon.remove(key);
        relevant = true;
    } else if (interface == deviceInterface) {
        for (auto& device : m_devices) {
            if (device.path != path) continue;
            for (auto it = changed.begin(); it != changed.end(); ++it) device.properties.insert(it.key(), it.value());
            for (const auto& key : invalidated) device.properties.remove(key);
        }
        const Device* after = internalBattery();
        relevant = path == batteryPath || (after && after->path == path);
    }
    if (relevant) emit powerSourcesChanged();
}

void NativePowerSources::onDevicesChanged()
{
    enumerate();
    emit powerSourcesChanged();
}

void NativePowerSources::onProfilesPropertiesChanged(const QString&, const QVariantMap& changed, const QStringList&)
{
    if (changed.contains(QStringLiteral("ActiveProfile")))
        m_activeProfile = unwrap(changed.value(QStringLiteral("ActiveProfile"))).toString();
    emit powerStateChanged();
}
