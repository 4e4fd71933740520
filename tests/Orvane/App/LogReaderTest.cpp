#include "ShellFixture.h"

#include "Orvane/App/LogStream.h"
#include "Orvane/App/MissionControlManager.h"
#include "Orvane/App/PermissionHelper.h"
#include "Platform/Log/LogSource.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Workspace/Workspace.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

namespace {
LogEntry entry(qint32 pid, const QString& message, quint32 type = 0x0400)
{
    LogEntry e;
    e.entryType = type;
    e.message = message;
    e.date = QDateTime::fromSecsSinceEpoch(1767603600, Qt::UTC);
    e.process = QStringLiteral("Dock");
    e.processID = pid;
    return e;
}
}

class LogReaderTest : public QObject {
    Q_OBJECT

    struct Harness : ShellFixture {
        SimulatedLogSource& log = dynamic_cast<SimulatedLogSource&>(get<LogSource>());
        SimulatedProcesses& processes = dynamic_cast<SimulatedProcesses&>(get<Processes>());
        SimulatedWorkspace& workspace = dynamic_cast<SimulatedWorkspace&>(get<Workspace>());
        std::unique_ptr<MissionControlManager> manager;
        std::unique_ptr<QSignalSpy> changes;
        qint32 dock = processes.pidOf("Dock");
        qint32 windowManager = processes.pidOf("WindowManager");

        void start()
        {
            manager = std::make_unique<MissionControlManager>(*settings, workspace, processes, log, scheduler);
            changes = std::make_unique<QSignalSpy>(manager.get(), &MissionControlManager::stateDidChange);
            scheduler.runUntilIdle();
        }
        void say(qint32 pid, const QString& message)
        {
            log.append(entry(pid, message));
            QCoreApplication::processEvents();
            scheduler.runUntilIdle();
        }
    };

private slots:
    void liveStreamOpensResumesAndCancelsInOrder()
    {
        Harness h;
        auto stream = LogStream::logs(QList<qint32>{7, 9}, ActivityStreamOptions::processOnly, h.log);
        QCOMPARE(h.log.opened, (QList<qint32>{7, 9}));
        QCOMPARE(h.log.resumed, (QList<qint32>{7, 9}));
        QList<LogMessage> got;
        stream->consume(this, [&got](const LogMessage& m) { got.append(m); });
        h.log.append(entry(7, "a", 0x0480));
        h.log.append(entry(9, "skipped", 0x0300));
        h.log.append(entry(8, "not ours"));
        h.log.append(entry(9, "b"));
        QTRY_COMPARE(got.size(), 2);
        QCOMPARE(got[0].message, QStringLiteral("a"));
        QCOMPARE(got[1].processID, 9);
        stream->cancel();
        QCOMPARE(h.log.cancelled, (QList<qint32>{7, 9}));
        auto every = LogStream::logs(ActivityStreamOptions::defaultOptions, h.log);
        QCOMPARE(h.log.opened.last(), -1);
        every->cancel();
    }

    void liveStreamEndsWhenEverySourceStopped()
    {
        Harness h;
        auto stream = LogStream::logs(QList<qint32>{7, 9}, ActivityStreamOptions::processOnly, h.log);
        bool finished = false;
        stream->consume(this, [](const LogMessage&) {}, [&finished] { finished = true; });
        h.log.failStreams(7);
        QCoreApplication::processEvents();
        QVERIFY(!finished);   // the other process still writes
        h.log.failStreams(9);
        QTRY_VERIFY(finished);
    }

