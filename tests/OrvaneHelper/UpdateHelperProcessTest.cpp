#include "OrvaneHelper/UpdateHelper.h"
#include "OrvaneHelper/UpdateFixtures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <signal.h>

using namespace UpdateFixtures;

// The running copies of the application around an install, played by a stand-in program.
class UpdateHelperProcessTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_markers;
    QStringList m_events;
    QList<qint64> m_detached;

    QStringList markers(const QString& prefix) const
    {
        // The star makes this a prefix match, so a process id 42 would also match a marker ending
        // in 421.
        return QDir(m_markers.path()).entryList({prefix + QStringLiteral("*")}, QDir::Files);
    }

    // Starts the installed program and waits until it says it runs.
    std::unique_ptr<QProcess> startInstalled(const Installation& installation)
    {
        auto process = std::make_unique<QProcess>();
        process->start(installation.app() + QStringLiteral("/bin/Orvane"), {});
        // Either failure gives a null pointer, which the callers check before they ask for the
        // process id.
        if (!process->waitForStarted(5000)) return nullptr;
        const QString marker = QStringLiteral("started-1-%1").arg(process->processId());
        // A launched process may not have reached its own code yet. The marker is written by the
        // program itself, so the wait ends once it really runs.
        if (!QTest::qWaitFor([&] { return markers(marker).size() == 1; }, 5000)) return nullptr;
        return process;
    }

    UpdateHelper::Options recording(UpdateHelper::Options options)
    {
        options.releaseName = [this] { m_events.append(QStringLiteral("release")); };
        options.quit = [this] { m_events.append(QStringLiteral("quit")); };
        return options;
    }

    // Started by the installer, outside this test's control: ended at cleanup.
    void noteDetached(const QString& prefix, qint64 except = 0)
    {
        for (const QString& name : markers(prefix)) {
            // Everything after the second dash is the process id: "started-2-4711" gives 4711.
            const qint64 pid = name.section(u'-', 2).toLongLong();
            if (pid != except) m_detached.append(pid);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_markers.isValid());
        // Child processes inherit the environment, so this has to be set before the first program
        // starts.
        qputenv("ORVANE_STANDIN_MARKERS", QFile::encodeName(m_markers.path()));
    }

    void init() { m_events.clear(); }

    void cleanup()
    {
        for (const qint64 pid : std::as_const(m_detached)) ::kill(pid_t(pid), SIGKILL);
        m_detached.clear();
        for (const QString& name : QDir(m_markers.path()).entryList(QDir::Files)) QFile::remove(m_markers.filePath(name));
    }

    void answersFirstThenEndsTheRunningCopyAndStartsTheNewOne()
    {
        Installation installation("term");
        const auto running = startInstalled(installation);
        QVERIFY(running);
        const qint64 pid = running->processId();
        installation.stage(zip(appEntries("Orvane.app", 2, standIn())));
        UpdateHelper helper(recording(installation.options()));

        bool replied = false, aliveAtReply = false;
        helper.installUpdateWithZipPath(installation.zipPath(), installation.app(), [&](bool failed, const QString&) {
            replied = !failed;
            // Signal 0 only asks whether the process exists, and an exited child not yet collected
            // still counts. The absent marker adds that it had not even been asked to end when the
            // reply came.
            aliveAtReply = ::kill(pid_t(pid), 0) == 0 && markers(QStringLiteral("term-1-")).isEmpty();
            m_events.append(QStringLiteral("reply"));
        });
        QTRY_VERIFY_WITH_TIMEOUT(replied, 30000);
        QVERIFY(aliveAtReply);

        QTRY_COMPARE_WITH_TIMEOUT(m_events, (QStringList{"reply", "release", "quit"}), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(running->state(), QProcess::NotRunning, 5000);
        // A copy ended by a signal would be reported as CrashExit, so this shows it left by itself
        // when asked.
        QCOMPARE(running->exitStatus(), QProcess::NormalExit);
        QCOMPARE(markers(QStringLiteral("term-1-%1").arg(pid)).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(markers(QStringLiteral("started-2-")).size(), 1, 10000);
        // Noted before the remaining checks, because a failing check returns at once and would
        // leave the new copy running.
        noteDetached(QStringLiteral("started-2-"));
        QCOMPARE(read(installation.app() + "/bundle.json"), bundleJson(2));
        QCOMPARE(installation.leftovers(), QStringList());
    }

    void killsACopyThatIgnoresTheRequestAfterFiveSeconds()
    {
        Installation installation("ignore");
        const auto running = startInstalled(installation);
        QVERIFY(running);
        const qint64 pid = running->processId();
        installation.stage(zip(appEntries("Orvane.app", 2, standIn())));
        UpdateHelper helper(recording(installation.options()));

        QElapsedTimer sinceReply;
        helper.installUpdateWithZipPath(installation.zipPath(), installation.app(),
                                        [&](bool, const QString&) { sinceReply.start(); });
        QTRY_VERIFY_WITH_TIMEOUT(sinceReply.isValid(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(running->state(), QProcess::NotRunning, 15000);
        QCOMPARE(running->exitStatus(), QProcess::CrashExit);
        // Counted from the reply, with half a second of slack: an end after 4990 ms passes, one
        // after 300 ms fails.
        QVERIFY2(sinceReply.elapsed() >= 4500, qPrintable(QString::number(sinceReply.elapsed())));
        QCOMPARE(markers(QStringLiteral("ignored-1-%1").arg(pid)).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.contains("quit"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(markers(QStringLiteral("started-2-")).size(), 1, 10000);
        noteDetached(QStringLiteral("started-2-"));
    }

    void putsThePreviousVersionBackWhenTheNewOneCannotStart()
    {
        Installation installation("term");
        const auto running = startInstalled(installation);
        QVERIFY(running);
        const qint64 pid = running->processId();
        // The entry has the executable bit and the right identifier, so the archive installs and
        // the fault shows only when the program is started.
        installation.stage(zip(appEntries("Orvane.app", 2, "not a program\n")));
        const auto before = snapshot(installation.app());
        UpdateHelper helper(recording(installation.options()));

        QTest::ignoreMessage(QtWarningMsg, "Failed to relaunch bundle id com.pruvelkaston.Orvane");
        bool replied = false;
        helper.installUpdateWithZipPath(installation.zipPath(), installation.app(),
                                        [&](bool failed, const QString&) { replied = !failed; });
        QTRY_VERIFY_WITH_TIMEOUT(m_events.contains("quit"), 30000);
        // Success was already answered before the start failed, so the caller is not told about
        // the return to the old version.
        QVERIFY(replied);
        QTRY_COMPARE_WITH_TIMEOUT(running->state(), QProcess::NotRunning, 5000);
        // The old version is back, whole, and running again from its folder.
        QCOMPARE(snapshot(installation.app()), before);
        // Two markers: the first copy's, and one from the copy started after the old folder came
        // back.
        QTRY_COMPARE_WITH_TIMEOUT(markers(QStringLiteral("started-1-")).size(), 2, 10000);
        noteDetached(QStringLiteral("started-1-"), pid);
        QCOMPARE(installation.leftovers(), QStringList());
    }
};

QTEST_GUILESS_MAIN(UpdateHelperProcessTest)
#include "UpdateHelperProcessTest.moc"
