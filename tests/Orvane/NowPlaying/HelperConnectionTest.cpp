#include "PrivateBus.h"
#include "RecordingNowPlayingNeighbours.h"

#include "Orvane/App/ShellFixture.h"
#include "Orvane/NowPlaying/HelperConnection.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/NowPlaying/XPCManager.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/SessionEvents/SessionEvents.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {
class RecordingClient final : public ClientProtocol {
public:
    QStringList calls;
    void nowPlayingDidChange() override { calls.append("nowPlayingDidChange"); }
    void playbackQueueDidChange() override { calls.append("playbackQueueDidChange"); }
    void applicationDidChange() override { calls.append("applicationDidChange"); }
    void applicationIsPlayingDidChange(bool isPlaying, bool state, bool has, const QString& id) override
    {
        calls.append(QStringLiteral("isPlaying(%1,%2,%3,%4)").arg(isPlaying).arg(state).arg(has).arg(id));
    }
};

QString self() { return QCoreApplication::applicationFilePath(); }
}

// The application's end of the helper link against helper stand-ins on a bus of
// the test's own. The stand-ins live in this process, so "the helper executable"
// is this test program; a refused peer is one expected elsewhere.
class HelperConnectionTest : public QObject {
    Q_OBJECT

    // The model wired to a link on the private bus, as the application wires it.
    struct Model : ShellFixture {
        HelperConnection* link;
        XPCManager xpc;
        SettableClock clock;
        RecordingNowPlayingNeighbours neighbours;
        SimulatedSessionEvents sessionEvents;
        SimulatedHttpClient http;
        std::unique_ptr<MediaManager> media;
        Model(PrivateBus& bus, const QString& name)
            : link(new HelperConnection(bus.connect(name), self(), scheduler))
            , xpc(std::unique_ptr<HelperLink>(link), *settings, scheduler)
        {
            settings->set(SettingsKeys::isFirstLaunch, false);
            settings->set(SettingsKeys::automaticMusicApp, false);
        }
        void start()
        {
            media = std::make_unique<MediaManager>(MediaManager::Collaborators{
                *settings, get<Workspace>(), xpc, scheduler, clock, neighbours, sessionEvents, http});
        }
        void settle()
        {
            for (int i = 0; i < 20; ++i) {
                QCoreApplication::processEvents();
                scheduler.runUntilIdle();
                QTest::qWait(5);
            }
        }
    };

private slots:
    void trustsOnlyTheCheckedOwnerAndTakesCallbacksOnlyFromIt()
    {
        PrivateBus bus;
        QVERIFY(bus.isUp());
        FakeHelper helper(bus.connect("helper"));
        RecordingClient client;
        ManualScheduler scheduler;
        HelperConnection link(bus.connect("app"), self(), scheduler);
        link.setClient(&client);
        QSignalSpy owner(&link, &HelperLink::ownerChanged);
        QTRY_VERIFY(link.isOwnerVerified());
        QCOMPARE(owner.count(), 1);

        // The owner's callbacks arrive; a missing identifier travels as false and "".
        QCOMPARE(helper.callClient(bus.connect("app").baseService(), "nowPlayingDidChange").type(),
                 QDBusMessage::ReplyMessage);
        helper.callClient(bus.connect("app").baseService(), "applicationIsPlayingDidChange", {true, false, false, QString()});
        QTRY_COMPARE(client.calls, QStringList({"nowPlayingDidChange", "isPlaying(1,0,0,)"}));

        // A stranger is refused and changes nothing.
        FakeHelper* strangerObject = nullptr;
        QDBusConnection stranger = bus.connect("stranger");
        QDBusMessage call = QDBusMessage::createMethodCall(bus.connect("app").baseService(), "/ClientProtocol",
                                                           "com.pruvelkaston.Orvane.ClientProtocol",
                                                           "nowPlayingDidChange");
        QDBusPendingCall pending = stranger.asyncCall(call, 2000);
        QTRY_VERIFY(pending.isFinished());
        const QDBusMessage refused = pending.reply();
        QCOMPARE(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        QCOMPARE(client.calls.size(), 2);
        Q_UNUSED(strangerObject);

        // Requests go to the owner; one-way ones need no reply.
        QVERIFY(link.playPause());
        QTRY_VERIFY(helper.calls.contains("playPause"));
    }

    void refusesAnOwnerThatIsNotTheHelperExecutable()
    {
        PrivateBus bus;
        FakeHelper helper(bus.connect("helper"));
        RecordingClient client;
        ManualScheduler scheduler;
        HelperConnection link(bus.connect("app"), QStringLiteral("/nonexistent/bin/OrvaneHelper"), scheduler);
        link.setClient(&client);
        QTest::qWait(300);
        QVERIFY(!link.isOwnerVerified());
        // Nothing is sent to it, and its callbacks are refused.
        QVERIFY(!link.playPause());
        bool answered = false;
        link.getIsPlaying([&](bool) { answered = true; });
        const QDBusMessage reply = helper.callClient(bus.connect("app").baseService(), "nowPlayingDidChange");
        QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        QTest::qWait(100);
        QVERIFY(client.calls.isEmpty());
        QVERIFY(!answered);
        QVERIFY(helper.calls.isEmpty());
        // The per-bundle request still ends, empty.
        std::optional<QVariantMap> info;
        link.getNowPlayingInfoForBundleIdentifier("spotify", [&](const QVariantMap& m) { info = m; });
        QVERIFY(info && info->isEmpty());
    }

    void repliesAndTimeOuts()
    {
        PrivateBus bus;
        FakeHelper helper(bus.connect("helper"));
        ManualScheduler scheduler;
        HelperConnection link(bus.connect("app"), self(), scheduler);
        QTRY_VERIFY(link.isOwnerVerified());

        helper.replies["getNowPlayingInfo"] = {false, QVariantMap{}};
        helper.replies["getNowPlayingBundle"] = {QStringLiteral("not a flag"), QStringLiteral("x")};
        helper.replies["getIsPlaying"] = {true};
        int infos = 0, missing = 0, bundles = 0;
        std::optional<bool> playing;
        link.getNowPlayingInfo([&](const QVariantMap&) { ++infos; }, [&] { ++missing; });
        link.getNowPlayingBundle([&](const QString&) { ++bundles; });
        link.getIsPlaying([&](bool p) { playing = p; });
        QTRY_VERIFY(playing.has_value());
        QTRY_COMPARE(missing, 1);   // present false is no reply
        QCOMPARE(infos, 0);
        QCOMPARE(bundles, 0);       // a malformed reply is no reply

        // A held reply: the info request gives up after its time-out; the
        // per-bundle request completes with an empty dictionary.
        helper.replies.clear();
        std::optional<QVariantMap> perBundle;
        link.getNowPlayingInfo([&](const QVariantMap&) { ++infos; }, [&] { ++missing; });
        link.getNowPlayingInfoForBundleIdentifier("org.gnome.Music", [&](const QVariantMap& m) { perBundle = m; });
        QTRY_VERIFY_WITH_TIMEOUT(perBundle.has_value(), 5000);
        QVERIFY(perBundle->isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(missing, 2, 5000);
        QCOMPARE(infos, 0);
    }

    void aRestartedHelperIsAskedToObserveAgainAndTheModelRefreshes()
    {
        PrivateBus bus;
        auto first = std::make_unique<FakeHelper>(bus.connect("helper1"));
        Model m(bus, "app");
        m.start();
        QTRY_VERIFY(m.link->isOwnerVerified());
        m.settle();
        QTRY_VERIFY(first->calls.contains("startNowPlayingObservation"));
        QVERIFY(m.xpc.isNowPlayingObservationEnabled());

        // The helper goes; a new one takes the name.
        first.reset();
        bus.disconnect("helper1");
        QTRY_VERIFY(!m.link->isOwnerVerified());
        FakeHelper second(bus.connect("helper2"));
        QTRY_VERIFY(m.link->isOwnerVerified());
        m.settle();
        QTRY_VERIFY(second.calls.contains("startNowPlayingObservation"));
        QVERIFY(second.calls.contains("getNowPlayingSource"));
        QVERIFY(second.calls.contains("getNowPlayingInfo"));
        QCOMPARE(second.calls.count("startNowPlayingObservation"), 1);
    }

    void sourceAndCommandRepliesReachTheModel()
    {
        PrivateBus bus;
        FakeHelper helper(bus.connect("helper"));
        Model m(bus, "app");
        m.start();
        QTRY_VERIFY(m.link->isOwnerVerified());
        m.settle();
        MediaManager& media = *m.media;

        // Identifiers are mapped on arrival; a 64-bit pid is cut to 32 bits; "" is no client.
        helper.replies["getNowPlayingSource"] = {QVariantMap{{"bundleIdentifier", "spotify"},
                                                             {"clientBundleIdentifier", ""},
                                                             {"processIdentifier", qlonglong(0x100000005LL)}}};
        int done = 0;
        m.xpc.getNowPlayingSource([&] { ++done; });
        QTRY_COMPARE(done, 1);
        QCOMPARE(media.appBundleId(), QStringLiteral("com.spotify.client"));
        QCOMPARE(media.nowPlayingAudioProcessIdentifier(), std::optional<qint32>(5));
        QCOMPARE(media.nowPlayingAudioClientBundleIdentifier(), std::nullopt);
        const int token = media.songChangeToken();

        // The same application with a new pid is a source change for the system source.
        helper.replies["getNowPlayingSource"] = {QVariantMap{{"bundleIdentifier", "spotify"}, {"processIdentifier", 6}}};
        m.xpc.getNowPlayingSource([&] { ++done; });
        QTRY_COMPARE(done, 2);
        QCOMPARE(media.songChangeToken(), token + 1);

        // No source: identifiers cleared, the model reset (one token step), the application kept.
        media.setSongChangeToken(token);
        helper.replies["getNowPlayingSource"] = {QVariantMap{{"bundleIdentifier", ""}}};
        m.xpc.getNowPlayingSource([&] { ++done; });
        QTRY_COMPARE(done, 3);
        QCOMPARE(media.nowPlayingAudioProcessIdentifier(), std::nullopt);
        QCOMPARE(media.appBundleId(), QStringLiteral("com.spotify.client"));
        QCOMPARE(media.songChangeToken(), token + 1);

        // Supported commands: no keys turn all three off; an equal reply still completes.
        helper.replies["checkSupportedCommandsForBundleIdentifier"] = {QVariantMap{}};
        m.xpc.checkSupportedCommands([&] { ++done; });
        QTRY_COMPARE(done, 4);
        QVERIFY(!media.hasPreviousSkip() && !media.hasNextSkip() && !media.hasPlaybackSpeed());
        m.xpc.checkSupportedCommands([&] { ++done; });
        QTRY_COMPARE(done, 5);
        QCOMPARE(helper.calls.count("checkSupportedCommandsForBundleIdentifier"), 2);
    }

    void playingReplySwitchesToTheSystemSourceForOtherApplications_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<bool>("switches");
        QTest::newRow("browser") << "com.google.Chrome" << true;
        QTest::newRow("spotify") << "com.spotify.client" << false;
    }
    void playingReplySwitchesToTheSystemSourceForOtherApplications()
    {
        QFETCH(QString, application);
        QFETCH(bool, switches);
        PrivateBus bus;
        FakeHelper helper(bus.connect("helper"));
        Model m(bus, "app");
        m.settings->set(SettingsKeys::automaticMusicApp, true);
        m.start();
        QTRY_VERIFY(m.link->isOwnerVerified());
        m.settle();
        m.settings->set(SettingsKeys::musicApp, MusicApp::music);
        m.media->setAppBundleId(application);
        helper.replies["getIsPlaying"] = {true};
        const int before = helper.calls.count("getIsPlaying");
        m.xpc.getIsPlaying();
        QTRY_COMPARE(helper.calls.count("getIsPlaying"), before + 1);
        m.settle();
        QCOMPARE(m.settings->get(SettingsKeys::musicApp), switches ? MusicApp::system : MusicApp::music);
    }

    // A helper that cannot start, or leaves as soon as it took its name, is started
    // again after a wait that doubles from 1 s to a minute, with one log line for
    // each kind of failure; a helper that stayed up lets the next start go at once.
    void aHelperThatDiesAtOnceIsStartedLessAndLessOften_data()
    {
        QTest::addColumn<QString>("program");   // what the bus runs as the helper
        QTest::addColumn<QString>("logged");
        QTest::newRow("exits before taking its name") << "exit 1" << "the helper could not be started: ";
        QTest::newRow("takes its name and exits")
            << "exec dbus-send --bus=\"$DBUS_STARTER_ADDRESS\" --print-reply --dest=org.freedesktop.DBus "
               "/org/freedesktop/DBus org.freedesktop.DBus.RequestName string:com.apple.controlcenter.OrvaneHelper uint32:4"
            << "the helper left the bus soon after it took its name";
    }
    void aHelperThatDiesAtOnceIsStartedLessAndLessOften()
    {
        QFETCH(QString, program);
        QFETCH(QString, logged);
        QTemporaryDir dir;
        const QString started = dir.filePath("started");
        const QString script = dir.filePath("helper.sh");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("echo started >> '" + started + "'\n" + program + "\n").toUtf8());
        file.close();
        QVERIFY(QDir().mkpath(dir.filePath("services")));
        QFile entry(dir.filePath("services/com.apple.controlcenter.OrvaneHelper.service"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(("[D-BUS Service]\nName=com.apple.controlcenter.OrvaneHelper\nExec=/bin/sh " + script + "\n").toUtf8());
        entry.close();
        auto starts = [&] {
            QFile log(started);
            return log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
        };
        const QRegularExpression failure(QRegularExpression::escape(logged));
        QTest::ignoreMessage(QtWarningMsg, failure);
        QTest::failOnWarning(failure);

        PrivateBus bus(dir.filePath("services"));
        ManualScheduler scheduler;
        HelperConnection link(bus.connect("app"), self(), scheduler);
        QTRY_COMPARE(starts(), 1);
        int expected = 1;
        for (double wait : {1, 2, 4, 8, 16, 32, 60, 60}) {
            // The failure is noted; the next start waits, and none goes before.
            QTRY_VERIFY(std::isfinite(scheduler.nextDueTime()));
            QCOMPARE(scheduler.nextDueTime() - scheduler.now(), wait);
            QCOMPARE(starts(), expected);
            scheduler.advance(wait);
            ++expected;
            QTRY_COMPARE(starts(), expected);
        }

        // A helper that stays up: the waiting start is dropped, and when it leaves
        // the next start goes at once, the one after a failure (logged anew) 1 s later.
        QTRY_VERIFY(std::isfinite(scheduler.nextDueTime()));
        {
            FakeHelper steady(bus.connect("steady"));
            QTRY_VERIFY(link.isOwnerVerified());
            QVERIFY(!std::isfinite(scheduler.nextDueTime()));
            scheduler.advance(HelperConnection::stayedUpSeconds);
        }
        QTest::ignoreMessage(QtWarningMsg, failure);
        bus.disconnect("steady");
        ++expected;
        QTRY_COMPARE(starts(), expected);
        QTRY_VERIFY(std::isfinite(scheduler.nextDueTime()));
        QCOMPARE(scheduler.nextDueTime() - scheduler.now(), HelperConnection::firstRestartDelay);
        QCOMPARE(starts(), expected);
    }

    void activationEntryQuotesTheHelperPath()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("dbus-1/services");
        QVERIFY(HelperConnection::writeServiceFile(folder, R"(/opt/My "Apps"/bin/OrvaneHelper)"));
        QFile file(folder + "/com.apple.controlcenter.OrvaneHelper.service");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[D-BUS Service]\nName=com.apple.controlcenter.OrvaneHelper\n"
                                            "Exec=\"/opt/My \\\"Apps\\\"/bin/OrvaneHelper\"\n"));
        const QDateTime written = QFileInfo(file).lastModified();
        QTest::qWait(20);
        QVERIFY(HelperConnection::writeServiceFile(folder, R"(/opt/My "Apps"/bin/OrvaneHelper)"));
        QCOMPARE(QFileInfo(file).lastModified(), written);   // unchanged content is not rewritten
    }

    void callbacksWaitForTheGuard()
    {
        PrivateBus bus;
        FakeHelper helper(bus.connect("helper"));
        Model m(bus, "app");
        m.settings->set(SettingsKeys::isFirstLaunch, true);
        m.start();
        QTRY_VERIFY(m.link->isOwnerVerified());
        m.settle();
        helper.calls.clear();
        helper.callClient(bus.connect("app").baseService(), "nowPlayingDidChange");
        m.settle();
        QVERIFY(helper.calls.isEmpty());   // first launch: ignored
        m.settings->set(SettingsKeys::isFirstLaunch, false);
        helper.callClient(bus.connect("app").baseService(), "nowPlayingDidChange");
        // The two reads are separate calls whose order on the bus is not fixed.
        QTRY_VERIFY(helper.calls.contains("getIsPlaying"));
        QTRY_VERIFY(helper.calls.contains("getNowPlayingSource"));
    }
};

QTEST_MAIN(HelperConnectionTest)
#include "HelperConnectionTest.moc"