    void storedQueriesFilterByProcess()
    {
        QCOMPARE(LogStream::processPredicate({42}, std::nullopt).format, QStringLiteral("processID == %d"));
        const auto two = LogStream::processPredicate({4, 2}, std::nullopt);
        QCOMPARE(two.format, QStringLiteral("processID IN %@"));
        QCOMPARE(two.arguments.first().toList(), (QVariantList{4, 2}));
        LogPredicate caller{QStringLiteral("composedMessage CONTAINS %@"), {"x"}, [](const LogEntry& e) {
                                return e.message.contains('x');
                            }};
        const auto both = LogStream::processPredicate({4}, caller);
        QCOMPARE(both.format, QStringLiteral("(processID == %d) AND (composedMessage CONTAINS %@)"));
        QVERIFY(both.matches(entry(4, "xy")));
        QVERIFY(!both.matches(entry(4, "y")));
        QVERIFY(!LogStream::processPredicate({}, std::nullopt).matches(entry(4, "x")));   // empty list matches nothing

        LogEntry stored = entry(4, "m");
        stored.logType = 300;
        QCOMPARE(LogStream::fromStoredEntry(stored).type, quint8(255));
        LogMessage a = LogStream::fromLiveEntry(entry(4, "m"));
        LogMessage b = a;
        QCOMPARE(qHash(a), qHash(b));
        b.processID = 5;
        QVERIFY(!(a == b));
    }

    void storedStreamEndsAndIsNotLeftRunning()
    {
        Harness h;
        h.log.append(entry(4, "kept"));
        auto bounded = LogStream::logs(QList<qint32>{4}, QDateTime::fromSecsSinceEpoch(0), QDateTime::currentDateTimeUtc(),
                                       std::nullopt, LogEventStreamOptions::defaultOptions, h.log);
        QList<LogMessage> got;
        bool finished = false;
        bounded->consume(this, [&got](const LogMessage& m) { got.append(m); }, [&finished] { finished = true; });
        QTRY_VERIFY(finished);
        QCOMPARE(got.size(), 1);

        // A consumer that stops at once never leaves an open-ended query running.
        for (int i = 0; i < 20; ++i) {
            auto open = LogStream::logs(QDateTime::fromSecsSinceEpoch(0), std::nullopt, std::nullopt,
                                        LogEventStreamOptions::defaultOptions, h.log);
            open->cancel();
        }
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(h.log.storedLeftRunning.load(), 0);

        h.log.setStoreAvailable(false);
        auto none = LogStream::logs(QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt,
                                    LogEventStreamOptions::defaultOptions, h.log);
        finished = false;
        none->consume(this, [](const LogMessage&) {}, [&finished] { finished = true; });
        QTRY_VERIFY(finished);
    }

