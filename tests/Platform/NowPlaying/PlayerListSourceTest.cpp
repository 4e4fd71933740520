#include "Platform/NowPlaying/SimulatedNowPlayingSource.h"
#include "Shared/NowPlayingInfoKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
QJsonArray players(const char* json) { return QJsonDocument::fromJson(json).array(); }

// Records the source's notifications as short words.
struct Events {
    QStringList seen;
    explicit Events(NowPlayingSource& source)
    {
        QObject::connect(&source, &NowPlayingSource::applicationDidChange, [this] { seen << "app"; });
        QObject::connect(&source, &NowPlayingSource::nowPlayingInfoDidChange, [this] { seen << "info"; });
        QObject::connect(&source, &NowPlayingSource::playbackQueueDidChange, [this] { seen << "queue"; });
        QObject::connect(&source, &NowPlayingSource::applicationIsPlayingDidChange, [this](const QVariantMap& info) {
            const auto client = info.value(NowPlayingSource::clientKey).value<NowPlayingClient>();
            seen << QStringLiteral("playing(%1,%2,%3)")
                        .arg(info.value(NowPlayingSource::isPlayingKey).toBool())
                        .arg(info.value(NowPlayingSource::playbackStateKey).toInt())
                        .arg(client.bundleIdentifier.value_or("-"));
        });
    }
    QStringList take() { return std::exchange(seen, {}); }
};

QString current(const SimulatedNowPlayingSource& source)
{
    const auto p = source.currentPlayer();
    return p ? p->identifier : QString("-");
}
}

