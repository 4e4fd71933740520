/*
 * Follows what the closed notch shows beside and under itself: the playing track, the padlock, the
 * size adjustment and the short peeks. The first test goes the whole way from a track set on the
 * application, through the helper, to the drawn frame, and then uses that frame to work out where
 * to point and click. The second asks for activities directly through simulator calls and checks
 * how they start and end. Both start their own process with one notched screen. Work that crosses
 * the bus is polled in real time, while animations and timeouts are stepped with `advance`.
 */
#include "e2e/AppProcess.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace LiveActivitiesScene {
// The same identifier as in kScreens below; the two must stay equal, or the calls addressed to
// this display would not find the screen.
const QString kUUID = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");
// The screen's top edge. In these coordinates y grows upwards from the bottom, so the top lies at
// the frame's height of 982.
constexpr double kTop = 982;

QString coverBase64() { return bandedCoverBase64(QColor("#d35400"), QColor("#8e44ad"), 60); }

// The texts, duration and cover are fixed, so two calls describe the same track and differ at most
// in `playing`. That marker stands outside quotes because it has to become a JSON boolean.
QString player(bool playing)
{
    return QStringLiteral(R"({"bundleIdentifier":"org.example.Player","title":"Title","artist":"Artist","album":"Record",)"
                          R"("duration":215,"elapsed":12,"rate":1,"playing":%1,"artwork":"%2","pid":4242})")
        .arg(playing ? "true" : "false", coverBase64());
}

// The scene has one screen, so the first notch is the one meant. The state is fetched anew at each
// call; a copy kept in a variable goes stale once time advances.
QJsonObject notch(AppProcess& app) { return app.state().value("notches").toArray().first().toObject(); }

// Adds each comparison's result as 0 or 1. An element that is not a string reads as an empty
// string.
int count(const QJsonArray& list, const QString& value)
{
    int n = 0;
    for (const QJsonValue& v : list) n += v.toString() == value;
    return n;
}

// The middle of a column of the closed notch: 35 points wide at either end of
// the drawn notch, the notch's 38 points tall.
QPointF column(const QJsonObject& notch, bool leading)
{
    // Works from the drawn frame, because the columns move outwards as the notch widens. For a
    // frame with x 627 and width 258, the leading middle is 627 + 17.5 = 644.5, the trailing one
    // 627 + 258 - 17.5 = 867.5, and y is 982 - 19 = 963 for both.
    const QJsonArray frame = notch.value("drawnFrame").toArray();
    const double x = frame[0].toDouble();
    const double width = frame[2].toDouble();
    return {leading ? x + 17.5 : x + width - 17.5, kTop - 19};
}

