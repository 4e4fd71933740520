/*
 * Reports paired Bluetooth devices and the application's access to them, from BlueZ over D-Bus or
 * from a list in memory. The BlueZ side keeps one map of object path to interface to properties. A
 * full GetManagedObjects reply replaces that map, and the bus signals edit it in place. The device
 * list is rebuilt from the map on each request, and devicesChanged follows the update, so a
 * listener that asks for the devices sees the new state. Access is granted once BlueZ answers and
 * the user has agreed, now or in a kept consent record.
 */
#include "Platform/Bluetooth/Bluetooth.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcBluetooth, "com.pruvelkaston.Orvane.Bluetooth")

namespace {
const QString bluezService = QStringLiteral("org.bluez");
const QString deviceInterface = QStringLiteral("org.bluez.Device1");
const QString batteryInterface = QStringLiteral("org.bluez.Battery1");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString objectManagerInterface = QStringLiteral("org.freedesktop.DBus.ObjectManager");

// a{sv} as it arrives inside another container.
QVariantMap readPropertyMap(const QDBusArgument& argument)
{
    // A QDBusArgument is read like a stream, so this takes the map at the current position and
    // leaves the argument just behind it.
    QVariantMap map;
    argument >> map;
    return map;
}

// a{sa{sv}}: interface → properties.
QHash<QString, QVariantMap> readInterfaces(const QDBusArgument& argument)
{
    QHash<QString, QVariantMap> interfaces;
    argument.beginMap();
    while (!argument.atEnd()) {
        QString name;
        argument.beginMapEntry();
        argument >> name;
        // The name has to be read before the properties, because both come from the same stream in
        // that order.
        interfaces.insert(name, readPropertyMap(argument));
        argument.endMapEntry();
    }
    argument.endMap();
    return interfaces;
}

// Keeps only the interfaces this service reads.
QHash<QString, QVariantMap> relevant(const QHash<QString, QVariantMap>& interfaces)
{
    // An object with neither interface gives an empty result, which the callers take as a sign to
    // skip it.
    QHash<QString, QVariantMap> kept;
    for (const QString& name : {deviceInterface, batteryInterface})
        if (interfaces.contains(name)) kept.insert(name, interfaces.value(name));
    return kept;
}

// Takes off one D-Bus variant wrapper and passes other values through unchanged. This lets
// deviceFromProperties read wrapped and bare values alike.
QVariant plain(const QVariant& value)
{
    if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}
}

QString bluetoothAuthorizationName(BluetoothAuthorization status)
{
    switch (status) {
    case BluetoothAuthorization::notDetermined: return QStringLiteral("notDetermined");
    case BluetoothAuthorization::restricted: return QStringLiteral("restricted");
    case BluetoothAuthorization::denied: return QStringLiteral("denied");
    case BluetoothAuthorization::allowedAlways: return QStringLiteral("allowedAlways");
    }
    // Reached only by a value outside the enumeration, for example one cast from a number.
    return QStringLiteral("notDetermined");
}

// Searches by comparing against bluetoothAuthorizationName, so the spelling lives in one place.
// The match is case-sensitive. A new status has to be added to the list here as well as to the
// switch, or its name will not be recognised.
std::optional<BluetoothAuthorization> bluetoothAuthorizationFromName(const QString& name)
{
    for (auto status : {BluetoothAuthorization::notDetermined, BluetoothAuthorization::restricted,
                        BluetoothAuthorization::denied, BluetoothAuthorization::allowedAlways})
        if (bluetoothAuthorizationName(status) == name) return status;
    return std::nullopt;
}

std::unique_ptr<Bluetooth> Bluetooth::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedBluetooth>();
    return std::make_unique<BlueZBluetooth>();
}

QString Bluetooth::normalizedAddress(const QString& address)
{
    // Two hex digits, then five groups of a separator and two digits. Separators may be mixed:
    // "AA:BB_CC-DD:EE:FF" becomes "aa-bb-cc-dd-ee-ff", while "aabbccddeeff" has none and gives an
    // empty string.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{2}([:_-][0-9a-fA-F]{2}){5}$"));
    const QString trimmed = address.trimmed();
    if (!pattern.match(trimmed).hasMatch()) return {};
    QString out = trimmed.toLower();
    out.replace(QLatin1Char(':'), QLatin1Char('-'));
    out.replace(QLatin1Char('_'), QLatin1Char('-'));
    return out;
}

// Simulated

