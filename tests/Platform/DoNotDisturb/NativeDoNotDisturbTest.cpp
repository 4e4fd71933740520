// The desktop's do-not-disturb read natively: GNOME's settings in GLib's memory
// backend, and a notification server's Inhibited property on a private bus.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "Orvane/NowPlaying/PrivateBus.h"

#include "Platform/DoNotDisturb/DoNotDisturb.h"

#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString serverPath = QStringLiteral("/org/freedesktop/Notifications");

// A notification server with the one property read here.
class FakeServer final : public QDBusVirtualObject {
public:
    QDBusConnection bus;
    bool inhibited = true;
    explicit FakeServer(QDBusConnection connection) : bus(std::move(connection))
    {
        bus.registerVirtualObject(serverPath, this);
        bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("Get"))
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inhibited))));
        else connection.send(message.createErrorReply(QDBusError::UnknownMethod, QString()));
        return true;
    }
};

void announce(QDBusConnection bus, bool inhibited)
{
    QDBusMessage signal = QDBusMessage::createSignal(serverPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
    signal << QStringLiteral("org.freedesktop.Notifications") << QVariantMap{{QStringLiteral("Inhibited"), inhibited}}
           << QStringList();
    bus.send(signal);
}
}

class NativeDoNotDisturbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("GSETTINGS_BACKEND", "memory"); }

    void followsGnomesBannerSetting()
    {
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        GSettingsSchema* schema =
            source ? g_settings_schema_source_lookup(source, NativeDoNotDisturb::gnomeSchema, TRUE) : nullptr;
        if (!schema) QSKIP("GNOME's notification settings are not installed");
        g_settings_schema_unref(schema);
        GSettings* other = g_settings_new(NativeDoNotDisturb::gnomeSchema);
        g_settings_set_boolean(other, "show-banners", TRUE);

        PrivateBus bus;
        NativeDoNotDisturb dnd(bus.connect("app"));
        QSignalSpy changed(&dnd, &DoNotDisturb::isOnChanged);
        QVERIFY(dnd.isAvailable());
        QVERIFY(!dnd.isOn());
        // Banners held back by another program: do-not-disturb is on.
        g_settings_set_boolean(other, "show-banners", FALSE);
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(dnd.isOn());
        g_settings_set_boolean(other, "show-banners", TRUE);
        QTRY_COMPARE(changed.count(), 2);
        QVERIFY(!dnd.isOn());
        g_object_unref(other);
    }

    void aMissingSchemaFallsBackToTheServer()
    {
        PrivateBus bus;
        QVERIFY(bus.isUp());
        FakeServer server(bus.connect("server"));
        QDBusConnection forger = bus.connect("forger");
        NativeDoNotDisturb dnd(bus.connect("app"), QStringLiteral("org.example.not.installed"));
        QSignalSpy available(&dnd, &DoNotDisturb::availabilityChanged);
        QSignalSpy changed(&dnd, &DoNotDisturb::isOnChanged);
        QTRY_COMPARE(available.count(), 1);
        QVERIFY(dnd.isOn());
        QCOMPARE(changed.count(), 0);   // the first reading is the state, not a change
        announce(forger, false);        // only the server's owner is heard
        QTest::qWait(200);
        QVERIFY(dnd.isOn());
        announce(server.bus, false);
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(!dnd.isOn());
    }

    void withNeitherItStaysUnavailable()
    {
        PrivateBus bus;
        NativeDoNotDisturb dnd(bus.connect("app"), QStringLiteral("org.example.not.installed"));
        QTest::qWait(200);
        QVERIFY(!dnd.isAvailable());
        QVERIFY(!dnd.isOn());
    }
};

QTEST_MAIN(NativeDoNotDisturbTest)
#include "NativeDoNotDisturbTest.moc"