class LiveActivitiesE2ETest : public QObject {
    Q_OBJECT
private slots:
    // A playing track draws its artwork and meter; a trailing click sends one
    // play/pause to the helper and leaves the notch closed; pointing at the
    // artwork peeks the track under the notch.
    void nowPlayingActivity()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(kScreens)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        // The track set next comes back through the helper, so the helper has to be observing
        // first.
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("helper").toObject().value("observing").toBool(), 15000);
        app.call("SetNowPlaying", {player(true)});
        // The artwork arrives after a trip over the bus, so it is awaited in real time; the
        // virtual seconds after it let the notch finish widening.
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("nowPlaying").toObject().value("artwork").isNull(), 10000);
        app.advance(3);
        QJsonObject n = notch(app);
        QCOMPARE(n.value("liveActivity").toString(), QStringLiteral("isPlaying"));
        const QJsonArray frame = n.value("drawnFrame").toArray();
        QCOMPARE(frame.size(), 4);
        // The bare notch is 1512 - 662 - 662 = 188 points wide, so anything above that is room for
        // the columns.
        QVERIFY2(frame[2].toDouble() > 188, QJsonDocument(n).toJson().constData());   // widened for the columns
        // Bottom edge plus height gives the top edge: the notch stays attached to the top of the
        // screen.
        QCOMPARE(frame[1].toDouble() + frame[3].toDouble(), kTop);
        QVERIFY(!n.value("isElevated").toBool());
        QVERIFY(!app.screenshot(QStringLiteral("live-e2e-playing.png")).isNull());

        const QPointF trailing = column(n, false);
        // The request list is cumulative, so the click is judged by the difference from this
        // count.
        const int before = count(app.state().value("helper").toObject().value("requests").toArray(), "playPause");
        app.call("MovePointer", {trailing.x(), trailing.y()});
        app.advance(0.5);
        n = notch(app);
        QVERIFY2(n.value("isElevated").toBool(), qPrintable(QStringLiteral("%1,%2 %3").arg(trailing.x()).arg(trailing.y())
                                                              .arg(QString::fromUtf8(QJsonDocument(n).toJson()))));
        QVERIFY(n.value("isMouseInsideRightContent").toBool());
        QVERIFY(!app.screenshot(QStringLiteral("live-e2e-hover-trailing.png")).isNull());
        app.call("Click", {trailing.x(), trailing.y(), 0});
        app.advance(1);
        // The request crosses to another process, so the list is read again at each poll until it
        // holds one more entry.
        QTRY_COMPARE_WITH_TIMEOUT(
            count(app.state().value("helper").toObject().value("requests").toArray(), "playPause"), before + 1, 10000);
        app.advance(1);
        // The extra second of virtual time gives an expansion time to show, had the click started
        // one.
        QVERIFY(!notch(app).value("isExpanded").toBool());

        // The toggle paused the player; play again for the peek.
        app.call("SetNowPlaying", {player(true)});
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("nowPlaying").toObject().value("isPlaying").toBool(), 10000);
        app.advance(3);
        // Computed from a fresh frame, since the notch may have changed its width since the
        // trailing column was measured.
        const QPointF leading = column(notch(app), true);
        app.call("MovePointer", {leading.x(), leading.y()});
        app.advance(0.6);
        n = notch(app);
        QVERIFY(n.value("isMouseInsideLeftContent").toBool());
        QCOMPARE(n.value("quickPeek").toString(), QStringLiteral("isPlaying"));
        QVERIFY(n.value("isQuickPeeking").toBool());
        QVERIFY(!app.screenshot(QStringLiteral("live-e2e-track-peek.png")).isNull());
        // Leaving ends it.
        app.call("MovePointer", {756.0, 500.0});
        // The pointer is now at the middle of the screen's width but 982 - 500 = 482 points below
        // the top edge, well clear of the notch and its peek.
        app.advance(1);
        QVERIFY(!notch(app).value("isQuickPeeking").toBool());

        // A Focus mode that replaces the meter shows its symbol as a window onto the artwork.
        app.call("WriteSetting", {QStringLiteral("replaceWaveformDuringFocus"), QStringLiteral("true")});
        app.call("SetFocus", {QStringLiteral(R"({"identifier":"com.apple.focus.work","symbol":"moon.fill",)"
                                             R"("tint":"systemPurpleColor","name":"Work"})")});
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("focus").toObject().value("isFocus").toBool(), 10000);
        app.advance(4);
        QVERIFY(!app.screenshot(QStringLiteral("live-e2e-focus.png")).isNull());
    }

    // The padlock in both poses, the adjusting activity and the adjustment peek.
    void padlockAndAdjustment()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(kScreens)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        // The adjusting activity cannot be asked for by this call; it is reached through
        // ShowAdjustmentPreview further down. The error has to name the rejected argument.
        QVERIFY(app.callError("ShowLiveActivity", {QStringLiteral("isAdjusting"), QString(), true}).contains("isAdjusting"));
        QVERIFY(app.callError("ShowLiveActivity", {QStringLiteral("sideways"), QString(), true}).contains("sideways"));
        // A known activity with an unknown display must fail too; the wording of the error is left
        // open.
        QVERIFY(!app.callError("ShowQuickPeek", {QStringLiteral("isPlaying"), QStringLiteral("nope"), 1.0}).isEmpty());

        app.call("ShowLiveActivity", {QStringLiteral("isLocked"), kUUID, true});
        app.advance(1);
        QCOMPARE(notch(app).value("liveActivity").toString(), QStringLiteral("isLocked"));
        QVERIFY(!app.screenshot(QStringLiteral("live-e2e-padlock-unlocked.png")).isNull());
        app.call("PostDistributedNotification", {QStringLiteral("com.apple.screenIsLocked"), QString()});
        app.advance(1);
        // Asked for again after the lock notification, so the check does not depend on the earlier
        // activity lasting through the change.
        app.call("ShowLiveActivity", {QStringLiteral("isLocked"), kUUID, true});
        app.advance(1);
        QCOMPARE(notch(app).value("liveActivity").toString(), QStringLiteral("isLocked"));
        QVERIFY(!app.screenshot(QStringLiteral("live-e2e-padlock-locked.png")).isNull());
        app.call("PostDistributedNotification", {QStringLiteral("com.apple.screenIsUnlocked"), QString()});
        // Clears the padlock, so that the adjusting activity below starts from a notch that shows
        // nothing.
        app.call("ShowLiveActivity", {QStringLiteral("none"), QString(), true});
        app.advance(1);
        QCOMPARE(notch(app).value("liveActivity").toString(), QStringLiteral("none"));

        app.call("WriteSetting", {QStringLiteral("notchAdjustedHeight"), QStringLiteral("1.5")});
        // The first flag shows or ends the preview. The second chooses its form: false gives the
        // live activity checked here, true the quick peek checked further down.
        app.call("ShowAdjustmentPreview", {kUUID, true, false});
        app.advance(1);
        QCOMPARE(notch(app).value("liveActivity").toString(), QStringLiteral("isAdjusting"));
        QVERIFY(!app.screenshot(QStringLiteral("live-e2e-adjusting.png")).isNull());
        app.call("ShowAdjustmentPreview", {kUUID, false, false});
        // Ending is given 2 s, longer than the 1 s for appearing, before the notch has to be back
        // to "none".
        app.advance(2);
        QCOMPARE(notch(app).value("liveActivity").toString(), QStringLiteral("none"));

        app.call("WriteSetting", {QStringLiteral("notchAdjustedWidth"), QStringLiteral("-1.5")});
        app.call("ShowAdjustmentPreview", {kUUID, true, true});
        app.advance(1);
        QCOMPARE(notch(app).value("quickPeek").toString(), QStringLiteral("isAdjusting"));
        QVERIFY(notch(app).value("isQuickPeeking").toBool());
        QVERIFY(!app.screenshot(QStringLiteral("live-e2e-adjusting-peek.png")).isNull());
        app.call("ShowAdjustmentPreview", {kUUID, false, true});
        app.advance(2);
        QVERIFY(!notch(app).value("isQuickPeeking").toBool());

        // The last argument is the peek's length in seconds. It is still there at 0.5 s and gone
        // at 0.5 + 1.5 = 2.0 s without a call to end it, unlike the adjustment peek, which was
        // ended by its own call.
        app.call("ShowQuickPeek", {QStringLiteral("isPlaying"), kUUID, 1.0});
        app.advance(0.5);
        QVERIFY(notch(app).value("isQuickPeeking").toBool());
        app.advance(1.5);
        QVERIFY(!notch(app).value("isQuickPeeking").toBool());
    }
};
}
using LiveActivitiesScene::LiveActivitiesE2ETest;

QTEST_MAIN(LiveActivitiesE2ETest)
#include "LiveActivitiesE2ETest.moc"