void SimulatedBluetooth::readDevices(std::function<void(QList<BluetoothDevice>)> done)
{
    // Held reads count too. Both a held and a queued reply take the device list when they are
    // delivered, not when the read was asked for, so a change made in between is included.
    ++readCount;
    if (holdReads) {
        m_held.append(std::move(done));
        return;
    }
    // A reply always comes later, as over the bus.
    QMetaObject::invokeMethod(
        this, [self = QPointer(this), done = std::move(done)] { if (self) done(self->m_devices); },
        Qt::QueuedConnection);
}

void SimulatedBluetooth::releaseReads()
{
    // The list is emptied before the callbacks run. A callback that reads again while holdReads is
    // set then adds to the fresh list instead of the one being walked.
    const auto held = std::exchange(m_held, {});
    for (const auto& done : held) done(m_devices);
}

void SimulatedBluetooth::requestAuthorization()
{
    // The simulated stack is always reachable: a request grants unless the user
    // has already answered.
    if (m_authorization == BluetoothAuthorization::notDetermined) setAuthorization(BluetoothAuthorization::allowedAlways);
}

void SimulatedBluetooth::setDevices(const QList<BluetoothDevice>& devices)
{
    // Setting an equal list is silent. The comparison includes the order of the devices.
    if (m_devices == devices) return;
    m_devices = devices;
    emit devicesChanged();
}

void SimulatedBluetooth::setBatteries(const QString& address, std::optional<int> left, std::optional<int> right,
                                      std::optional<int> single)
{
    // The edit is made on a copy and handed to setDevices, which compares it with the current
    // list. Changing m_devices directly would make the two equal and suppress the signal.
    auto devices = m_devices;
    auto it = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.address == address; });
    if (it == devices.end()) {
        BluetoothDevice d;
        d.address = address;
        d.connected = true;
        devices.append(d);
        // Appending may move the elements, so the earlier iterator cannot be reused.
        it = devices.end() - 1;
    }
    // An absent value leaves the old reading alone, while 0 overwrites it with "no reading".
    // Passing 50 for the left and nothing else changes only the left.
    if (left) it->left = *left;
    if (right) it->right = *right;
    if (single) it->single = *single;
    setDevices(devices);
}

void SimulatedBluetooth::setAuthorization(BluetoothAuthorization status)
{
    // Delivered like the system's callback: every time, changed or not.
    m_authorization = status;
    emit authorizationChanged();
}

// BlueZ

BlueZBluetooth::BlueZBluetooth(QDBusConnection bus, QString consentPath)
    : m_bus(std::move(bus)),
      m_consentPath(consentPath.isEmpty() ? QDir(Paths::dataDir()).filePath(QStringLiteral("bluetooth-consent.json"))
                                          : std::move(consentPath))
{
    if (!m_bus.isConnected()) {
        qCInfo(lcBluetooth) << "no system bus: Bluetooth devices are not read";
        return;
    }
    // The user's earlier grant stands only while BlueZ answers; load() confirms it.
    m_bus.connect(bluezService, QStringLiteral("/"), objectManagerInterface, QStringLiteral("InterfacesAdded"), this,
                  SLOT(interfacesAdded(QDBusMessage)));
    // The slot is named by text, so renaming it without changing this line breaks the connection
    // at run time and not at compile time.
    m_bus.connect(bluezService, QStringLiteral("/"), objectManagerInterface, QStringLiteral("InterfacesRemoved"), this,
                  SLOT(interfacesRemoved(QDBusMessage)));
    // Any path: every device and battery object reports its own changes.
    m_bus.connect(bluezService, QString(), propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QDBusMessage)));
    // Loading comes after subscribing. A device that changes once BlueZ has put its answer
    // together is then reported by a signal, where the other order could leave a gap.
    load();
}

namespace {
QHash<QString, QHash<QString, QVariantMap>> readManagedObjects(const QDBusMessage& reply)
{
    QHash<QString, QHash<QString, QVariantMap>> objects;
    // An error, an empty reply or an unexpected signature gives an empty map. The callers look at
    // the reply type themselves where an error must not wipe the devices they hold.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return objects;
    const auto argument = reply.arguments().first().value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{oa{sa{sv}}}")) return objects;
    argument.beginMap();
    while (!argument.atEnd()) {
        QDBusObjectPath path;
        argument.beginMapEntry();
        argument >> path;
        const auto interfaces = relevant(readInterfaces(argument));
        argument.endMapEntry();
        // Objects without a device or battery interface, such as adapters, are left out here.
        // Unpaired devices stay in, so a later change of "Paired" can bring them up without
        // another read.
        if (!interfaces.isEmpty()) objects.insert(path.path(), interfaces);
    }
    argument.endMap();
    return objects;
}
}

