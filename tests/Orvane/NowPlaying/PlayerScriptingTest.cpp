#include "Orvane/NowPlaying/MediaManagerScripting.h"
#include "Runtime/SerialQueue.h"

#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Scripting;

class PlayerScriptingTest : public QObject {
    Q_OBJECT

    static QVariantMap player(const QString& status, const QVariantMap& metadata, const QVariantMap& extra = {})
    {
        QVariantMap p{{"PlaybackStatus", status}, {"Metadata", metadata}};
        for (auto it = extra.begin(); it != extra.end(); ++it) p.insert(it.key(), it.value());
        return p;
    }
    QString script(QTemporaryDir& dir, const QByteArray& body, QFile::Permissions permissions)
    {
        const QString path = dir.filePath("bridge.sh");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(permissions);
        return path;
    }

private slots:
    // A hung player costs its waiter the bound; the late answer is dropped and a
    // read queued behind it never reaches the player.
    void boundedWaitDropsLateAndSkipsQueued()
    {
        SerialQueue queue("test.reads");
        std::atomic_int started{0};
        QElapsedTimer clock;
        clock.start();
        const auto first = runScriptingCall<int>(queue, 0.1, [&]() -> std::optional<int> {
            ++started;
            QThread::msleep(400);
            return 1;
        });
        QCOMPARE(first, std::nullopt);
        QVERIFY(clock.elapsed() < 350);
        const auto second = runScriptingCall<int>(queue, 0.1, [&]() -> std::optional<int> {
            ++started;
            return 2;
        });
        QCOMPARE(second, std::nullopt);
        QThread::msleep(500);
        QCOMPARE(started.load(), 1);
        // Once the queue is free a read answers in time.
        QCOMPARE(runScriptingCall<int>(queue, 1.0, [] { return std::optional<int>(3); }), std::optional<int>(3));
    }

    void musicSnapshotMapping_data()
    {
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("repeat");
        const QVariantMap meta{{"xesam:title", "Song"}, {"xesam:artist", QStringList{"A", "B"}},
                               {"xesam:album", "LP"}, {"mpris:length", qlonglong(215000000)}};
        QTest::newRow("full") << player("Playing", meta, {{"Shuffle", true}, {"LoopStatus", "Track"}}) << true
                              << "A, B" << 215.0 << int(MusicERpt::one);
        QTest::newRow("optional properties missing read off")
            << player("Paused", meta) << true << "A, B" << 215.0 << int(MusicERpt::off);
        QTest::newRow("loading has no name yet")
            << player("Playing", {{"xesam:title", QString::fromUtf8("Loading\u2026")}}) << false << "" << 0.0 << 0;
        QTest::newRow("three dots are a name")
            << player("Playing", {{"xesam:title", "Loading..."}}) << true << "" << 0.0 << int(MusicERpt::off);
        QTest::newRow("no status") << QVariantMap{{"Metadata", meta}} << false << "" << 0.0 << 0;
        QTest::newRow("unknown loop") << player("Playing", meta, {{"LoopStatus", "Shuffle"}}) << false << "" << 0.0 << 0;
    }
    void musicSnapshotMapping()
    {
        QFETCH(QVariantMap, properties);
        QFETCH(bool, present);
        const auto s = musicSnapshot(properties);
        QCOMPARE(s.has_value(), present);
        if (!present) return;
        QTEST(s->artist, "artist");
        QTEST(s->duration, "duration");
        QTEST(int(s->repeatMode), "repeat");
        QVERIFY(!s->loved);
    }

    void spotifySnapshotMapping()
    {
        const QVariantMap meta{{"xesam:title", "T"}, {"xesam:artist", QStringList{"X"}}, {"xesam:album", "Al"},
                               {"mpris:length", qlonglong(215000000)}, {"mpris:artUrl", "https://i.scdn.co/image/ab"},
                               {"xesam:url", "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC"}};
        const auto s = spotifySnapshot(player("Playing", meta, {{"LoopStatus", "Playlist"}}));
        QVERIFY(s);
        QCOMPARE(s->duration, 215.0);
        QVERIFY(s->isRepeating);
        QVERIFY(!s->hasShuffle);   // no Shuffle property: the player offers none
        QCOMPARE(s->artworkUrl, QStringLiteral("https://i.scdn.co/image/ab"));
        QVERIFY(spotifySnapshot(player("Playing", meta, {{"Shuffle", false}}))->hasShuffle);
        QCOMPARE(spotifySnapshot(std::nullopt), std::nullopt);
        QCOMPARE(playerPosition(QVariantMap{{"Position", qlonglong(12500000)}}), std::optional(12.5));
        QCOMPARE(playerPosition(QVariantMap{}), std::nullopt);
    }

