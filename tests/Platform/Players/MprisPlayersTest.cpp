#include "Orvane/NowPlaying/PrivateBus.h"
#include "Platform/Players/Players.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QSignalSpy>
#include <QTest>

// A player on the test's bus, enough of MPRIS for the links: the Player
// interface's properties, its commands recorded, and PropertiesChanged sent
// from its own connection.
class FakeMprisPlayer final : public QDBusVirtualObject {
public:
    QDBusConnection bus;
    QVariantMap properties{{"PlaybackStatus", "Playing"}, {"Position", qlonglong(5000000)}};
    QStringList calls;
    bool answers = true;

    FakeMprisPlayer(QDBusConnection connection, const QString& name) : bus(std::move(connection))
    {
        QVariantMap metadata{{"xesam:title", "Song"}, {"xesam:artist", QStringList{"A", "B"}}};
        properties.insert("Metadata", metadata);
        bus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), this);
        bus.registerService(name);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("GetAll")) {
            if (!answers) {
                message.setDelayedReply(true);   // never answered: the caller's bound decides
                return true;
            }
            connection.send(message.createReply(QVariant::fromValue(properties)));
            return true;
        }
        calls.append(message.member());
        if (message.isReplyRequired()) connection.send(message.createReply());
        return true;
    }
    void change(const QVariantMap& changed)
    {
        for (auto it = changed.begin(); it != changed.end(); ++it) properties.insert(it.key(), it.value());
        emitChange(bus, changed);
    }
    static void emitChange(QDBusConnection from, const QVariantMap& changed)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
        from.send(signal);
    }
};

class MprisPlayersTest : public QObject {
    Q_OBJECT

    static bool spin(const std::function<bool()>& done, int ms = 3000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

private slots:
    void followsOwnerReadsAndChanges()
    {
        PrivateBus bus;
        QVERIFY(bus.isUp());
        MprisPlayers players(bus.connect("app"));
        PlayerLink& link = players.link("org.mpris.MediaPlayer2.fake");
        QVERIFY(!link.hasOwner());

        auto player = std::make_unique<FakeMprisPlayer>(bus.connect("player"), "org.mpris.MediaPlayer2.fake");
        QVERIFY(spin([&] { return link.isReady(); }));
        QVERIFY(link.hasOwner());
        QCOMPARE(link.pid(), std::optional<qint32>(QCoreApplication::applicationPid()));
        QCOMPARE(link.property("Metadata").toMap().value("xesam:artist").toStringList(), QStringList({"A", "B"}));

        QSignalSpy changes(&link, &PlayerLink::propertiesChanged);
        player->change({{"PlaybackStatus", "Paused"}});
        QVERIFY(spin([&] { return changes.count() == 1; }));
        QCOMPARE(link.property("PlaybackStatus").toString(), QStringLiteral("Paused"));

        // Anyone else on the bus may send the same signal: it is not the player's.
        FakeMprisPlayer::emitChange(bus.connect("stranger"), {{"PlaybackStatus", "Playing"}});
        QTest::qWait(200);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(link.property("PlaybackStatus").toString(), QStringLiteral("Paused"));

        // Commands reach the player.
        link.call("Next");
        link.raise();
        QVERIFY(spin([&] { return player->calls.size() == 2; }));
        QCOMPARE(player->calls, QStringList({"Next", "Raise"}));
        QCOMPARE(link.calls(), QStringList({"Next", "Raise"}));

        // A worker's bounded read, and a name list (the player answers on this thread, so a worker asks).
        std::optional<QVariantMap> read;
        QStringList names;
        QThread* worker = QThread::create([&] {
            names = players.playerNames(2000);
            read = players.readProperties("org.mpris.MediaPlayer2.fake", 2000);
        });
        worker->start();
        QVERIFY(spin([&] { return worker->isFinished(); }));
        delete worker;
        QCOMPARE(names, QStringList({"org.mpris.MediaPlayer2.fake"}));
        QVERIFY(read);
        QCOMPARE(read->value("Position").toLongLong(), 5000000);

        // The owner leaves.
        QSignalSpy owners(&link, &PlayerLink::ownerChanged);
        player.reset();
        bus.disconnect("player");
        QVERIFY(spin([&] { return !link.hasOwner(); }));
        QVERIFY(!link.isReady());
        QVERIFY(link.properties().isEmpty());
    }

    void aSilentPlayerCostsOnlyTheBound()
    {
        PrivateBus bus;
        QVERIFY(bus.isUp());
        MprisPlayers players(bus.connect("app"));
        FakeMprisPlayer player(bus.connect("player"), "org.mpris.MediaPlayer2.mute");
        player.answers = false;
        PlayerLink& link = players.link("org.mpris.MediaPlayer2.mute");
        QVERIFY(spin([&] { return link.hasOwner(); }));
        QVERIFY(!link.isReady());
        QElapsedTimer clock;
        clock.start();
        std::optional<QVariantMap> read{QVariantMap{}};
        QThread* worker = QThread::create([&] { read = players.readProperties("org.mpris.MediaPlayer2.mute", 300); });
        worker->start();
        QVERIFY(spin([&] { return worker->isFinished(); }));
        delete worker;
        QVERIFY(!read);
        QVERIFY(clock.elapsed() < 2000);
    }
};

QTEST_GUILESS_MAIN(MprisPlayersTest)
#include "MprisPlayersTest.moc"
