#include "e2e/AppProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace PlayersScene {
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");

QString spotify(const QString& title, double seconds)
{
    return QStringLiteral(R"({"busName":"org.mpris.MediaPlayer2.spotify","desktopEntry":"spotify","pid":5151,)"
                          R"("status":"Playing","shuffle":false,"loopStatus":"None","position":12,)"
                          R"("metadata":{"xesam:title":"%1","xesam:artist":["Night Owls"],"xesam:album":"After Hours",)"
                          R"("mpris:length":%2,"mpris:trackid":"/com/spotify/track/6rqhFgbbKwnb9MLmUQDhG6"}})")
        .arg(title)
        .arg(qlonglong(seconds * 1e6));
}

QJsonObject notch(const QJsonObject& state) { return state.value("notches").toArray().first().toObject(); }

class PlayersE2ETest : public QObject {
    Q_OBJECT
private slots:
    void spotifyOverMpris()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(kScreens)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));

        // A playing Spotify becomes the source by the automatic choice.
        app.call("SetMprisPlayer", {spotify("Neon Avenue", 215)});
        QTRY_VERIFY_WITH_TIMEOUT(
            (app.advance(0.2), app.state().value("nowPlaying").toObject().value("title").toString() == "Neon Avenue"),
            10000);
        QJsonObject state = app.state();
        const QJsonObject nowPlaying = state.value("nowPlaying").toObject();
        QCOMPARE(nowPlaying.value("musicApp").toString(), QStringLiteral("spotify"));
        QVERIFY(nowPlaying.value("isPlaying").toBool());
        QCOMPARE(nowPlaying.value("trackUri").toString(), QStringLiteral("spotify:track:6rqhFgbbKwnb9MLmUQDhG6"));
        QCOMPARE(notch(state).value("liveActivity").toString(), QStringLiteral("isPlaying"));
        app.advance(3);
        QVERIFY(!app.screenshot(QStringLiteral("players-spotify-playing.png")).isNull());

        // The application's next control reaches the player.
        app.call("MediaCommand", {QStringLiteral("nextTrack"), 0.0});
        QTRY_VERIFY_WITH_TIMEOUT(app.state()
                                     .value("players").toObject()
                                     .value("org.mpris.MediaPlayer2.spotify").toObject()
                                     .value("calls").toArray().contains(QJsonValue("Next")),
                                 5000);

        // An hour-long item is a show: its album names it.
        app.call("SetMprisPlayer", {spotify("Episode 12", 3600)});
        QTRY_VERIFY_WITH_TIMEOUT(
            (app.advance(0.2), app.state().value("nowPlaying").toObject().value("title").toString() == "Episode 12"),
            10000);
        const QJsonObject show = app.state().value("nowPlaying").toObject();
        QCOMPARE(show.value("artist").toString(), QStringLiteral("After Hours"));
        QVERIFY(show.value("isPodcast").toBool());
        QVERIFY(show.value("hasRewind").toBool());

        // A seek stays within the track; a position that is no number is refused.
        app.call("MediaCommand", {QStringLiteral("seek"), 1e308});
        QCOMPARE(app.state().value("nowPlaying").toObject().value("seekerPosition").toDouble(), 3600.0);
        for (double notANumber : {qQNaN(), qInf(), -qInf()})
            QVERIFY(app.callError("MediaCommand", {QStringLiteral("seek"), notANumber}).contains("value"));
        // While the track's length is not known the slider spans nothing: a seek goes no further than 0.
        QString untimed = spotify("Untimed", 0);
        untimed.replace(QStringLiteral("\"mpris:length\":0,"), QString());
        app.call("SetMprisPlayer", {untimed});
        QTRY_VERIFY_WITH_TIMEOUT(
            (app.advance(0.2), app.state().value("nowPlaying").toObject().value("title").toString() == "Untimed"), 10000);
        QCOMPARE(app.state().value("nowPlaying").toObject().value("trackDuration").toDouble(), 0.0);
        app.call("MediaCommand", {QStringLiteral("seek"), 1e6});
        QCOMPARE(app.state().value("nowPlaying").toObject().value("seekerPosition").toDouble(), 0.0);

        // The player leaves: the activity ends and the model resets.
        app.call("RemoveMprisPlayer", {QStringLiteral("org.mpris.MediaPlayer2.spotify")});
        app.advance(1);
        state = app.state();
        QCOMPARE(state.value("nowPlaying").toObject().value("title").toString(), QString());
        QVERIFY(!state.value("nowPlaying").toObject().value("isPlaying").toBool());
        QCOMPARE(notch(state).value("liveActivity").toString(), QStringLiteral("none"));
        QCOMPARE(state.value("players").toObject().value("org.mpris.MediaPlayer2.spotify").toObject().value("owner").toString(),
                 QString());
        QVERIFY(!app.screenshot(QStringLiteral("players-spotify-gone.png")).isNull());

        // The capture permission as the simulated system reports it.
        QCOMPARE(app.state().value("audioCapture").toObject().value("status").toString(), QStringLiteral("authorized"));
        app.call("SetAudioCapture", {QStringLiteral(R"({"permission":"denied","levels":[-6,-12]})")});
        QCOMPARE(app.state().value("audioCapture").toObject().value("status").toString(), QStringLiteral("denied"));
        QVERIFY(app.callError("SetAudioCapture", {QStringLiteral(R"({"levels":[-6,3]})")}).contains("levels[1]"));

        // A malformed player is refused with its field's name.
        QVERIFY(app.callError("SetMprisPlayer", {QStringLiteral(R"({"busName":"org.mpris.MediaPlayer2.x","status":"Dancing"})")})
                    .contains("status"));
    }
};
}
using PlayersScene::PlayersE2ETest;

QTEST_GUILESS_MAIN(PlayersE2ETest)
#include "PlayersE2ETest.moc"
