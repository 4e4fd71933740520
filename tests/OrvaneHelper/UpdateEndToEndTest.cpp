#include "OrvaneHelper/HelperSimulatorControl.h"
#include "OrvaneHelper/UpdateFixtures.h"
#include "Shared/HelperProtocol.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <signal.h>

using namespace UpdateFixtures;

// The whole update path: an installed application folder holding the test-keyed
// helper and a stand-in application, a private bus that starts that helper, and
// the stand-in asking it to install a signed archive.
class UpdateEndToEndTest : public QObject {
    Q_OBJECT

private:
    // Owns the folder, processes and bus connection of one test. The destructor cleans up whatever
    // exists by then, so a test may stop at any failed check, even halfway through setUp.
    struct Scene {
        // Declared first and so destroyed last: the folder is removed only after the processes
        // that run from it have been dealt with.
        QTemporaryDir root;
        QString base;
        QProcess daemon;
        QString address;
        QString connectionName;
        qint64 helperPid = 0;
        std::unique_ptr<QProcess> running;
        qint64 runningPid = 0;   // kept: the process forgets it once it ends

        QString app() const { return base + QStringLiteral("/Applications/Orvane.app"); }
        QString home() const { return base + QStringLiteral("/home"); }
        QString markers() const { return base + QStringLiteral("/markers"); }
        QString zipPath() const { return home() + QStringLiteral("/.local/share/Orvane/Updates/Orvane-2.zip"); }
        QDBusConnection bus() const { return QDBusConnection(connectionName); }

        // The names of the marker files that begin with the prefix. Names carry a version, so
        // "started-2-" finds starts of version 2 only.
        QStringList marked(const QString& prefix) const
        {
            return QDir(markers()).entryList({prefix + QStringLiteral("*")}, QDir::Files);
        }