void BlueZBluetooth::load()
{
    auto call = QDBusMessage::createMethodCall(bluezService, QStringLiteral("/"), objectManagerInterface,
                                               QStringLiteral("GetManagedObjects"));
    // The call does not block; with no answer in 5000 ms it finishes with an error reply. The
    // watcher belongs to this object and goes away with it, so the handler cannot run on a
    // destroyed object.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage) {
            if (!m_loggedAbsent) qCInfo(lcBluetooth) << "BlueZ is not reachable:" << reply.errorName();
            m_loggedAbsent = true;
            return;
        }
        m_loggedAbsent = false;
        m_objects = readManagedObjects(reply);
        // The kept grant applies only while the status is undetermined, so the outcome of a
        // request that finished earlier is not overwritten. The status changes before
        // devicesChanged goes out, so its listeners already see access as granted.
        if (m_authorization == BluetoothAuthorization::notDetermined && readConsent()) {
            m_authorization = BluetoothAuthorization::allowedAlways;
            emit authorizationChanged();
        }
        emit devicesChanged();
    });
}

QList<BluetoothDevice> BlueZBluetooth::devicesFromObjects(const QHash<QString, QHash<QString, QVariantMap>>& objects)
{
    // A hash gives its keys in no dependable order.
    QList<QString> paths = objects.keys();
    std::sort(paths.begin(), paths.end());   // a stable order for "the first paired device"
    QList<BluetoothDevice> devices;
    for (const QString& path : paths) {
        const auto& interfaces = objects[path];
        if (!interfaces.contains(deviceInterface)) continue;
        std::optional<QVariantMap> battery;
        if (interfaces.contains(batteryInterface)) battery = interfaces.value(batteryInterface);
        const auto device = deviceFromProperties(interfaces.value(deviceInterface), battery);
        // normalizedAddress returns an empty string for a missing or malformed address, and such
        // an entry is dropped here together with the unpaired devices.
        if (!device.address.isEmpty() && device.paired) devices.append(device);
    }
    return devices;
}

BluetoothDevice BlueZBluetooth::deviceFromProperties(const QVariantMap& device, const std::optional<QVariantMap>& battery)
{
    BluetoothDevice d;
    d.address = normalizedAddress(plain(device.value(QStringLiteral("Address"))).toString());
    d.connected = plain(device.value(QStringLiteral("Connected"))).toBool();
    // A missing "Paired" property reads as false, although the struct itself starts out as paired.
    d.paired = plain(device.value(QStringLiteral("Paired"))).toBool();
    // A class of 0x240404 shifted right by 8 is 0x2404, and its low five bits give major class 4.
    // Shifted right by 2 it is 0x90101, and its low six bits give minor class 1. A missing
    // property leaves both at 0.
    const quint32 cod = plain(device.value(QStringLiteral("Class"))).toUInt();
    d.majorClass = (cod >> 8) & 0x1f;
    d.minorClass = (cod >> 2) & 0x3f;
    d.modalias = plain(device.value(QStringLiteral("Modalias"))).toString();
    // BlueZ offers one level per device: no per-bud levels and no colour.
    if (battery) {
        const QVariant percentage = plain(battery->value(QStringLiteral("Percentage")));
        bool ok = false;
        const int level = percentage.toInt(&ok);
        // A level that is no number or lies outside 0 to 100 is ignored, and single keeps its 0
        // for "no reading".
        if (ok && level >= 0 && level <= 100) d.single = level;
    }
    d.colorID = 0x100;
    return d;
}

QList<BluetoothDevice> BlueZBluetooth::pairedDevices() const { return devicesFromObjects(m_objects); }

void BlueZBluetooth::readDevices(std::function<void(QList<BluetoothDevice>)> done)
{
    auto call = QDBusMessage::createMethodCall(bluezService, QStringLiteral("/"), objectManagerInterface,
                                               QStringLiteral("GetManagedObjects"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    // The callback runs on failure as well, with the devices held from before. No devicesChanged
    // is emitted, since the caller gets the list directly. If this object is destroyed first, the
    // callback never runs.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, done = std::move(done)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // Unreachable: the last devices seen stand.
        if (reply.type() == QDBusMessage::ReplyMessage) m_objects = readManagedObjects(reply);
        done(pairedDevices());
    });
}

