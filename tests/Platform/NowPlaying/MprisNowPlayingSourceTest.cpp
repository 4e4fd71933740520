#include "Orvane/NowPlaying/PrivateBus.h"

#include "Platform/NowPlaying/MprisArtwork.h"
#include "Platform/NowPlaying/MprisNowPlayingSource.h"

#include <QBuffer>
#include <QDateTime>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <cstdio>

#include <sys/stat.h>

namespace {
// A media player on the test's bus: answers its properties from two tables,
// records the calls it gets, and announces changes as a player does.
class FakePlayer final : public QDBusVirtualObject {
public:
    QDBusConnection bus;
    QVariantMap root{{"Identity", "Fake"}, {"DesktopEntry", "fake"}};
    QVariantMap player{{"PlaybackStatus", "Stopped"}, {"Rate", 1.0}, {"MinimumRate", 1.0}, {"MaximumRate", 1.0},
                       {"CanGoNext", true}, {"CanGoPrevious", false}, {"Position", qlonglong(0)}};
    QStringList calls;
    bool silent = false;

    FakePlayer(QDBusConnection connection, const QString& suffix, bool answers = true) : bus(std::move(connection))
    {
        silent = !answers;
        bus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), this);
        bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.") + suffix);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (silent) {
            message.setDelayedReply(true);   // never answered
            return true;
        }
        const QVariantList a = message.arguments();
        const QString m = message.member();
        if (m == "GetAll") {
            connection.send(message.createReply(QVariant(a.value(0).toString().endsWith("Player") ? player : root)));
        } else if (m == "Get") {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(player.value(a.value(1).toString())))));
        } else if (m == "Set") {
            calls << QStringLiteral("Set %1 %2").arg(a.value(1).toString(), a.value(2).value<QDBusVariant>().variant().toString());
            connection.send(message.createReply());
        } else {
            QStringList args;
            for (const QVariant& v : a)
                args << (v.canConvert<QDBusObjectPath>() && v.metaType() == QMetaType::fromType<QDBusObjectPath>()
                             ? v.value<QDBusObjectPath>().path()
                             : v.toString());
            calls << (m + (args.isEmpty() ? QString() : " " + args.join(" ")));
            connection.send(message.createReply());
        }
        return true;
    }
    void change(const QVariantMap& properties)
    {
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) player.insert(it.key(), it.value());
        QDBusMessage signal = QDBusMessage::createSignal("/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
                                                         "PropertiesChanged");
        signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << properties << QStringList();
        bus.send(signal);
    }
};

QString current(const MprisNowPlayingSource& source)
{
    const auto p = source.currentPlayer();
    return p ? p->busName.section('.', 3, 3) : QString("-");
}

QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
}

// The native source against fake players on a bus of the test's own.
class MprisNowPlayingSourceTest : public QObject {
    Q_OBJECT
private slots:
    void theCurrentPlayerFollowsTheirReports()
    {
        PrivateBus bus;
        FakePlayer a(bus.connect("a"), "a");
        a.player["PlaybackStatus"] = "Paused";
        MprisNowPlayingSource source(bus.connect("helper"));
        source.registerForNotifications();
        QSignalSpy playing(&source, &NowPlayingSource::applicationIsPlayingDidChange);
        QSignalSpy application(&source, &NowPlayingSource::applicationDidChange);
        QTRY_COMPARE(current(source), QStringLiteral("a"));
        QCOMPARE(source.currentPlayer()->identifier, QStringLiteral("fake"));
        QCOMPARE(source.currentPlayer()->identity, QStringLiteral("Fake"));
        QVERIFY(source.currentPlayer()->pid.has_value());

        auto b = std::make_unique<FakePlayer>(bus.connect("b"), "b.instance77");
        b->root.remove("DesktopEntry");
        QTRY_COMPARE(source.players().size(), 2);
        QCOMPARE(current(source), QStringLiteral("a"));   // paused before stopped

        b->change({{"PlaybackStatus", "Playing"}});
        QTRY_COMPARE(current(source), QStringLiteral("b"));
        QCOMPARE(source.currentPlayer()->identifier, QStringLiteral("b"));
        a.change({{"PlaybackStatus", "Playing"}});
        QTRY_COMPARE(current(source), QStringLiteral("a"));
        a.change({{"PlaybackStatus", "Paused"}});
        QTRY_COMPARE(current(source), QStringLiteral("b"));   // the one still playing

        // The current player leaving: state 0 with the one that left.
        playing.clear();
        b.reset();
        bus.disconnect("b");
        QTRY_COMPARE(current(source), QStringLiteral("a"));
        QTRY_VERIFY(!playing.isEmpty());
        const QVariantMap left = playing.first().first().toMap();
        QCOMPARE(left.value(NowPlayingSource::playbackStateKey).toInt(), 0);
        QCOMPARE(left.value(NowPlayingSource::clientKey).value<NowPlayingClient>().bundleIdentifier.value_or(""),
                 QStringLiteral("b"));
        QVERIFY(application.count() >= 4);
    }