        ~Scene()
        {
            if (running) {
                running->kill();
                running->waitForFinished(5000);
            }
            // A helper still running from this folder (the refused install leaves it up).
            if (helperPid > 0) {
                // The helper may have ended and its process number may belong to another program
                // by now, so it is killed only if its executable lies in this scene's folder.
                const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(helperPid));
                if (exe.startsWith(base)) ::kill(pid_t(helperPid), SIGKILL);
            }
            // Qt keeps a named connection until it is told to drop it, even when no
            // QDBusConnection object is left.
            if (!connectionName.isEmpty()) QDBusConnection::disconnectFromBus(connectionName);
            daemon.kill();
            daemon.waitForFinished(5000);
        }
    };

    // Makes each connection name unique, as Qt would hand back the existing connection for a name
    // already in use.
    int m_scenes = 0;

    // Lays out version 1 with the built helper, starts a bus whose only service is
    // that helper, starts the helper and stages a signed archive of version 2.
    void setUp(Scene& scene, bool tamper)
    {
        // A failed check in here returns from setUp alone, so the calling test must look at
        // currentTestFailed() before it goes on.
        QVERIFY(scene.root.isValid());
        // Resolved without symbolic links, because the destructor compares it with the path from
        // /proc, which has none either.
        scene.base = QDir(scene.root.path()).canonicalPath();
        const QFile::Permissions program = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QVERIFY(write(scene.app() + "/bundle.json", bundleJson(1)));
        QVERIFY(write(scene.app() + "/bin/Orvane", standIn(), program));
        QVERIFY(write(scene.app() + "/bin/OrvaneHelper", read(QStringLiteral(UPDATE_TEST_HELPER)), program));
        // The test of the refused archive reads this file back to show that the folder was left
        // alone.
        QVERIFY(write(scene.app() + "/bin/mode", "update"));
        QVERIFY(QDir().mkpath(scene.markers()));

        const QString services = scene.base + QStringLiteral("/services");
        // The daemon starts the program under Exec when the name is asked for. The quotes keep a
        // path with spaces in one piece.
        QVERIFY(write(services + "/" + HelperProtocol::serviceName + ".service",
                      "[D-BUS Service]\nName=" + HelperProtocol::serviceName.toUtf8() + "\nExec=\""
                          + QFile::encodeName(scene.app()) + "/bin/OrvaneHelper\"\n"));
        const QString config = scene.base + QStringLiteral("/bus.conf");
        const QByteArray busConfig =
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
            "<servicedir>" + QFile::encodeName(services) + "</servicedir>\n"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>\n</busconfig>\n";
        QVERIFY(write(config, busConfig));

        // What the daemon holds reaches the helper it starts, and from it the new version.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The address inherited from the session of whoever runs the test must not reach the
        // helper, or it could join that bus instead of the private one.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.insert(QStringLiteral("ORVANE_HOME"), scene.home());
        environment.insert(QStringLiteral("ORVANE_SIMULATOR_CONTROL"), QStringLiteral("1"));
        environment.insert(QStringLiteral("ORVANE_PLATFORM"), QStringLiteral("simulated"));
        environment.insert(QStringLiteral("ORVANE_STANDIN_MARKERS"), scene.markers());
        environment.insert(QStringLiteral("ORVANE_STANDIN_ZIP"), scene.zipPath());
        scene.daemon.setProcessEnvironment(environment);
        // Without a fork the daemon remains the process that QProcess started, so kill() reaches
        // it. It chooses its own socket and prints the address as the first line of its output.
        scene.daemon.start(QStringLiteral("dbus-daemon"), {"--config-file=" + config, "--nofork", "--print-address=1"});
        QVERIFY(scene.daemon.waitForReadyRead(5000));
        scene.address = QString::fromUtf8(scene.daemon.readLine()).trimmed();
        QVERIFY(!scene.address.isEmpty());
        scene.connectionName = QStringLiteral("update-e2e-%1").arg(++m_scenes);
        QDBusConnection bus = QDBusConnection::connectToBus(scene.address, scene.connectionName);
        QVERIFY(bus.isConnected());

        // Waits for the answer, up to 20 seconds, as the reply to a service start comes only once
        // the helper has taken its name.
        auto daemonCall = [&](const QString& method, const QVariantList& args) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), method);
            call.setArguments(args);
            return bus.call(call, QDBus::Block, 20000);
        };
        // The helper it starts reaches this bus, and no other.
        qDBusRegisterMetaType<QMap<QString, QString>>();
        // The address exists only once the daemon runs, so it cannot be part of the environment
        // given to it above. It has to be added before the service start below, which passes the
        // environment on.
        QCOMPARE(daemonCall(QStringLiteral("UpdateActivationEnvironment"),
                            {QVariant::fromValue(QMap<QString, QString>{{"DBUS_SESSION_BUS_ADDRESS", scene.address}})})
                     .type(),
                 QDBusMessage::ReplyMessage);
        // The flags must be an unsigned number, as the D-Bus method has that type in its
        // signature.
        QCOMPARE(daemonCall(QStringLiteral("StartServiceByName"), {HelperProtocol::serviceName, 0u}).type(),
                 QDBusMessage::ReplyMessage);
        const QDBusMessage pid = daemonCall(QStringLiteral("GetConnectionUnixProcessID"), {HelperProtocol::serviceName});
        QCOMPARE(pid.type(), QDBusMessage::ReplyMessage);
        // A missing argument becomes 0 here, which the next check rejects. The destructor also
        // takes 0 to mean that there is no helper.
        scene.helperPid = pid.arguments().value(0).toLongLong();
        QVERIFY(scene.helperPid > 0);

        const KeyPair keys{QStringLiteral(UPDATE_TEST_PRIVATE_KEY)};
        QVERIFY(keys.isValid());
        QVERIFY(write(scene.zipPath(), zip(appEntries("Orvane.app", 2, standIn()))));
        // Signed while the archive is still intact, so a change made after this no longer fits the
        // signature.
        QVERIFY(write(scene.zipPath() + ".sig", keys.signDigestOf(scene.zipPath())));
        if (tamper) {
            QByteArray bytes = read(scene.zipPath());
            // Flips a single bit in the middle, so the size stays the same and only the content
            // differs from what was signed.
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
            QVERIFY(write(scene.zipPath(), bytes));
        }

        QProcessEnvironment standInEnvironment = environment;
        standInEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), scene.address);
        scene.running = std::make_unique<QProcess>();
        scene.running->setProcessEnvironment(standInEnvironment);
        scene.running->start(scene.app() + QStringLiteral("/bin/Orvane"), {});
        QVERIFY(scene.running->waitForStarted(5000));
        scene.runningPid = scene.running->processId();
    }

    // Empty until there is exactly one reply marker for the first process of version 1, so a test
    // can call it repeatedly while it waits.
    QString replyOf(const Scene& scene) const
    {
        const QStringList replied = scene.marked(QStringLiteral("replied-1-%1").arg(scene.runningPid));
        return replied.size() == 1 ? QString::fromUtf8(read(scene.markers() + "/" + replied.first())) : QString();
    }

