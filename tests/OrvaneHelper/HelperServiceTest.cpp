/*
 * Runs the helper's service inside the test process on a private bus and calls it over D-Bus
 * connections that stand for separate applications. Scene gives the service a simulated player
 * source, a peer policy whose answers the test sets and a scheduler moved by hand, so trust,
 * playback and idle time are under the test's control. Caller sends the method calls and records
 * the callbacks that come back. Service and callers share a thread, so a wait must keep the event
 * loop turning or the service could not answer. Outcomes are read from replies, recorded callbacks
 * and the service's own state.
 */
#include "Orvane/NowPlaying/PrivateBus.h"

#include "OrvaneHelper/HelperService.h"
#include "OrvaneHelper/PeerPolicy.h"
#include "Platform/NowPlaying/SimulatedNowPlayingSource.h"
#include "Runtime/Scheduler.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace {
// Trusts the names it is told to, answering later as the bus would.
class ListedPeers final : public PeerPolicy {
public:
    // Holds unique bus names, as the bus assigns them, not the connection names the tests choose.
    QSet<QString> trusted;
    // Counts the questions asked, which lets tests see that the service remembers an answer
    // instead of asking again.
    int checks = 0;
    void check(const QDBusConnection&, const QString& uniqueName, std::function<void(bool)> done) override
    {
        ++checks;
        // The set is read when the timer fires, so a name added within those 10 ms still counts as
        // trusted.
        QTimer::singleShot(10, [this, uniqueName, done] { done(trusted.contains(uniqueName)); });
    }
};

// The application's /ClientProtocol object: records the callbacks it gets.
class ClientObject final : public QDBusVirtualObject {
public:
    QStringList calls;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        QStringList args;
        for (const QVariant& v : message.arguments()) args << v.toString();
        // A callback without arguments is recorded as its bare name; one with arguments reads like
        // applicationIsPlayingDidChange(true,false,true,p), which is the form the tests compare
        // with.
        calls << message.member() + (args.isEmpty() ? QString() : "(" + args.join(",") + ")");
        // Marks the message as handled, so Qt does not answer it with an error.
        return true;
    }
};

// A caller on the private bus with its callback object.
struct Caller {
    QDBusConnection bus;
    ClientObject client;
    explicit Caller(QDBusConnection connection) : bus(std::move(connection))
    {
        // The connection refers to `client` by address, so a Caller must stay where it was built;
        // Scene::caller() therefore hands it out in a unique_ptr.
        bus.registerVirtualObject(QStringLiteral("/ClientProtocol"), &client);
    }
    QString name() const { return bus.baseService(); }
    // The service lives on this thread, so the wait keeps the loop turning.
    QDBusMessage call(const QString& method, const QVariantList& args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall("com.apple.controlcenter.OrvaneHelper", "/OrvaneHelper",
                                                        "com.pruvelkaston.Orvane.HelperProtocol", method);
        m.setArguments(args);
        // The call's own limit of 5000 ms is shorter than the loop's 6000 ms, so a call nobody
        // answers comes back as an error reply before the loop gives up.
        QDBusPendingCall pending = bus.asyncCall(m, 5000);
        QElapsedTimer timer;
        timer.start();
        while (!pending.isFinished() && timer.elapsed() < 6000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return pending.reply();
    }
};

// Text that is not a JSON array gives an empty array, not an error.
QJsonArray players(const char* json) { return QJsonDocument::fromJson(json).array(); }
}

// The helper's service on a bus of the test's own, with a peer policy the test sets.
class HelperServiceTest : public QObject {
    Q_OBJECT

