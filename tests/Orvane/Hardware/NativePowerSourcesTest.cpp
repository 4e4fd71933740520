// The power sources over UPower and power-profiles-daemon, each mocked on a
// private bus that stands in for the system bus, read by the battery model.
#include "Orvane/Hardware/BatteryManager.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/PowerSources/NativePowerSources.h"
#include "Runtime/Scheduler.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const char* python = "/usr/bin/python3";

// A mocked daemon from python3-dbusmock's templates, on the private bus.
class Mock {
public:
    Mock(const QString& address, QDBusConnection& bus, const QString& templateName, const QString& busName,
         const QString& parameters = QStringLiteral("{}"))
        : m_bus(bus)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", address);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QString::fromLatin1(python), {"-m", "dbusmock", "--system", "-t", templateName, "-p", parameters});
        for (int i = 0; i < 100 && !bus.interface()->isServiceRegistered(busName); ++i) QTest::qWait(50);
        m_ready = bus.interface()->isServiceRegistered(busName);
    }
    ~Mock()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    bool isReady() const { return m_ready; }

    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return m_bus.call(message);
    }

private:
    QDBusConnection& m_bus;
    QProcess m_process;
    bool m_ready = false;
};

const QString upower = QStringLiteral("org.freedesktop.UPower");
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString profiles = QStringLiteral("net.hadess.PowerProfiles");
const QString profilesPath = QStringLiteral("/net/hadess/PowerProfiles");
}

class NativePowerSourcesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QFile::exists("/usr/bin/dbus-daemon")) QSKIP("dbus-daemon is not installed");
        m_daemon.start("/usr/bin/dbus-daemon", {"--session", "--nofork", "--print-address"});
        QVERIFY(m_daemon.waitForReadyRead(5000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, "private-system"));
        QVERIFY(m_bus->isConnected());
        Scheduler::setMain(&m_scheduler);
    }
    void cleanupTestCase()
    {
        m_bus.reset();
        QDBusConnection::disconnectFromBus("private-system");
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
        Scheduler::setMain(nullptr);
    }

    void batteryDrainsPastTheThresholdAndExternalPowerConnects()
    {
        Mock mock(m_address, *m_bus, "upower", upower, R"({"OnBattery": true})");
        QVERIFY(mock.isReady());
        mock.call(upower, upowerPath, mockInterface, "AddAC", {"mock_AC", "Mock AC"});
        const QDBusMessage added = mock.call(upower, upowerPath, mockInterface, "AddDischargingBattery",
                                             {"mock_BAT", "Mock Battery", 12.0, qint64(3600)});
        QCOMPARE(added.type(), QDBusMessage::ReplyMessage);
        const QString battery = added.arguments().value(0).toString();

        NativePowerSources sources(*m_bus);
        BatteryManager model(*m_settings(), sources, m_scheduler, {}, {});
        QVERIFY(model.batteryHelper());
        QCOMPARE(model.batteryLevel(), 0.12);
        QVERIFY(model.wasOnBattery());
        QCOMPARE(model.remainingTime(), std::optional<int>(60));
        QVERIFY(!model.hasPassedThreshold());

        QSignalSpy changes(&sources, &PowerSources::powerSourcesChanged);
        mock.call(upower, upowerPath, mockInterface, "SetDeviceProperties",
                  {QVariant::fromValue(QDBusObjectPath(battery)),
                   QVariantMap{{"Percentage", QVariant::fromValue(QDBusVariant(10.0))},
                               {"TimeToEmpty", QVariant::fromValue(QDBusVariant(qint64(600)))}}});
        QTRY_COMPARE(model.batteryLevel(), 0.10);
        QVERIFY(model.hasPassedThreshold());
        QCOMPARE(model.remainingTime(), std::optional<int>(10));

        // External power: UPower's own OnBattery, then the battery starts charging.
        mock.call(upower, upowerPath, properties, "Set",
                  {upower, "OnBattery", QVariant::fromValue(QDBusVariant(false))});
        QTRY_VERIFY(!model.wasOnBattery());
        QVERIFY(!model.hasPassedThreshold());   // re-armed by the connection
        mock.call(upower, upowerPath, mockInterface, "SetDeviceProperties",
                  {QVariant::fromValue(QDBusObjectPath(battery)),
                   QVariantMap{{"State", QVariant::fromValue(QDBusVariant(uint(1)))}}});
        QTRY_COMPARE(model.batteryHelper()->isCharging(), std::optional<bool>(true));
        // This battery never told its time to full: unknown while charging.
        QCOMPARE(model.remainingTime(), std::nullopt);
        QVERIFY(changes.size() >= 3);
    }

    void profileSwitchedToPowerSaver()
    {
        Mock mock(m_address, *m_bus, "power_profiles_daemon", profiles);
        QVERIFY(mock.isReady());
        NativePowerSources sources(*m_bus);
        BatteryManager model(*m_settings(), sources, m_scheduler, {}, {});
        QVERIFY(!model.isLowPowerModeEnabled());

        mock.call(profiles, profilesPath, properties, "Set",
                  {profiles, "ActiveProfile", QVariant::fromValue(QDBusVariant(QStringLiteral("power-saver")))});
        QTRY_VERIFY((m_scheduler.runUntilIdle(), model.isLowPowerModeEnabled()));
        mock.call(profiles, profilesPath, properties, "Set",
                  {profiles, "ActiveProfile", QVariant::fromValue(QDBusVariant(QStringLiteral("balanced")))});
        QTRY_VERIFY((m_scheduler.runUntilIdle(), !model.isLowPowerModeEnabled()));

        // Already on when the model is made: read at once.
        mock.call(profiles, profilesPath, properties, "Set",
                  {profiles, "ActiveProfile", QVariant::fromValue(QDBusVariant(QStringLiteral("power-saver")))});
        QTRY_VERIFY(sources.isLowPowerModeEnabled());
        BatteryManager later(*m_settings(), sources, m_scheduler, {}, {});
        QVERIFY(later.isLowPowerModeEnabled());
    }

    void servicesAbsent()
    {
        NativePowerSources sources(*m_bus);
        QVERIFY(!sources.batteryEntry());
        QVERIFY(!sources.powerSourceList());
        QVERIFY(!sources.isLowPowerModeEnabled());
        QVERIFY(!BatteryHelper::powerSourceValue(sources, BatteryHelper::Key::sourceType));
        BatteryManager model(*m_settings(), sources, m_scheduler, {}, {});
        QVERIFY(!model.batteryHelper());
        QCOMPARE(model.batteryLevel(), 1.0);
    }

private:
    SettingsStore* m_settings()
    {
        if (!m_store) m_store = std::make_unique<SettingsStore>(m_dir.filePath("com.pruvelkaston.Orvane.json"));
        return m_store.get();
    }

    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_bus;
    ManualScheduler m_scheduler;
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_store;
};

QTEST_GUILESS_MAIN(NativePowerSourcesTest)
#include "NativePowerSourcesTest.moc"