    void trackIdentifiers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("uri") << "spotify:track:4uLU6hMCjMI75M1A2tKUQC" << "4uLU6hMCjMI75M1A2tKUQC";
        QTest::newRow("prefix alone") << "spotify:track:" << "";
        QTest::newRow("link") << "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC?si=x" << "4uLU6hMCjMI75M1A2tKUQC";
        QTest::newRow("link with one piece") << "https://open.spotify.com/track" << "";
        QTest::newRow("other host") << "https://example.com/track/abc" << "";
        QTest::newRow("album link") << "https://open.spotify.com/album/abc" << "";
        QTest::newRow("not base-62 in uri") << "spotify:track:abc;rm -rf" << "";
        QTest::newRow("not base-62 in link") << "https://open.spotify.com/track/a%22b" << "";
    }
    void trackIdentifiers()
    {
        QFETCH(QString, text);
        QFETCH(QString, identifier);
        QCOMPARE(spotifyTrackIdentifier(text).value_or(QString()), identifier);
    }

    void normalisedUris()
    {
        QCOMPARE(normalizedTrackUri("/com/spotify/track/4uLU6hMCjMI75M1A2tKUQC", ""),
                 std::optional<QString>("spotify:track:4uLU6hMCjMI75M1A2tKUQC"));
        QCOMPARE(normalizedTrackUri("/org/mpris/MediaPlayer2/TrackList/NoTrack",
                                    "https://open.spotify.com/track/abcDEF123"),
                 std::optional<QString>("spotify:track:abcDEF123"));
        QCOMPARE(normalizedTrackUri("/com/spotify/ad/xyz", ""), std::nullopt);
    }

    void answersParse()
    {
        const QString uri = "spotify:track:abc";
        QCOMPARE(currentTrackUri(ExecutableResult{0, R"({"item":{"uri":"spotify:track:abc"}})"}), std::optional(uri));
        QCOMPARE(currentTrackUri(ExecutableResult{1, R"({"item":{"uri":"spotify:track:abc"}})"}), std::nullopt);
        QCOMPARE(currentTrackUri(ExecutableResult{0, R"({"item":{"uri":"spotify:episode:abc"}})"}), std::nullopt);
        QCOMPARE(lovedState(ExecutableResult{0, R"({"contains":{"spotify:track:abc":true}})"}, uri), std::optional(true));
        QCOMPARE(lovedState(ExecutableResult{0, R"({"contains":{}})"}, uri), std::nullopt);
        QCOMPARE(explicitState(ExecutableResult{0, R"({"tracks":[{"items":[{"uri":"spotify:track:abc","rating":"Explicit"}]}]})"}, uri),
                 std::optional(true));
        QCOMPARE(explicitState(ExecutableResult{0, R"({"tracks":[]})"}, uri), std::nullopt);
    }

    // The executable: only a trusted file runs, its answer counts only with
    // status 0, a hung one is ended, and a flood of output neither blocks nor grows without end.
    void executableRuns()
    {
        QTemporaryDir dir;
        const auto owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const QString json = script(dir, "echo '{\"item\":{\"uri\":\"spotify:track:abc\"}}'\nexit 1\n", owner);
        const auto failed = runExecutable(json, currentTrackArguments(), 2.0);
        QVERIFY(failed);
        QCOMPARE(failed->status, 1);
        QCOMPARE(currentTrackUri(failed), std::nullopt);

        const QString hung = script(dir, "exec sleep 30\n", owner);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(runExecutable(hung, {}, 0.5), std::nullopt);
        QVERIFY(clock.elapsed() < 2500);

        const QString flood = script(dir, "head -c 2097152 /dev/zero | tr '\\0' x\nexit 0\n", owner);
        const auto flooded = runExecutable(flood, {}, 5.0);
        QVERIFY(flooded);
        QCOMPARE(flooded->status, 0);
        QCOMPARE(flooded->output.size(), executableOutputLimit);

        const QString shared = script(dir, "echo hi\n", owner | QFile::WriteGroup | QFile::ExeGroup);
        QVERIFY(!isTrustedExecutable(shared));
        QCOMPARE(runExecutable(shared, {}, 1.0), std::nullopt);
        QVERIFY(!isTrustedExecutable(dir.filePath("missing")));
    }
};

QTEST_GUILESS_MAIN(PlayerScriptingTest)
#include "PlayerScriptingTest.moc"