// The rules every player list shares, driven through the simulated list.
class PlayerListSourceTest : public QObject {
    Q_OBJECT
private slots:
    void currentPlayerFollowsTheSystemsPick_data()
    {
        QTest::addColumn<QStringList>("steps");   // JSON lists, one per step
        QTest::addColumn<QStringList>("currents");
        const QString a = R"({"busName":"org.mpris.MediaPlayer2.a","status":"%1"})";
        const QString b = R"({"busName":"org.mpris.MediaPlayer2.b","status":"%1"})";
        const QString c = R"({"busName":"org.mpris.MediaPlayer2.c","status":"%1"})";
        auto list = [](QStringList entries) { return "[" + entries.join(",") + "]"; };
        QTest::newRow("the last to start playing")
            << QStringList{list({a.arg("Playing")}), list({a.arg("Playing"), b.arg("Playing")})}
            << QStringList{"a", "b"};
        QTest::newRow("none plays: the last to stop")
            << QStringList{list({a.arg("Playing"), b.arg("Paused")}), list({a.arg("Playing"), b.arg("Playing")}),
                           list({a.arg("Paused"), b.arg("Playing")}), list({a.arg("Paused"), b.arg("Paused")})}
            << QStringList{"a", "b", "b", "b"};
        QTest::newRow("never played: paused before stopped, then by name")
            << QStringList{list({c.arg("Stopped"), b.arg("Paused"), a.arg("Stopped")}),
                           list({c.arg("Paused"), b.arg("Paused"), a.arg("Stopped")})}
            << QStringList{"b", "b"};
        QTest::newRow("the current one leaves")
            << QStringList{list({a.arg("Playing"), b.arg("Playing")}), list({a.arg("Playing")}), list({})}
            << QStringList{"b", "a", "-"};
    }
    void currentPlayerFollowsTheSystemsPick()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, currents);
        SimulatedNowPlayingSource source;
        for (int i = 0; i < steps.size(); ++i) {
            QString error;
            QVERIFY2(source.setPlayersFromJson(players(steps[i].toUtf8()), &error), qPrintable(error));
            QCOMPARE(current(source), currents[i]);
        }
    }

    void changesTellWhatAReaderWouldNotice()
    {
        SimulatedNowPlayingSource source;
        Events events(source);
        QString error;
        const char* first = R"([{"busName":"org.mpris.MediaPlayer2.x","desktopEntry":"x","status":"Playing","title":"One"}])";
        // Nothing is told before registration.
        QVERIFY(source.setPlayersFromJson(players(first), &error));
        QVERIFY(events.take().isEmpty());
        source.registerForNotifications();

        QVERIFY(source.setPlayersFromJson(players(R"([{"busName":"org.mpris.MediaPlayer2.x","desktopEntry":"x","status":"Playing","title":"One","elapsed":5}])"), &error));
        QCOMPARE(events.take(), QStringList({"info"}));
        QVERIFY(source.setPlayersFromJson(players(R"([{"busName":"org.mpris.MediaPlayer2.x","desktopEntry":"x","status":"Paused","title":"Two","elapsed":5}])"), &error));
        QCOMPARE(events.take(), QStringList({"info", "queue", "playing(0,2,x)"}));
        // A new current player, then the current one leaving: state 0 with the player that left.
        QVERIFY(source.setPlayersFromJson(players(R"([{"busName":"org.mpris.MediaPlayer2.x","desktopEntry":"x","status":"Paused","title":"Two","elapsed":5},
                                                    {"busName":"org.mpris.MediaPlayer2.y","desktopEntry":"y","status":"Playing"}])"), &error));
        QCOMPARE(events.take(), QStringList({"app", "info", "queue", "playing(1,1,y)"}));
        QVERIFY(source.setPlayersFromJson(players("[]"), &error));
        QCOMPARE(events.take(), QStringList({"app", "info", "queue", "playing(0,0,y)"}));
    }

    void malformedListsChangeNothing_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("field");
        QTest::newRow("no bus name") << R"([{"status":"Playing"}])" << "[0].busName";
        QTest::newRow("unknown status") << R"([{"busName":"a","status":"Loud"}])" << "[0].status";
        QTest::newRow("twice the same name") << R"([{"busName":"a"},{"busName":"a"}])" << "[1].busName";
        QTest::newRow("upside-down rate range") << R"([{"busName":"a","rateRange":[2,1]}])" << "[0].rateRange";
        QTest::newRow("artwork not base64") << R"([{"busName":"a","artwork":"***"}])" << "[0].artwork";
        QTest::newRow("pid as text") << R"([{"busName":"a","pid":"12"}])" << "[0].pid";
    }
    void malformedListsChangeNothing()
    {
        QFETCH(QString, json);
        QFETCH(QString, field);
        SimulatedNowPlayingSource source;
        QString error;
        QVERIFY(source.setPlayersFromJson(players(R"([{"busName":"kept","status":"Playing"}])"), &error));
        QVERIFY(!source.setPlayersFromJson(players(json.toUtf8()), &error));
        QCOMPARE(error, field);
        QCOMPARE(source.currentPlayer()->busName, QStringLiteral("kept"));
    }

    void commandsReachTheCurrentPlayer()
    {
        SimulatedNowPlayingSource source;
        QString error;
        QVERIFY(source.setPlayersFromJson(players(R"([{"busName":"p","status":"Paused","trackId":"/t/1","rateRange":[0.5,2]},
                                                    {"busName":"q","status":"Stopped"}])"), &error));
        source.sendCommand(NowPlayingSource::play, {});
        source.sendCommand(NowPlayingSource::changePlaybackRate, {{NowPlayingSource::playbackRateOptionKey, 3.0}});
        source.sendCommand(NowPlayingSource::changePlaybackRate, {{NowPlayingSource::playbackRateOptionKey, 0.1}});
        source.setElapsedTime(42);
        source.setShuffleMode(3);
        source.setRepeatMode(2);
        source.setShuffleMode(0);   // unknown: nothing
        bool sent = true;
        source.sendCommandToClient(NowPlayingSource::nextTrack, {}, NowPlayingClient{"gone", {}, {}, {}, {}},
                                   [&](bool s) { sent = s; });
        QTRY_VERIFY(!sent);
        QCOMPARE(QJsonDocument(source.commands()).toJson(QJsonDocument::Compact),
                 QByteArray(R"([{"command":"Play","player":"p","value":null},{"command":"Rate","player":"p","value":2},)"
                            R"({"command":"Rate","player":"p","value":0.5},{"command":"SetPosition","player":"p","value":42},)"
                            R"({"command":"Shuffle","player":"p","value":true},{"command":"LoopStatus","player":"p","value":"Track"}])"));
        // The simulated player acts on them as a player would.
        QTRY_COMPARE(source.currentPlayer()->status, NowPlayingPlayer::Status::playing);
        QCOMPARE(source.currentPlayer()->position, 42.0);

        // Without a track id only a relative seek moves it; a player without a rate range takes no rate.
        QVERIFY(source.setPlayersFromJson(players(R"([{"busName":"r","status":"Playing","elapsed":10}])"), &error));
        source.setElapsedTime(4);
        source.sendCommand(NowPlayingSource::changePlaybackRate, {{NowPlayingSource::playbackRateOptionKey, 1.5}});
        QTRY_COMPARE(source.commands().last().toObject().value("command").toString(), QStringLiteral("Seek"));
        QCOMPARE(source.commands().last().toObject().value("value").toDouble(), -6.0);
        QTRY_COMPARE(source.currentPlayer()->position, 4.0);
    }

    // A playing simulated player runs on as a real one does, at its rate, and stops at
    // the end of its track; paused it holds, and on a virtual clock it always holds.
    void aPlayingPositionRunsOn()
    {
        SimulatedNowPlayingSource running(true);
        QString error;
        QVERIFY(running.setPlayersFromJson(players(R"([{"busName":"p","status":"Playing","elapsed":10,"rate":2,"duration":100}])"), &error));
        QTRY_VERIFY(running.positionNow(*running.currentPlayer()) > 10.1);
        double answered = 0;
        running.getNowPlayingInfo([&](const std::optional<QVariantMap>& info) {
            answered = info ? info->value(NowPlayingInfoKeys::elapsedTime).toDouble() : -1;
        });
        QTRY_VERIFY(answered > 10.1);

        // Paused, what it ran through is kept and no more.
        running.sendCommand(NowPlayingSource::pause, {});
        QTRY_COMPARE(running.currentPlayer()->status, NowPlayingPlayer::Status::paused);
        const double held = running.currentPlayer()->position;
        QVERIFY(held > 10.1 && held < 100);
        QCOMPARE(running.positionNow(*running.currentPlayer()), held);

        QVERIFY(running.setPlayersFromJson(players(R"([{"busName":"p","status":"Playing","elapsed":99.95,"duration":100}])"), &error));
        QTRY_COMPARE(running.positionNow(*running.currentPlayer()), 100.0);

        SimulatedNowPlayingSource virtualRun(false);
        QVERIFY(virtualRun.setPlayersFromJson(players(R"([{"busName":"p","status":"Playing","elapsed":10}])"), &error));
        QCOMPARE(virtualRun.positionNow(*virtualRun.currentPlayer()), 10.0);
    }

    void identifiers_data()
    {
        QTest::addColumn<QString>("busName");
        QTest::addColumn<QString>("desktopEntry");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("desktop entry wins") << "org.mpris.MediaPlayer2.spotify" << "com.spotify.Client" << "com.spotify.Client";
        QTest::newRow("suffix") << "org.mpris.MediaPlayer2.vlc" << "" << "vlc";
        QTest::newRow("instance dropped") << "org.mpris.MediaPlayer2.chromium.instance4242" << "" << "chromium";
        QTest::newRow("instance text kept") << "org.mpris.MediaPlayer2.firefox.instanceX" << "" << "firefox.instanceX";
    }
    void identifiers()
    {
        QFETCH(QString, busName);
        QFETCH(QString, desktopEntry);
        QFETCH(QString, identifier);
        QCOMPARE(SimulatedNowPlayingSource::identifierFor(busName, desktopEntry), identifier);
    }
};

QTEST_GUILESS_MAIN(PlayerListSourceTest)
#include "PlayerListSourceTest.moc"