private slots:
    void replacesTheRunningVersionWithTheSignedOne()
    {
        Scene scene;
        setUp(scene, false);
        if (QTest::currentTestFailed()) return;

        // "ok:" has nothing after the colon, whereas a refusal carries its reason there.
        QTRY_COMPARE_WITH_TIMEOUT(replyOf(scene), QStringLiteral("ok:"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(scene.running->state(), QProcess::NotRunning, 15000);
        // A normal exit rules out death by a signal. With the one term marker below, it shows that
        // version 1 was asked to end and did so by itself.
        QCOMPARE(scene.running->exitStatus(), QProcess::NormalExit);
        QCOMPARE(scene.marked(QStringLiteral("term-1-%1").arg(scene.runningPid)).size(), 1);
        // The process number of the new version is not known here, so the prefix stops at the
        // version. A count of 1 also rules out a double start.
        QTRY_COMPARE_WITH_TIMEOUT(scene.marked(QStringLiteral("started-2-")).size(), 1, 15000);
        QCOMPARE(read(scene.app() + "/bundle.json"), bundleJson(2));
        // The archive and its signature must both be gone after the install.
        QVERIFY(!QFile::exists(scene.zipPath()));
        QVERIFY(!QFile::exists(scene.zipPath() + ".sig"));
        // The old helper gives up its name and ends once it has started the new version.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(scene.helperPid), 0) != 0, 15000);
        // Hidden entries are listed too, so a staging or backup folder left beside the application
        // would make this fail.
        QCOMPARE(QDir(scene.base + "/Applications").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Orvane.app")});
    }

    void refusesATamperedArchiveAndSaysWhyInItsState()
    {
        Scene scene;
        const QString text = QStringLiteral("Update signature is missing or invalid.");
        setUp(scene, true);
        if (QTest::currentTestFailed()) return;
        // The reply holds the same text that the helper keeps as its last result, which is checked
        // below.
        QTRY_COMPARE_WITH_TIMEOUT(replyOf(scene), "failed:" + text, 60000);

        // Asks the helper itself over its control interface, which also shows that it is still
        // running after the refusal.
        const QDBusMessage reply = scene.bus().call(
            QDBusMessage::createMethodCall(HelperSimulatorControl::service, HelperSimulatorControl::path,
                                           HelperSimulatorControl::interface, QStringLiteral("State")),
            QDBus::Block, 5000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // The state comes as JSON text in the first argument. Without an "install" object this
        // gives an empty one, and the comparisons below fail.
        const QJsonObject install =
            QJsonDocument::fromJson(reply.arguments().value(0).toString().toUtf8()).object().value("install").toObject();
        QCOMPARE(install.value("lastResult").toString(), text);
        // Back to idle, so the refused install is not left pending.
        QCOMPARE(install.value("state").toString(), QStringLiteral("idle"));

        // The version, the mode file and the running process are all as before, and no version 2
        // was started.
        QCOMPARE(read(scene.app() + "/bundle.json"), bundleJson(1));
        QCOMPARE(read(scene.app() + "/bin/mode"), QByteArray("update"));
        QCOMPARE(scene.running->state(), QProcess::Running);
        QVERIFY(scene.marked(QStringLiteral("started-2-")).isEmpty());
        QCOMPARE(QDir(scene.base + "/Applications").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Orvane.app")});
    }
};

QTEST_GUILESS_MAIN(UpdateEndToEndTest)
#include "UpdateEndToEndTest.moc"
