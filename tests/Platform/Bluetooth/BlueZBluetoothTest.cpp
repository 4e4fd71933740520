// The BlueZ reader: its mapping of BlueZ's properties, and the whole service
// against a stand-in org.bluez on a private bus.
#include "Orvane/NowPlaying/PrivateBus.h"

#include "Platform/Bluetooth/Bluetooth.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;
// Both nested maps travel inside a QVariant, which needs them declared here and registered with
// QtDBus in initTestCase.
Q_DECLARE_METATYPE(Interfaces)
Q_DECLARE_METATYPE(ManagedObjects)

namespace {
// Holds the same address as budsProperties, in the form BlueZ uses for object paths.
const QString budsPath = QStringLiteral("/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF");

QVariantMap budsProperties(bool connected)
{
    return {{"Address", "AA:BB:CC:DD:EE:FF"},
            {"Connected", connected},
            {"Paired", true},
            {"Class", quint32(0x240418)},   // audio/video, headphones
            {"Modalias", "bluetooth:v004Cp2014d0100"}};
}

// The object manager and its devices, as much as the service reads.
class FakeBlueZ final : public QDBusVirtualObject {
public:
    QDBusConnection bus;
    // What GetManagedObjects answers with. Changing it sends no signal, so a test can make the
    // stored state differ from what the service has been told.
    ManagedObjects objects;
    explicit FakeBlueZ(QDBusConnection connection) : bus(std::move(connection))
    {
        // SubPath sends calls for \"/\" and for every path beneath it to handleMessage. The object
        // is registered before the name, so whoever sees org.bluez appear can call it at once.
        bus.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath);
        bus.registerService(QStringLiteral("org.bluez"));
    }
    QString introspect(const QString&) const override { return {}; }
    // Looks at the method's name alone and answers anything else with an error, so a caller does
    // not wait for a timeout. Returning true tells QtDBus that the message has been dealt with.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("GetManagedObjects"))
            connection.send(message.createReply(QVariant::fromValue(objects)));
        else
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, QString()));
        return true;
    }
    // The stored objects are changed before the signal goes out, so a service that reads
    // everything again on the signal finds the same state. The level is a uchar because D-Bus
    // sends it as a byte.
    void addBuds(int battery)
    {
        Interfaces interfaces{{"org.bluez.Device1", budsProperties(true)},
                              {"org.bluez.Battery1", QVariantMap{{"Percentage", QVariant::fromValue(uchar(battery))}}}};
        objects.insert(QDBusObjectPath(budsPath), interfaces);
        QDBusMessage signal = QDBusMessage::createSignal("/", "org.freedesktop.DBus.ObjectManager", "InterfacesAdded");
        signal << QVariant::fromValue(QDBusObjectPath(budsPath)) << QVariant::fromValue(interfaces);
        bus.send(signal);
    }
    // Sends the interface, the changed values and an empty list of invalidated names, as
    // PropertiesChanged requires. The buds must have been added first, or the lookups would create
    // an entry with nothing but a battery.
    void setBattery(int battery)
    {
        objects[QDBusObjectPath(budsPath)]["org.bluez.Battery1"]["Percentage"] = QVariant::fromValue(uchar(battery));
        QDBusMessage signal = QDBusMessage::createSignal(budsPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
        signal << QStringLiteral("org.bluez.Battery1") << QVariantMap{{"Percentage", QVariant::fromValue(uchar(battery))}}
               << QStringList();
        bus.send(signal);
    }
    // Names both interfaces that addBuds announced, so nothing of the device is left over.
    void removeBuds()
    {
        objects.remove(QDBusObjectPath(budsPath));
        QDBusMessage signal = QDBusMessage::createSignal("/", "org.freedesktop.DBus.ObjectManager", "InterfacesRemoved");
        signal << QVariant::fromValue(QDBusObjectPath(budsPath))
               << QStringList{"org.bluez.Device1", "org.bluez.Battery1"};
        bus.send(signal);
    }
};
}

class BlueZBluetoothTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Must run before any test sends or reads these maps, since QtDBus cannot marshal a type
        // it does not know.
        qDBusRegisterMetaType<Interfaces>();
        qDBusRegisterMetaType<ManagedObjects>();
    }

    void mapsBlueZProperties()
    {
        auto d = BlueZBluetooth::deviceFromProperties(budsProperties(true), QVariantMap{{"Percentage", 73}});
        QCOMPARE(d.address, QStringLiteral("aa-bb-cc-dd-ee-ff"));
        QVERIFY(d.connected && d.paired);
        // The major class is bits 8 to 12 of the class and the minor class bits 2 to 7. In
        // 0x240418 these are 4 and 0x18 >> 2 = 6.
        QCOMPARE(d.majorClass, 4u);
        QCOMPARE(d.minorClass, 6u);
        QCOMPARE(d.single, 73);
        QCOMPARE(d.left, 0);   // BlueZ reports no per-bud levels
        // Taken from the device part of the modalias, d0100.
        QCOMPARE(d.colorID, 0x100u);
        QCOMPARE(d.modalias, QStringLiteral("bluetooth:v004Cp2014d0100"));
        // No battery, an unreadable address, an out-of-range level.
        d = BlueZBluetooth::deviceFromProperties({{"Address", "not an address"}, {"Class", 0x200404}}, std::nullopt);
        QVERIFY(d.address.isEmpty());
        QCOMPARE(d.single, 0);
        // In 0x200404 the low byte is 0x04, and 0x04 >> 2 = 1.
        QCOMPARE(d.minorClass, 1u);
        // A level above 100 is dropped to 0, the value for no level, and not cut to 100.
        QCOMPARE(BlueZBluetooth::deviceFromProperties(budsProperties(true), QVariantMap{{"Percentage", 140}}).single, 0);
        QCOMPARE(Bluetooth::normalizedAddress("AA_bb_CC_dd_EE_ff"), QStringLiteral("aa-bb-cc-dd-ee-ff"));
        // Five pairs are one short of an address, so the result is empty.
        QVERIFY(Bluetooth::normalizedAddress("aa:bb:cc:dd:ee").isEmpty());
    }

    void followsTheObjectManagerAndAsksForAccess()
    {
        PrivateBus bus;
        QVERIFY(bus.isUp());
        FakeBlueZ bluez(bus.connect("bluez"));
        const QString consent = m_dir.filePath("consent.json");
        BlueZBluetooth bluetooth(bus.connect("app"), consent);
        QSignalSpy changed(&bluetooth, &Bluetooth::devicesChanged);
        // The signal comes even though the first load finds no devices, which makes it the sign
        // that loading is done.
        QTRY_VERIFY(!changed.isEmpty());   // the first load
        QVERIFY(bluetooth.pairedDevices().isEmpty());
        QCOMPARE(bluetooth.authorization(), BluetoothAuthorization::notDetermined);

        bluez.addBuds(80);
        QTRY_COMPARE(bluetooth.pairedDevices().size(), 1);
        QCOMPARE(bluetooth.pairedDevices().first().single, 80);
        bluez.setBattery(55);
        QTRY_COMPARE(bluetooth.pairedDevices().first().single, 55);

        // A read goes to BlueZ and answers later.
        bluez.objects[QDBusObjectPath(budsPath)]["org.bluez.Battery1"]["Percentage"] = QVariant::fromValue(uchar(42));
        std::optional<QList<BluetoothDevice>> read;
        bluetooth.readDevices([&](QList<BluetoothDevice> devices) { read = devices; });
        // The callback must not run inside readDevices; it is called from the event loop once the
        // reply is in.
        QVERIFY(!read);
        QTRY_VERIFY(read);
        // The service was last told 55, so 42 can come only from a fresh read.
        QCOMPARE(read->first().single, 42);

        // The user's request is granted while BlueZ answers, and remembered.
        QSignalSpy authorization(&bluetooth, &Bluetooth::authorizationChanged);
        bluetooth.requestAuthorization();
        QTRY_COMPARE(authorization.size(), 1);
        QCOMPARE(bluetooth.authorization(), BluetoothAuthorization::allowedAlways);
        QVERIFY(QFile::exists(consent));
        // Neither the group nor others may read the stored consent.
        QCOMPARE(QFile(consent).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        // A second service on its own connection shares nothing with the first but the file, so
        // its answer must come from there.
        BlueZBluetooth again(bus.connect("again"), consent);
        QTRY_COMPARE(again.authorization(), BluetoothAuthorization::allowedAlways);

        bluez.removeBuds();
        QTRY_VERIFY(bluetooth.pairedDevices().isEmpty());
    }

    // Nothing owns org.bluez on this bus, so the request ends as restricted. No consent file may
    // be written, or a later start would take access as granted.
    void withoutBlueZAccessIsRestricted()
    {
        PrivateBus bus;
        QVERIFY(bus.isUp());
        BlueZBluetooth bluetooth(bus.connect("lonely"), m_dir.filePath("none.json"));
        QSignalSpy authorization(&bluetooth, &Bluetooth::authorizationChanged);
        bluetooth.requestAuthorization();
        QTRY_COMPARE(authorization.size(), 1);
        QCOMPARE(bluetooth.authorization(), BluetoothAuthorization::restricted);
        QVERIFY(!QFile::exists(m_dir.filePath("none.json")));
        bool answered = false;
        // The callback has to come even without BlueZ. A list that is not empty leaves `answered`
        // false, and the wait below then fails.
        bluetooth.readDevices([&](QList<BluetoothDevice> devices) { answered = devices.isEmpty(); });
        QTRY_VERIFY(answered);
    }
};

QTEST_GUILESS_MAIN(BlueZBluetoothTest)
#include "BlueZBluetoothTest.moc"
