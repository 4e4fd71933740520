#include "e2e/AppProcess.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace NowPlayingScene {
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");

QString coverBase64() { return bandedCoverBase64(QColor("#c0392b"), QColor("#2c3e50"), 80); }

QString player(const QString& title, bool playing, bool withArtwork)
{
    return QStringLiteral(R"({"bundleIdentifier":"org.example.Player","title":"%1","artist":"Band","album":"Record",)"
                          R"("duration":215,"elapsed":12,"rate":1,"playing":%2,"artwork":%3,"pid":4242})")
        .arg(title, playing ? "true" : "false", withArtwork ? "\"" + coverBase64() + "\"" : "null");
}

QJsonObject notch(const QJsonObject& state) { return state.value("notches").toArray().first().toObject(); }

class NowPlayingE2ETest : public QObject {
    Q_OBJECT
private slots:
    void playingPeekAndPause()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(kScreens)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        // The helper is started by the bus and checked before the application observes it.
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("helper").toObject().value("observing").toBool(), 15000);
        QJsonObject state = app.state();
        QCOMPARE(notch(state).value("liveActivity").toString(), QStringLiteral("none"));

        // A playing track: the notch shows the now-playing activity, the artwork reaches State.
        app.call("SetNowPlaying", {player("First Light", true, true)});
        // The player reaches the model through the helper, in real time.
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("nowPlaying").toObject().value("isPlaying").toBool(), 10000);
        app.advance(1);
        state = app.state();
        QJsonObject nowPlaying = state.value("nowPlaying").toObject();
        QVERIFY2(nowPlaying.value("isPlaying").toBool(), QJsonDocument(state).toJson().constData());
        QCOMPARE(nowPlaying.value("title").toString(), QStringLiteral("First Light"));
        QCOMPARE(notch(state).value("liveActivity").toString(), QStringLiteral("isPlaying"));
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("nowPlaying").toObject().value("artwork").isNull(), 10000);
        const QJsonObject artwork = app.state().value("nowPlaying").toObject().value("artwork").toObject();
        QCOMPARE(artwork.value("digest").toString().size(), 64);
        QVERIFY(!artwork.value("colors").toArray().isEmpty());
        QVERIFY(app.state().value("helper").toObject().value("requests").toArray().contains(
            QJsonValue("getNowPlayingInfo")));
        app.advance(3);
        QVERIFY(!app.screenshot(QStringLiteral("nowplaying-playing.png")).isNull());

        // A second title: one token step and the quick peek for peekDuration.
        const int token = app.state().value("nowPlaying").toObject().value("songChangeToken").toInt();
        app.call("SetNowPlaying", {player("Second Wind", true, true)});
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value("nowPlaying").toObject().value("songChangeToken").toInt(), token + 1, 10000);
        app.advance(0.5);
        state = app.state();
        QCOMPARE(state.value("nowPlaying").toObject().value("songChangeToken").toInt(), token + 1);
        QCOMPARE(notch(state).value("quickPeek").toString(), QStringLiteral("isPlaying"));
        QVERIFY(notch(state).value("isQuickPeeking").toBool());
        QVERIFY(!app.screenshot(QStringLiteral("nowplaying-peek.png")).isNull());
        app.advance(2.5);
        QVERIFY(!notch(app.state()).value("isQuickPeeking").toBool());

        // A pause: the activity stays through the idle time and ends 3 s later.
        app.call("SetNowPlaying", {player("Second Wind", false, true)});
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("nowPlaying").toObject().value("isPlaying").toBool(), 10000);
        app.advance(0.5);
        state = app.state();
        QVERIFY(!state.value("nowPlaying").toObject().value("isPlaying").toBool());
        QCOMPARE(notch(state).value("liveActivity").toString(), QStringLiteral("isPlaying"));
        QVERIFY(!app.screenshot(QStringLiteral("nowplaying-paused.png")).isNull());
        app.advance(2.4);
        QCOMPARE(notch(app.state()).value("liveActivity").toString(), QStringLiteral("isPlaying"));
        app.advance(0.2);
        QCOMPARE(notch(app.state()).value("liveActivity").toString(), QStringLiteral("none"));
        app.advance(1);
        QVERIFY(!app.screenshot(QStringLiteral("nowplaying-ended.png")).isNull());
    }

    void sleepSessionAndActivation()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(kScreens)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetSleeping", {true});
        app.call("SetSleeping", {false});
        app.call("SetSessionActive", {false});
        app.call("SetSessionActive", {true});
        app.call("ActivateApplication", {QStringLiteral("com.pruvelkaston.Orvane")});
        app.call("ActivateApplication", {QString()});
        // Bad input fails the call and changes nothing.
        QDBusMessage bad = QDBusMessage::createMethodCall("com.pruvelkaston.Orvane.Simulator", "/Simulator",
                                                          "com.pruvelkaston.Orvane.Simulator", "SetNowPlaying");
        bad << QStringLiteral(R"({"bundleIdentifier":"x","playing":"yes"})");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(bad);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QVERIFY(reply.errorMessage().contains("playing"));
        app.call("SetNowPlaying", {QStringLiteral("null")});
        app.advance(1);
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("nowPlaying").toObject().value("isPlaying").toBool(), 10000);
    }
};
}
using NowPlayingScene::NowPlayingE2ETest;

QTEST_MAIN(NowPlayingE2ETest)
#include "NowPlayingE2ETest.moc"
