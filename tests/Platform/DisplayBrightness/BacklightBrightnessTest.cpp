// The backlight service over a fake sysfs tree, writing through a session
// manager that answers on a private bus as logind would.
#include "Platform/DisplayBrightness/BacklightBrightness.h"
#include "Platform/Screens/Screens.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}
}

// org.freedesktop.login1.Session as far as brightness goes: it writes the level
// into the fake tree, or refuses when told to.
class FakeSession : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
public:
    QString root;
    bool refuse = false;
    QList<uint> values;

public slots:
    void SetBrightness(const QString& subsystem, const QString& name, uint value)
    {
        if (refuse || subsystem != QLatin1String("backlight")) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not allowed"));
            return;
        }
        values.append(value);
        const QString dir = QDir(root).filePath(name);
        writeFile(dir + "/brightness", QByteArray::number(value));
        writeFile(dir + "/actual_brightness", QByteArray::number(value));
    }
};

class BacklightBrightnessTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_bus;
    QString m_address;
    FakeSession m_session;

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) QSKIP("dbus-daemon is not installed");
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QVERIFY(m_bus.waitForStarted(5000));
        QVERIFY(m_bus.waitForReadyRead(5000));
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());

        const QString root = m_dir.filePath("backlight");
        // A raw and a firmware interface of the same panel: the firmware one is used.
        writeFile(root + "/intel_backlight/type", "raw");
        writeFile(root + "/intel_backlight/max_brightness", "96000");
        writeFile(root + "/intel_backlight/brightness", "48000");
        writeFile(root + "/acpi_video0/type", "firmware");
        writeFile(root + "/acpi_video0/max_brightness", "1000");
        writeFile(root + "/acpi_video0/brightness", "500");
        writeFile(root + "/acpi_video0/actual_brightness", "500");
        m_session.root = root;

        QDBusConnection server = QDBusConnection::connectToBus(m_address, "logind");
        QVERIFY(server.isConnected());
        QVERIFY(server.registerService("org.freedesktop.login1"));
        QVERIFY(server.registerObject("/org/freedesktop/login1/session/auto", &m_session,
                                      QDBusConnection::ExportAllSlots));
    }

    void cleanupTestCase()
    {
        m_bus.terminate();
        m_bus.waitForFinished(3000);
    }

    void readsWritesAndRampsThePanel()
    {
        SimulatedScreens screens;
        const auto parsed = SimulatedScreens::parse(
            R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","frame":[0,0,1512,982],"builtIn":true,"main":true},
                {"uuid":"5E8F1A20-4B3C-4D2E-9F10-AA11BB22CC33","frame":[1512,0,1920,1080]}])");
        screens.setScreens(*parsed);
        const quint32 panel = screens.screens().at(0).displayID;
        const quint32 monitor = screens.screens().at(1).displayID;

        const QString root = m_dir.filePath("backlight");
        BacklightBrightness backlight(screens, root, QDBusConnection::connectToBus(m_address, "client"), false);
        QCOMPARE(backlight.deviceName(), QStringLiteral("acpi_video0"));
        QVERIFY(backlight.canChangeBrightness(panel));
        QVERIFY(!backlight.canChangeBrightness(monitor));
        QCOMPARE(backlight.brightness(panel), 0.5f);
        QVERIFY(!backlight.brightnessIncrement(panel));

        std::optional<int> status;
        backlight.setBrightness(panel, 0.8f, [&](int s) { status = s; });
        QTRY_VERIFY(status.has_value());
        QCOMPARE(*status, 0);
        QCOMPARE(readFile(root + "/acpi_video0/brightness"), QByteArray("800"));

        // Smooth: a short ramp of writes ending at the level.
        m_session.values.clear();
        status.reset();
        backlight.setBrightnessSmooth(panel, -0.3f, [&](int s) { status = s; });
        QTRY_VERIFY(status.has_value());
        QCOMPARE(*status, 0);
        QCOMPARE(m_session.values.size(), BacklightBrightness::rampSteps);
        QCOMPARE(m_session.values.last(), 500u);
        QVERIFY(m_session.values.first() < 800u && m_session.values.first() > 500u);

        // A refused write reports a failure and leaves the panel as it was.
        m_session.refuse = true;
        status.reset();
        backlight.setBrightness(panel, 0.1f, [&](int s) { status = s; });
        QTRY_VERIFY(status.has_value());
        QVERIFY(*status != 0);
        QCOMPARE(backlight.brightness(panel), 0.5f);
        m_session.refuse = false;

        // An external monitor is never written.
        status.reset();
        backlight.setBrightness(monitor, 0.3f, [&](int s) { status = s; });
        QVERIFY(status && *status != 0);

        QSignalSpy changes(&backlight, &DisplayBrightness::brightnessChanged);
        backlight.handleDeviceChange();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().at(0).toUInt(), panel);
        QCOMPARE(changes.first().at(1).toBool(), false);
    }

    void noBacklightMeansNothingIsControllable()
    {
        SimulatedScreens screens;
        BacklightBrightness backlight(screens, m_dir.filePath("empty"), QDBusConnection::connectToBus(m_address, "c2"),
                                      false);
        QVERIFY(backlight.deviceName().isEmpty());
        for (const auto& s : screens.screens()) QVERIFY(!backlight.canChangeBrightness(s.displayID));
    }
};

QTEST_GUILESS_MAIN(BacklightBrightnessTest)
#include "BacklightBrightnessTest.moc"