void BlueZBluetooth::requestAuthorization()
{
    // One call serves as both the test of whether BlueZ answers and a fresh read of the devices.
    auto call = QDBusMessage::createMethodCall(bluezService, QStringLiteral("/"), objectManagerInterface,
                                               QStringLiteral("GetManagedObjects"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        const bool reachable = reply.type() == QDBusMessage::ReplyMessage;
        if (reachable) {
            m_objects = readManagedObjects(reply);
            // Written only on success, so a request made while BlueZ is away leaves an earlier
            // record as it was.
            writeConsent(true);
        } else {
            qCInfo(lcBluetooth) << "Bluetooth access asked for, but BlueZ is not reachable:" << reply.errorName();
        }
        // No answer means restricted, even where access had been granted before. Since that is no
        // longer notDetermined, load() will not put the kept grant back over it.
        m_authorization = reachable ? BluetoothAuthorization::allowedAlways : BluetoothAuthorization::restricted;
        emit authorizationChanged();
        if (reachable) emit devicesChanged();
    });
}

bool BlueZBluetooth::readConsent() const
{
    QFile file(m_consentPath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A missing file, broken JSON or a value other than true counts as no consent. Anything past
    // 4096 bytes is not read, so a longer record would be cut off and normally fail to parse.
    const auto doc = QJsonDocument::fromJson(file.read(4096));
    return doc.isObject() && doc.object().value(QStringLiteral("granted")).toBool();
}

void BlueZBluetooth::writeConsent(bool granted)
{
    QDir().mkpath(QFileInfo(m_consentPath).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves the previous record intact. It does not create directories, hence the mkpath before
    // it.
    QSaveFile file(m_consentPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcBluetooth) << "could not keep the Bluetooth consent record";
        return;
    }
    // Access is narrowed to the owner before the content is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("granted"), granted}}).toJson(QJsonDocument::Compact));
    if (!file.commit()) qCWarning(lcBluetooth) << "could not keep the Bluetooth consent record";
}

void BlueZBluetooth::interfacesAdded(const QDBusMessage& message)
{
    const auto args = message.arguments();
    if (args.size() < 2) return;
    const QString path = args.at(0).value<QDBusObjectPath>().path();
    const auto argument = args.at(1).value<QDBusArgument>();
    if (path.isEmpty() || argument.currentSignature() != QLatin1String("a{sa{sv}}")) return;
    const auto interfaces = relevant(readInterfaces(argument));
    if (interfaces.isEmpty()) return;
    auto& stored = m_objects[path];
    // Merged by interface, because a battery can be announced later for a device already held.
    // Replacing the whole entry would lose that device's properties.
    for (auto it = interfaces.begin(); it != interfaces.end(); ++it) stored.insert(it.key(), it.value());
    emit devicesChanged();
}

void BlueZBluetooth::interfacesRemoved(const QDBusMessage& message)
{
    const auto args = message.arguments();
    if (args.size() < 2) return;
    const QString path = args.at(0).value<QDBusObjectPath>().path();
    if (!m_objects.contains(path)) return;
    auto& stored = m_objects[path];
    for (const QString& name : args.at(1).toStringList()) stored.remove(name);
    // An object is forgotten once neither of its interfaces is left. Losing just the battery keeps
    // the device, whose level then reads as 0.
    if (stored.isEmpty()) m_objects.remove(path);
    emit devicesChanged();
}

void BlueZBluetooth::propertiesChanged(const QDBusMessage& message)
{
    const auto args = message.arguments();
    if (args.size() < 2) return;
    // The signal carries the interface name, the changed values and the names of properties whose
    // old value no longer holds.
    const QString interface = args.at(0).toString();
    if (interface != deviceInterface && interface != batteryInterface) return;
    QVariantMap changed;
    const QVariant second = args.at(1);
    // The map may arrive still packed as a D-Bus argument or already as a variant map.
    if (second.userType() == qMetaTypeId<QDBusArgument>()) changed = readPropertyMap(second.value<QDBusArgument>());
    else changed = second.toMap();
    const QStringList invalidated = args.size() > 2 ? args.at(2).toStringList() : QStringList();
    // A path not held yet gets an entry with just these values. Without an address it stays out of
    // the device list until the remaining properties arrive.
    auto& props = m_objects[message.path()][interface];
    for (auto it = changed.begin(); it != changed.end(); ++it) props.insert(it.key(), plain(it.value()));
    // An invalidated property comes without a new value, so it is dropped and reads as missing
    // from then on.
    for (const QString& name : invalidated) props.remove(name);
    emit devicesChanged();
}
