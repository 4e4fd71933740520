// The output service against a private sound server with two null sinks.
#include "Platform/AudioOutput/PulseAudioOutput.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The test functions share one server and run in the order they are declared. Each of the first
// two makes alpha the default sink again before it ends; the last one restarts the server, which
// drops whatever was loaded or set by pactl.
class PulseAudioOutputTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_server;
    // Stays the same when the server is restarted, so a client that knows the old address can find
    // the new server.
    QString m_socket;

    // Used for the server and for pactl alike, so both work in the temporary folder and meet at
    // m_socket, which must be set first.
    QProcessEnvironment serverEnvironment() const
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_dir.path());
        env.insert("XDG_RUNTIME_DIR", m_dir.path());
        env.insert("PULSE_RUNTIME_PATH", m_dir.filePath("runtime"));
        env.insert("PULSE_STATE_PATH", m_dir.filePath("state"));
        env.insert("PULSE_SERVER", "unix:" + m_socket);
        // Keeps the private server away from the desktop's session bus.
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        return env;
    }

    // What another program does to the server.
    QString pactl(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessEnvironment(serverEnvironment());
        p.start("pactl", arguments);
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Returns true once pactl gets an answer, as a running process need not have opened its socket
    // yet. It tries 100 times with 50 ms between, so it gives up after 5 seconds plus the time the
    // pactl calls take. It is called again after the server has ended, on the same QProcess.
    bool startServer()
    {
        m_server.setProcessEnvironment(serverEnvironment());
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start("pulseaudio",
                       {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
                        "--log-level=error",
                        "-L", "module-native-protocol-unix socket=" + m_socket + " auth-anonymous=1",
                        "-L", "module-null-sink sink_name=alpha sink_properties=device.description=Alpha",
                        "-L", "module-null-sink sink_name=beta sink_properties=device.description=Beta"});
        if (!m_server.waitForStarted(5000)) return false;
        for (int i = 0; i < 100; ++i) {
            if (pactl({"info"}).contains("Default Sink")) return true;
            QTest::qWait(50);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so the tests below need no check of their
        // own.
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() || QStandardPaths::findExecutable("pactl").isEmpty())
            QSKIP("pulseaudio is not installed");
        m_socket = m_dir.filePath("native");
        QVERIFY(startServer());
        // Two sinks are loaded, so the default is chosen here instead of being left to the server.
        pactl({"set-default-sink", "alpha"});
        // PulseAudioOutput connects from this process, so its environment must name the private
        // server before the first one is made.
        qputenv("PULSE_SERVER", ("unix:" + m_socket).toUtf8());
        qputenv("PULSE_RUNTIME_PATH", m_dir.filePath("runtime").toUtf8());
        qputenv("HOME", m_dir.path().toUtf8());
    }

    void cleanupTestCase()
    {
        // Nothing is running if the tests were skipped or the server failed to start.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(3000);
        }
    }

    void followsWritesAndSwitchesTheDefault()
    {
        PulseAudioOutput output;
        // The constructor returns before the server has answered, so the first device is waited
        // for.
        QTRY_VERIFY_WITH_TIMEOUT(output.defaultDevice().has_value(), 5000);
        QCOMPARE(output.defaultDevice()->uid, QStringLiteral("alpha"));
        QCOMPARE(output.defaultDevice()->name, QStringLiteral("Alpha"));
        QVERIFY(output.defaultDevice()->volumeSettable);

        // Another program changes the volume: the loudest channel is the level.
        QSignalSpy volumeSpy(&output, &AudioOutput::deviceVolumeChanged);
        // The channels are set to 40% and 20%, and the larger, 0.4, is what the service should
        // report.
        pactl({"set-sink-volume", "alpha", "40%", "20%"});
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(output.defaultDevice()->volume - 0.4f) < 0.01f, 5000);
        QVERIFY(!volumeSpy.isEmpty());

        // Our write keeps the balance between the channels.
        output.setVolume("alpha", 0.8f);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(output.defaultDevice()->volume - 0.8f) < 0.01f, 5000);
        const QString volumes = pactl({"get-sink-volume", "alpha"});
        // Going from 0.4 to 0.8 doubles both channels: 40% becomes 80% and 20% becomes 40%.
        // Writing one value to both would lose the 40%.
        QVERIFY2(volumes.contains("80%") && volumes.contains("40%"), qPrintable(volumes));

        QSignalSpy muteSpy(&output, &AudioOutput::deviceMuteChanged);
        output.setMuted("alpha", true);
        QTRY_VERIFY_WITH_TIMEOUT(output.defaultDevice()->muted, 5000);
        // Counted before unmuting, so one change must have given exactly one signal.
        QCOMPARE(muteSpy.size(), 1);
        output.setMuted("alpha", false);
        QTRY_VERIFY_WITH_TIMEOUT(!output.defaultDevice()->muted, 5000);

        // A write for a sink that is no longer the default is dropped.
        QSignalSpy switchSpy(&output, &AudioOutput::defaultDeviceChanged);
        pactl({"set-default-sink", "beta"});
        QTRY_VERIFY_WITH_TIMEOUT(output.defaultDevice() && output.defaultDevice()->uid == "beta", 5000);
        QVERIFY(!switchSpy.isEmpty());
        output.setVolume("alpha", 0.1f);
        // There is no event to wait for when a write is dropped, so a wrong write gets 200 ms to
        // reach the server before the volume is read.
        QTest::qWait(200);
        // Alpha still has the 80% written above; a write that got through would have made it 10%.
        QVERIFY2(pactl({"get-sink-volume", "alpha"}).contains("80%"), "the old sink was written");
        // The next test starts with alpha as the default again.
        pactl({"set-default-sink", "alpha"});
        QTRY_VERIFY_WITH_TIMEOUT(output.defaultDevice() && output.defaultDevice()->uid == "alpha", 5000);
    }

    void describesASinkByItsBusAndPort()
    {
        // A sink that says it is a USB device: its uid stays the sink's name, its
        // model uid is the product name, and writes still reach it.
        pactl({"load-module", "module-null-sink", "sink_name=gamma",
               "sink_properties='device.description=Desk device.bus=usb device.product.name=EarPods'"});
        // Gamma is made the default first, so the service describes it from its first load.
        pactl({"set-default-sink", "gamma"});
        PulseAudioOutput output;
        QTRY_VERIFY_WITH_TIMEOUT(output.defaultDevice() && output.defaultDevice()->uid == "gamma", 5000);
        QCOMPARE(output.defaultDevice()->transport, QStringLiteral("usb"));
        QCOMPARE(output.defaultDevice()->modelUID, QStringLiteral("EarPods:"));
        QCOMPARE(output.defaultDevice()->name, QStringLiteral("Desk"));
        QVERIFY(output.defaultDevice()->objectID > 0);
        output.setVolume("gamma", 0.3f);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(output.defaultDevice()->volume - 0.3f) < 0.01f, 5000);
        pactl({"set-default-sink", "alpha"});
        QTRY_VERIFY_WITH_TIMEOUT(output.defaultDevice() && output.defaultDevice()->uid == "alpha", 5000);
    }

    void losesTheDeviceWithTheServerAndRejoinsIt()
    {
        PulseAudioOutput output;
        QTRY_VERIFY_WITH_TIMEOUT(output.defaultDevice().has_value(), 5000);
        m_server.terminate();
        // The old server must be gone before startServer() uses the same QProcess and socket
        // again.
        QVERIFY(m_server.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!output.defaultDevice().has_value(), 5000);
        QVERIFY(startServer());
        // The same object has to reconnect by itself, and the longer limit leaves time for its
        // retry. No default was set on the new server, so either sink will do.
        QTRY_VERIFY_WITH_TIMEOUT(output.defaultDevice().has_value(), 10000);
    }
};

QTEST_GUILESS_MAIN(PulseAudioOutputTest)
#include "PulseAudioOutputTest.moc"