    struct Scene {
        // The bus, source, peers and scheduler are declared before the service that uses them, so
        // the service is destroyed first.
        PrivateBus bus;
        SimulatedNowPlayingSource source;
        ListedPeers peers;
        ManualScheduler scheduler;
        int quits = 0;
        std::unique_ptr<HelperService> service;
        Scene()
        {
            // 60 is the idle time in seconds before the service asks to quit, which here raises
            // `quits` instead of ending the process; "1.0.0" is what ping answers.
            service = std::make_unique<HelperService>(bus.connect("helper"), source, peers, scheduler,
                                                      HelperService::Options{60, [this](int) { ++quits; }, "1.0.0"});
            // A helper without its name fails the calls that follow.
            [[maybe_unused]] const bool named =
                service->registerOnBus() && QTest::qWaitFor([this] { return service->ownsName(); }, 10000);
        }
        std::unique_ptr<Caller> caller(const QString& name, bool trusted = true)
        {
            auto made = std::make_unique<Caller>(bus.connect(name));
            // The name is trusted before the first call goes out, because the service asks the
            // policy about a caller it has not seen.
            if (trusted) peers.trusted.insert(made->name());
            return made;
        }
    };

private slots:
    // The install answers from its worker; what the same caller sends meanwhile
    // is answered after it.
    void aCallersMessagesWaitForItsInstall()
    {
        Scene scene;
        auto app = scene.caller("app");
        QCOMPARE(app->call("ping").arguments(), QVariantList({"1.0.0"}));   // checked and trusted
        QStringList order;
        auto send = [&order](Caller& caller, const QString& method, const QVariantList& args, const QString& label) {
            QDBusMessage m = QDBusMessage::createMethodCall("com.apple.controlcenter.OrvaneHelper", "/OrvaneHelper",
                                                            "com.pruvelkaston.Orvane.HelperProtocol", method);
            m.setArguments(args);
            // Nothing waits here, so several calls can be under way at once; each label is noted
            // when its reply arrives, which makes `order` the order of the answers.
            auto* watcher = new QDBusPendingCallWatcher(caller.bus.asyncCall(m, 5000));
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, &order, label] {
                order << label;
                watcher->deleteLater();
            });
        };
        // Both calls are sent before any reply is awaited. If the service answered the ping on
        // arrival it could overtake the install, and the labels would come out the other way
        // round.
        send(*app, "installUpdateWithZipPath", {"/tmp/a.zip", "/opt/Orvane"}, "install");
        send(*app, "ping", {}, "ping after install");
        QTRY_COMPARE(order, QStringList({"install", "ping after install"}));
    }

    void everyMethodAnswersOnceWithExplicitAbsence()
    {
        Scene scene;
        auto app = scene.caller("app");
        QCOMPARE(app->call("ping").arguments(), QVariantList({"1.0.0"}));
        // The first value of these replies says whether there is anything to report, so "nothing
        // playing" is stated by false and not by an error or a missing reply.
        QCOMPARE(app->call("getNowPlayingInfo").arguments().value(0), QVariant(false));
        QCOMPARE(app->call("getSeekerPosition").arguments().value(0), QVariant(false));
        QCOMPARE(app->call("getNowPlayingBundle").arguments(), QVariantList({false, QString()}));
        QCOMPARE(app->call("getIsPlaying").arguments(), QVariantList({false}));
        const QDBusMessage source = app->call("getNowPlayingSource");
        // The source has no such flag: absence is an empty map, still sent with its full type.
        QCOMPARE(source.signature(), QStringLiteral("a{sv}"));
        QVERIFY(qdbus_cast<QVariantMap>(source.arguments().value(0).value<QDBusArgument>()).isEmpty());
        // A refused target comes back as an ordinary reply carrying the reason, not as a D-Bus
        // error.
        QCOMPARE(app->call("installUpdateWithZipPath", {"/tmp/a.zip", "/opt/Orvane"}).arguments(),
                 QVariantList({true, "Update target is not this installation: /opt/Orvane"}));
        // 1 << 40 does not fit in 32 bits, and cutting it down would leave 0, a plausible mode.
        // The service has to reject the argument rather than narrow it.
        QCOMPARE(app->call("setShuffleMode", {qlonglong(1) << 40}).errorName(),
                 QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        QCOMPARE(app->call("setRepeatMode", {QStringLiteral("one")}).errorName(),
                 QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        QCOMPARE(app->call("noSuchMethod").errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
        QCOMPARE(scene.peers.checks, 1);   // checked once, then cached

        QString error;
        QVERIFY(scene.source.setPlayersFromJson(
            players(R"([{"busName":"org.mpris.MediaPlayer2.vlc","desktopEntry":"vlc","identity":"VLC","pid":77,
                        "status":"Playing","title":"Song","duration":200,"elapsed":20,"canGoNext":true}])"), &error));
        const QDBusMessage info = app->call("getNowPlayingInfo");
        QCOMPARE(info.arguments().value(0), QVariant(true));
        // Maps arrive still packed in a QDBusArgument, so they need qdbus_cast before their keys
        // can be read.
        const QVariantMap map = qdbus_cast<QVariantMap>(info.arguments().value(1).value<QDBusArgument>());
        QCOMPARE(map.value("title").toString(), QStringLiteral("Song"));
        QCOMPARE(map.value("elapsedTime").toDouble(), 20.0);
        QCOMPARE(app->call("getNowPlayingBundle").arguments(), QVariantList({true, "vlc"}));
        const QVariantMap commands =
            qdbus_cast<QVariantMap>(app->call("checkSupportedCommandsForBundleIdentifier", {"vlc"}).arguments().value(0).value<QDBusArgument>());
        // The player above sets canGoNext alone, so the next skip is the one command reported as
        // supported.
        QCOMPARE(commands, QVariantMap({{"hasPreviousSkip", false}, {"hasNextSkip", true}, {"hasPlaybackRate", false}}));
        const QVariantMap src = qdbus_cast<QVariantMap>(app->call("getNowPlayingSource").arguments().value(0).value<QDBusArgument>());
        QCOMPARE(src.value("processIdentifier").toInt(), 77);
        QCOMPARE(src.value("displayName").toString(), QStringLiteral("VLC"));

        // Lock-screen widget notifications go out in order, with no object.
        app->call("postLockScreenWidgetIsShown");
        app->call("postLockScreenWidgetIsHidden");
        const QJsonArray posted = scene.service->posted();
        QCOMPARE(posted.size(), 2);
        QCOMPARE(posted[0].toObject().value("name").toString(), QStringLiteral("com.pruvelkaston.Orvane.lockScreenWidgetIsShown"));
        QCOMPARE(posted[1].toObject().value("name").toString(), QStringLiteral("com.pruvelkaston.Orvane.lockScreenWidgetIsHidden"));
        QCOMPARE(posted[1].toObject().value("object").toString(), QString());
    }

    void callersAreKeptApart()
    {
        Scene scene;
        auto first = scene.caller("first");
        auto second = scene.caller("second");
        first->call("startNowPlayingObservation");
        // Observing twice from one caller must still count as one registration.
        first->call("startNowPlayingObservation");
        second->call("ping");
        QCOMPARE(scene.service->registrations(), 1);
        QString error;
        QVERIFY(scene.source.setPlayersFromJson(players(R"([{"busName":"p","desktopEntry":"p","status":"Playing"}])"), &error));
        // One change of players reaches the observer as four callbacks in this fixed order, and
        // once each although it asked to observe twice.
        QTRY_COMPARE(first->client.calls,
                     QStringList({"applicationDidChange", "nowPlayingDidChange", "playbackQueueDidChange",
                                  "applicationIsPlayingDidChange(true,false,true,p)"}));
        // An absence cannot be polled for, so a stray callback gets 50 ms to arrive before the
        // list is checked.
        QTest::qWait(50);
        QVERIFY(second->client.calls.isEmpty());
        const QJsonArray callers = scene.service->callers();
        QCOMPARE(callers.size(), 2);
        for (const QJsonValue& c : callers)
            QCOMPARE(c.toObject().value("observing").toBool(), c.toObject().value("name").toString() == first->name());
        // The second one's stop does not end the first one's observation.
        second->call("startNowPlayingObservation");
        second->call("stopNowPlayingObservation");
        QCOMPARE(scene.service->registrations(), 1);
        // The source stays registered as long as one caller is still observing.
        QVERIFY(scene.source.isRegistered());
    }

    void aVanishedCallerPostsOneRestoreAndTheLastOneLetsTheHelperEnd()
    {
        Scene scene;
        auto staying = scene.caller("staying");
        // One answered call makes this caller known to the service, and that is what holds the
        // helper open further down.
        staying->call("ping");
        {
            auto leaving = scene.caller("leaving");
            leaving->call("startNowPlayingObservation");
            QCOMPARE(scene.service->registrations(), 1);
            // Lets go of the bus's hold on the connection; the Caller's own copy goes at the end
            // of the block, and the connection closes then.
            scene.bus.disconnect("leaving");
        }
        // The service learns of the loss from the bus, some turns of the loop later, so the count
        // is polled.
        QTRY_COMPARE(scene.service->callers().size(), 1);
        // The observation ended with its caller, though no stop was ever sent.
        QCOMPARE(scene.service->registrations(), 0);
        const QJsonArray posted = scene.service->posted();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0].toObject().value("name").toString(), QStringLiteral("com.betterdisplay.BetterDisplay.request"));
        // The request travels as JSON text inside the notification's object, so it is parsed a
        // second time here.
        const QJsonObject request = QJsonDocument::fromJson(posted[0].toObject().value("object").toString().toUtf8()).object();
        QCOMPARE(request.value("commands").toArray(), QJsonArray({"set"}));

        // While a caller is known the helper stays; once none is, it ends after the idle time.
        scene.scheduler.advance(120);
        QCOMPARE(scene.quits, 0);
        staying.reset();   // the connection closes once nothing holds it
        scene.bus.disconnect("staying");
        QTRY_VERIFY(scene.service->callers().isEmpty());
        // The second departure posts one more, even though that caller never observed anything.
        QCOMPARE(scene.service->posted().size(), 2);
        // 59 seconds are one short of the idle time of 60; the single second after them completes
        // it, and the helper asks to quit exactly once.
        scene.scheduler.advance(59);
        QCOMPARE(scene.quits, 0);
        scene.scheduler.advance(1);
        QCOMPARE(scene.quits, 1);
    }

    void aRefusedCallerChangesNothing()
    {
        Scene scene;
        QString error;
        QVERIFY(scene.source.setPlayersFromJson(players(R"([{"busName":"p","status":"Playing"}])"), &error));
        // Left out of the trusted set, so the policy answers false for it.
        auto stranger = scene.caller("stranger", false);
        QCOMPARE(stranger->call("playPause").errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        QCOMPARE(stranger->call("startNowPlayingObservation").errorName(),
                 QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        QTest::qWait(50);
        // The refused playPause must not have reached the player, and a refused caller is not
        // listed as known either.
        QVERIFY(scene.source.commands().isEmpty());
        QVERIFY(scene.service->callers().isEmpty());
        QCOMPARE(scene.service->registrations(), 0);
        // Both calls were refused, yet the policy was asked once: a refusal is remembered just as
        // trust is.
        QCOMPARE(scene.service->refused(), 2);
        QCOMPARE(scene.peers.checks, 1);
    }

    void theRealPolicyRefusesThisProcess()
    {
        PrivateBus bus;
        QDBusConnection self = bus.connect("self");
        CredentialsPeerPolicy policy(CredentialsPeerPolicy::defaultApplicationExecutable());
        // Empty until the policy answers, which tells "no answer yet" apart from "refused".
        std::optional<bool> trusted;
        policy.check(self, self.baseService(), [&](bool t) { trusted = t; });
        QTRY_VERIFY(trusted.has_value());
        QVERIFY(!*trusted);
        // This very program, named as the expected one, is trusted.
        trusted.reset();
        CredentialsPeerPolicy itself(QCoreApplication::applicationFilePath());
        // The caller is the same process on the same connection as before; what differs is the
        // expected executable, so that path decides the answer.
        itself.check(self, self.baseService(), [&](bool t) { trusted = t; });
        QTRY_VERIFY(trusted.has_value());
        QVERIFY(*trusted);
    }
};

QTEST_GUILESS_MAIN(HelperServiceTest)
#include "HelperServiceTest.moc"
