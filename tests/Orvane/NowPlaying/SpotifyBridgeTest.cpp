// The Spotify bridge program against a Spotify player on a bus of the test's own.
#include "Orvane/NowPlaying/MediaManagerScripting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

// A minimal MPRIS player. Any Get is answered with the metadata, whichever property was asked for,
// and any Set is stored as the loop status. Other methods get no reply, yet count as handled
// because true is returned.
class FakeSpotify final : public QDBusVirtualObject {
public:
    QString loopStatus = QStringLiteral("None");
    QString trackId = QStringLiteral("/com/spotify/track/6rqhFgbbKwnb9MLmUQDhG6");
    bool mistyped = false;   // answers its metadata as a map of texts
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("Get")) {
            QVariantMap metadata{{"mpris:trackid", QVariant::fromValue(QDBusObjectPath(trackId))},
                                 {"xesam:title", "Song"}};
            // On the bus the map of texts has signature a{ss} instead of the a{sv} that MPRIS
            // prescribes. QtDBus can send it once the type is registered, which the test does
            // before switching mistyped on.
            const QVariant value = mistyped ? QVariant::fromValue(QMap<QString, QString>{{"mpris:trackid", trackId}})
                                            : QVariant::fromValue(metadata);
            // A property Get returns a variant, so the map is wrapped; without QDBusVariant the
            // reply would carry the bare map.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        } else if (message.member() == QLatin1String("Set")) {
            // Set carries interface, property name and value, in that order, so index 2 is the new
            // value. A missing argument would end as an empty text.
            loopStatus = message.arguments().value(2).value<QDBusVariant>().variant().toString();
            connection.send(message.createReply());
        }
        return true;
    }
};

// Holds the daemon for the whole run. The bridge and the fake player meet on it: the one through
// the environment variable, the other by connecting to m_address.
class SpotifyBridgeTest : public QObject {
    Q_OBJECT
    QProcess m_daemon;
    QString m_address;

    std::optional<Scripting::ExecutableResult> run(const QStringList& arguments)
    {
        std::optional<Scripting::ExecutableResult> result;
        // The player answers on this thread, so the bridge is waited for on another.
        // Generous limits: a sanitized bridge on a loaded machine takes seconds to start.
        QThread* worker = QThread::create([&] { result = Scripting::runExecutable(ORVANE_SPOTIFY_BRIDGE, arguments, 20.0); });
        worker->start();
        QElapsedTimer clock;
        clock.start();
        while (!worker->isFinished() && clock.elapsed() < 25000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The worker writes result by reference, so it may be read only after this join. If the
        // loop above ran out first, this blocks without processing events, and the fake player
        // answers nothing more.
        worker->wait();
        delete worker;
        return result;
    }

private slots:
    void initTestCase()
    {
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QVERIFY(m_daemon.waitForReadyRead(5000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        // Has to be set before the first bridge run, as a session bus client looks here for its
        // bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }
    void cleanupTestCase()
    {
        // QtDBus keeps a named connection open until it is disconnected by name; the local handle
        // going out of scope does not close it.
        QDBusConnection::disconnectFromBus("spotify");
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }

    void answersFromThePlayer()
    {
        QVERIFY(Scripting::isTrustedExecutable(ORVANE_SPOTIFY_BRIDGE));
        // No player: no answer.
        auto none = run(Scripting::currentTrackArguments());
        // A result must be present: the bridge ran and reported failure, which differs from having
        // no result at all.
        QVERIFY(none && none->status != 0);

        QDBusConnection bus = QDBusConnection::connectToBus(m_address, "spotify");
        FakeSpotify player;
        // The object comes before the service name, so whoever finds the name also finds something
        // to call.
        QVERIFY(bus.registerVirtualObject("/org/mpris/MediaPlayer2", &player));
        QVERIFY(bus.registerService("org.mpris.MediaPlayer2.spotify"));

        QCOMPARE(Scripting::currentTrackUri(run(Scripting::currentTrackArguments())),
                 std::optional<QString>("spotify:track:6rqhFgbbKwnb9MLmUQDhG6"));
        const QString uri = "spotify:track:6rqhFgbbKwnb9MLmUQDhG6";
        // Loved and explicit state are expected to stay unknown even with a player present, and
        // saving to end in status 1.
        QVERIFY(!Scripting::lovedState(run(Scripting::lovedStateArguments(uri)), uri));
        QVERIFY(!Scripting::explicitState(run(Scripting::explicitStateArguments(uri)), uri));
        const auto save = run(Scripting::setLovedArguments(true, uri));
        QVERIFY(save && save->status == 1);
        const auto repeat = run(Scripting::setRepeatArguments(Scripting::SpotifyRepeatMode::track));
        QVERIFY(repeat && repeat->status == 0);
        // The fake starts at None, so Track proves that the request went over the bus to the
        // player.
        QCOMPARE(player.loopStatus, QStringLiteral("Track"));
        // A track id that is not base-62 never becomes a URI.
        player.trackId = "/com/spotify/track/abc_def";
        QVERIFY(!Scripting::currentTrackUri(run(Scripting::currentTrackArguments())));
        // Metadata of another type than MPRIS names is no track, and no crash.
        qDBusRegisterMetaType<QMap<QString, QString>>();
        // The valid id is put back so that the type of the metadata is the one thing wrong in this
        // run.
        player.trackId = "/com/spotify/track/6rqhFgbbKwnb9MLmUQDhG6";
        player.mistyped = true;
        const auto mistyped = run(Scripting::currentTrackArguments());
        QVERIFY(mistyped && mistyped->status == 1);
    }
};

// A core application is enough here: run() needs an event loop, but no window is involved.
QTEST_GUILESS_MAIN(SpotifyBridgeTest)
#include "SpotifyBridgeTest.moc"