    void commandsBecomePlayerCalls()
    {
        PrivateBus bus;
        FakePlayer p(bus.connect("p"), "p");
        p.player["PlaybackStatus"] = "Playing";
        p.player["MinimumRate"] = 0.5;
        p.player["MaximumRate"] = 2.0;
        p.player["Position"] = qlonglong(10'000'000);
        p.player["Metadata"] = QVariantMap{{"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/track/1"))},
                                           {"xesam:title", "Song"}, {"xesam:artist", QStringList{"A", "B"}},
                                           {"mpris:length", qlonglong(200'000'000)}};
        MprisNowPlayingSource source(bus.connect("helper"));
        QTRY_VERIFY(source.currentPlayer().has_value());
        QCOMPARE(source.currentPlayer()->artist, QStringLiteral("A, B"));
        QCOMPARE(source.currentPlayer()->duration, 200.0);

        source.sendCommand(NowPlayingSource::pause, {});
        source.sendCommand(NowPlayingSource::nextTrack, {});
        source.sendCommand(NowPlayingSource::changePlaybackRate, {{NowPlayingSource::playbackRateOptionKey, 3.0}});
        source.setElapsedTime(30);
        source.setElapsedTime(1e308);   // kept within the track
        source.setRepeatMode(3);
        QTRY_COMPARE(p.calls, QStringList({"Pause", "Next", "Set Rate 2", "SetPosition /track/1 30000000",
                                           "SetPosition /track/1 200000000", "Set LoopStatus Playlist"}));

        // Without a track id the move is a relative seek from the position asked for now.
        p.calls.clear();
        p.change({{"Metadata", QVariantMap{{"xesam:title", "Other"}}}});
        QTRY_COMPARE(source.currentPlayer()->title, QStringLiteral("Other"));
        p.player["Position"] = qlonglong(50'000'000);
        source.setElapsedTime(20);
        QTRY_COMPARE(p.calls, QStringList({"Seek -30000000"}));
        // Of a track without a length, a move of any size stays within what the player reads.
        p.calls.clear();
        source.setElapsedTime(1e300);
        QTRY_COMPARE(p.calls, QStringList({"Seek 9200000000000000000"}));

        // The queue holds one item with the fresh position.
        std::optional<NowPlayingSource::Queue> queue;
        source.getPlaybackQueue(std::nullopt, [&](std::optional<NowPlayingSource::Queue> q) { queue = q; });
        QTRY_VERIFY(queue.has_value());
        QCOMPARE(queue->size(), 1);
        QCOMPARE(queue->first()->calculatedPlaybackPosition, 50.0);
        QVERIFY(!queue->first()->activeFormat);
        std::optional<QList<NowPlayingCommandInfo>> commands;
        source.getSupportedCommands(std::nullopt, [&](auto c) { commands = c; });
        QTRY_VERIFY(commands.has_value());
        for (const NowPlayingCommandInfo& c : *commands)
            if (c.command == 19) QVERIFY(c.enabled);
    }

    void aPlayerThatDoesNotAnswerCountsAsNothing()
    {
        PrivateBus bus;
        FakePlayer mute(bus.connect("mute"), "mute", false);
        FakePlayer fine(bus.connect("fine"), "fine");
        MprisNowPlayingSource source(bus.connect("helper"));
        QTRY_COMPARE(source.players().size(), 1);
        QTest::qWait(2500);
        QCOMPARE(source.players().size(), 1);
        QCOMPARE(current(source), QStringLiteral("fine"));
    }

    void artRules_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("mimeType");   // "" when no bytes
        QTest::addColumn<QString>("link");
        QTest::newRow("local PNG") << "file://DIR/cover.png" << "image/png" << "";
        QTest::newRow("text named like an image") << "file://DIR/secret.png" << "" << "";
        QTest::newRow("too large") << "file://DIR/huge.png" << "" << "";
        QTest::newRow("a pipe") << "file://DIR/pipe" << "" << "";
        QTest::newRow("a device") << "file:///dev/zero" << "" << "";
        QTest::newRow("a folder") << "file://DIR" << "" << "";
        QTest::newRow("https passes as a link") << "https://example.org/a.jpg?s=1" << "" << "https://example.org/a.jpg?s=1";
        QTest::newRow("http dropped") << "http://example.org/a.jpg" << "" << "";
        QTest::newRow("data dropped") << "data:image/png;base64,AAAA" << "" << "";
        QTest::newRow("remote file dropped") << "file://server/share/a.png" << "" << "";
    }
    void artRules()
    {
        QFETCH(QString, url);
        QFETCH(QString, mimeType);
        QFETCH(QString, link);
        QTemporaryDir dir;
        QFile cover(dir.filePath("cover.png"));
        cover.open(QIODevice::WriteOnly);
        cover.write(pngBytes());
        cover.close();
        QFile secret(dir.filePath("secret.png"));
        secret.open(QIODevice::WriteOnly);
        secret.write("password=hunter2\n");
        secret.close();
        QFile huge(dir.filePath("huge.png"));
        huge.open(QIODevice::WriteOnly);
        huge.write(pngBytes());
        huge.resize(MprisArtwork::maximumFileSize + 1);
        huge.close();
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);

        const MprisArtwork::Artwork art = MprisArtwork::fromUrl(QString(url).replace("DIR", dir.path()));
        QCOMPARE(art.mimeType, mimeType);
        QCOMPARE(art.data.isEmpty(), mimeType.isEmpty());
        if (!mimeType.isEmpty()) QCOMPARE(art.data, pngBytes());
        QCOMPARE(art.url, link);
    }

    // A player's art file is read once per change of the file, not once per report:
    // unchanged, the bytes kept are handed on (shared); changed in place, moved over or
    // gone, the file is read again.
    void anArtFileIsReadOncePerChange()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("cover.png");
        const QString url = QUrl::fromLocalFile(path).toString();
        // Covers of one size, told apart by their bytes.
        auto cover = [](char fill) { return QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(64, fill); };
        auto writeCover = [&](const QString& to, char fill, const QDateTime& modified) {
            QFile file(to);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(cover(fill)) > 0
                && file.setFileTime(modified, QFileDevice::FileModificationTime);
        };
        const QDateTime start = QDateTime::currentDateTime().addDays(-1);
        QVERIFY(writeCover(path, 'a', start));

        MprisArtwork::ArtworkFiles files;
        const MprisArtwork::Artwork first = files.fromUrl("player", url);
        QCOMPARE(first.data, cover('a'));
        QVERIFY(files.fromUrl("player", url).data.isSharedWith(first.data));

        // Rewritten in place.
        QVERIFY(writeCover(path, 'b', start.addSecs(1)));
        const MprisArtwork::Artwork rewritten = files.fromUrl("player", url);
        QCOMPARE(rewritten.data, cover('b'));
        QVERIFY(files.fromUrl("player", url).data.isSharedWith(rewritten.data));

        // Another file moved over it, with the same size and time.
        QVERIFY(writeCover(dir.filePath("next.png"), 'c', start.addSecs(1)));
        QVERIFY(::rename(QFile::encodeName(dir.filePath("next.png")).constData(), QFile::encodeName(path).constData()) == 0);
        QCOMPARE(files.fromUrl("player", url).data, cover('c'));

        // Gone, then back.
        QVERIFY(QFile::remove(path));
        QVERIFY(files.fromUrl("player", url).data.isEmpty());
        QVERIFY(writeCover(path, 'd', start.addSecs(1)));
        QCOMPARE(files.fromUrl("player", url).data, cover('d'));
    }

    void aPlayerRepeatingItsMetadataKeepsItsArtBytes()
    {
        QTemporaryDir dir;
        QFile cover(dir.filePath("cover.png"));
        QVERIFY(cover.open(QIODevice::WriteOnly));
        cover.write(pngBytes());
        cover.close();
        PrivateBus bus;
        FakePlayer p(bus.connect("p"), "p");
        auto metadata = [&](const QString& title) {
            return QVariantMap{{"xesam:title", title}, {"mpris:artUrl", QUrl::fromLocalFile(cover.fileName()).toString()}};
        };
        p.player["Metadata"] = metadata("0");
        MprisNowPlayingSource source(bus.connect("helper"));
        QTRY_VERIFY(source.currentPlayer().has_value());
        const QByteArray art = source.currentPlayer()->artworkData;
        QCOMPARE(art, pngBytes());
        for (const QString title : {"1", "2", "3"}) {
            p.change({{"Metadata", metadata(title)}});
            QTRY_COMPARE(source.currentPlayer()->title, title);
            QVERIFY(source.currentPlayer()->artworkData.isSharedWith(art));
        }
    }
};

QTEST_GUILESS_MAIN(MprisNowPlayingSourceTest)
#include "MprisNowPlayingSourceTest.moc"