    void missionControlPhrases_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("state");
        QTest::newRow("expose on") << "x Change expose mode off -> missionControl y" << 1;
        QTest::newRow("acquiring") << "Acquiring control for .missionControl" << 1;
        QTest::newRow("show all") << "Changing from mode .none to .showAllWindows" << 1;
        QTest::newRow("expose off") << "Change expose mode missionControl -> off" << -1;
        QTest::newRow("releasing") << "Releasing control for .missionControl" << -1;
        QTest::newRow("back to none") << "Changing from mode .showAllWindows to .none" << -1;
        QTest::newRow("both: shown wins") << "Releasing control for .missionControl; Acquiring control for .missionControl" << 1;
        QTest::newRow("other letter case") << "acquiring control for .missioncontrol" << 0;
        QTest::newRow("unrelated") << "Dock is fine" << 0;
    }
    void missionControlPhrases()
    {
        QFETCH(QString, message);
        QFETCH(int, state);
        QCOMPARE(MissionControlManager::phraseState(message), state);
    }

    void missionControlFollowsTheLog()
    {
        Harness h;
        h.start();
        QVERIFY(h.manager->isReading());
        QCOMPARE(h.manager->readProcessIDs(), (QList<qint32>{h.dock, h.windowManager}));
        h.say(h.dock, "Acquiring control for .missionControl");
        QVERIFY(h.manager->isMissionControlActive());
        QCOMPARE(h.changes->count(), 1);
        h.say(h.windowManager, "Acquiring control for .missionControl");
        QCOMPARE(h.changes->count(), 1);

        // Asked to start while reading: no second reader, the shown state is cleared.
        const int open = h.log.openStreamCount();
        h.manager->startLogStream();
        QCOMPARE(h.log.openStreamCount(), open);
        QVERIFY(!h.manager->isMissionControlActive());
        QCOMPARE(h.changes->count(), 2);

        h.settings->set(SettingsKeys::hideWhileInMissionControl, false);
        h.say(h.dock, "Acquiring control for .missionControl");
        QVERIFY(!h.manager->isMissionControlActive());   // the setting is off
    }

    void dockTerminationClearsAndRestarts()
    {
        Harness h;
        h.start();
        h.say(h.dock, "Acquiring control for .missionControl");
        h.workspace.terminate(RunningApplication{h.dock, {}, {}, QStringLiteral("Dock")});
        h.processes.remove(h.dock);
        h.scheduler.runUntilIdle();
        QVERIFY(!h.manager->isMissionControlActive());
        QCOMPARE(h.changes->count(), 2);
        QCOMPARE(h.manager->readProcessIDs(), QList<qint32>{h.windowManager});   // only the window manager runs
    }

    void endedStreamClearsAndRestartsAfterAPause()
    {
        Harness h;
        h.start();
        h.say(h.dock, "Acquiring control for .missionControl");
        h.log.failStreams(h.dock);
        h.log.failStreams(h.windowManager);
        QTRY_VERIFY(!h.manager->isReading());
        QVERIFY(!h.manager->isMissionControlActive());
        QCOMPARE(h.changes->count(), 2);
        h.scheduler.advance(MissionControlManager::readerRestartDelay);
        QVERIFY(h.manager->isReading());
        h.say(h.dock, "Acquiring control for .missionControl");
        QVERIFY(h.manager->isMissionControlActive());
    }

    void stopMonitoringClearsOnce()
    {
        Harness h;
        h.start();
        h.say(h.dock, "Acquiring control for .missionControl");
        h.manager->stopMonitoring();
        QVERIFY(!h.manager->isReading());
        QVERIFY(!h.manager->isMonitoringEnabled());
        QCOMPARE(h.changes->count(), 2);
        h.manager->stopMonitoring();
        QCOMPARE(h.changes->count(), 2);
    }

    void processLookupParsing()
    {
        QCOMPARE(PermissionHelper::parseProcessIDs("   42\n7\n42\n\nabc\n"), (QList<qint32>{7, 42}));
        QCOMPARE(PermissionHelper::parseProcessIDs("+5\n-3\n99999999999\n"), (QList<qint32>{-3, 5}));
        QCOMPARE(PermissionHelper::parseProcessIDs(QByteArray("\xff\xfe", 2)), QList<qint32>{});
        const auto list = PermissionHelper::parseProcessList("123 /usr/bin/a --flag x\n7  lead\nnospace\n x y\n");
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0], PermissionHelper::ProcessEntry(123, "/usr/bin/a --flag x"));
        QCOMPARE(list[1], PermissionHelper::ProcessEntry(7, " lead"));
    }

    void processLookupOverTheTable()
    {
        Harness h;
        h.processes.setList({{10, 1, "Dock", "/System/Dock -x"}, {11, 10, "helper", "/usr/lib/helper --for Dock"},
                             {12, 1, "Docky", "/usr/bin/docky"}});
        QCOMPARE(PermissionHelper::processIDs({"-x", "Dock"}, h.processes), QList<qint32>{10});
        QCOMPARE(PermissionHelper::processIDs({"-P", "10"}, h.processes), QList<qint32>{11});
        QCOMPARE(PermissionHelper::processIDs({"-x", "Nothing"}, h.processes), QList<qint32>{});
        QCOMPARE(PermissionHelper::processIDs({"-q"}, h.processes), QList<qint32>{});
        const auto listed = PermissionHelper::processList("for Dock", h.processes);
        QCOMPARE(listed, (QList<PermissionHelper::ProcessEntry>{{11, "/usr/lib/helper --for Dock"}}));
    }
};

QTEST_MAIN(LogReaderTest)
#include "LogReaderTest.moc"
