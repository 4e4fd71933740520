// The expanded view in the running application: with something playing and an
// event today the notch opens on the duo layout, drawn from its prepared pictures
// while it opens and live once open; the calendar and the player alone as well.
#include "e2e/AppProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace ExpandedViewScene {
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");
const QString kStore = QStringLiteral(
    R"({"status":"fullAccess","calendars":[{"id":"work","title":"Work","color":"#ff383c","type":"calDAV","account":"me@example.com"}]})");
const QString kEvents = QString::fromUtf8(
    R"([{"id":"review","calendar":"work","title":"Design review","start":"2026-01-05T14:00:00+00:00","end":"2026-01-05T15:00:00+00:00"},)"
    R"({"id":"lunch","calendar":"work","title":"Lunch","start":"2026-01-06T12:00:00+00:00","end":"2026-01-06T13:00:00+00:00"}])");

QJsonObject notch(AppProcess& app) { return app.state().value("notches").toArray().first().toObject(); }
QString dump(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

void advanceDrawing(AppProcess& app, double seconds)
{
    for (double t = 0; t < seconds; t += 0.05) {
        app.advance(0.05);
        QThread::msleep(15);
    }
}

QString track(const QString& title)
{
    return QStringLiteral(R"({"bundleIdentifier":"org.example.Player","title":"%1","artist":"Band","album":"Record",)"
                          R"("duration":200,"elapsed":20,"rate":1,"playing":true,"artwork":"%2","pid":4242})")
        .arg(title, bandedCoverBase64(QColor("#2e86c1"), QColor("#f4d03f"), 70));
}

bool withCalendar(AppProcess& app)
{
    app.call("SetCalendarStore", {kStore});
    if (!app.call("RequestCalendarAccess").toBool()) return false;
    app.call("WriteSetting", {"enableCalendar", "true"});
    app.call("SetCalendarEvents", {kEvents});
    for (int i = 0; i < 40; ++i) {
        if (app.state().value("calendar").toObject().value("events").toArray().size() == 2) return true;
        app.advance(0.25);
        QThread::msleep(50);
    }
    return false;
}

bool withNowPlaying(AppProcess& app)
{
    for (int i = 0; i < 150 && !app.state().value("helper").toObject().value("observing").toBool(); ++i)
        QThread::msleep(100);
    app.call("SetNowPlaying", {track("Morning Tide")});
    for (int i = 0; i < 100; ++i) {
        if (app.state().value("nowPlaying").toObject().value("title").toString() == "Morning Tide") return true;
        app.advance(0.1);
        QThread::msleep(100);
    }
    return false;
}

// Real time for the pictures: they are drawn on the panel's frames.
template <class Check>
bool waitFor(AppProcess& app, Check check)
{
    for (int i = 0; i < 100; ++i) {
        if (check(notch(app))) return true;
        app.advance(0.05);
        QThread::msleep(100);
    }
    return false;
}

// The pictures are taken once their content has come to rest, on a later frame.
void settlePictures(AppProcess& app)
{
    advanceDrawing(app, 1.5);
    QThread::msleep(500);
}

void click(AppProcess& app)
{
    app.call("MovePointer", {756.0, 972.0});
    app.advance(0.05);
    app.call("Click", {756.0, 972.0, 0});
}

class ExpandedViewE2ETest : public QObject {
    Q_OBJECT
private slots:
    void duoOpensOnItsPicturesThenLive()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(kScreens)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QVERIFY(withCalendar(app));
        app.call("WriteSetting", {"idleActivity", "\"duo\""});
        app.call("WriteSetting", {"forceEnableActivity", "true"});
        QVERIFY(withNowPlaying(app));
        advanceDrawing(app, 4.0);   // past the new track's quick peek

        // Closed, the view shows nothing; the pictures for the next expansion get drawn,
        // the strip's once the pointer draws near.
        QCOMPARE(notch(app).value("expandedContent").toString(), QStringLiteral("none"));
        app.call("MovePointer", {756.0, 850.0});
        settlePictures(app);
        click(app);
        app.advance(0.1);
        const QJsonObject opening = notch(app);
        QCOMPARE(opening.value("expandedActivity").toString(), QStringLiteral("duo"));
        QCOMPARE(opening.value("expandedContent").toString(), QStringLiteral("duo"));
        const QJsonObject frozen = opening.value("frozenSnapshots").toObject();
        QVERIFY2(frozen.value("calendar").toBool() && frozen.value("controlStrip").toBool(), qPrintable(dump(opening)));
        QThread::msleep(300);
        QVERIFY(!app.screenshot(QStringLiteral("expanded-duo-opening.png")).isNull());

        advanceDrawing(app, 1.5);
        const QJsonObject open = notch(app);
        QVERIFY2(open.value("isExpanded").toBool(), qPrintable(dump(open)));
        QCOMPARE(open.value("expandedContent").toString(), QStringLiteral("duo"));
        QCOMPARE(open.value("frozenSnapshots").toObject().value("calendar").toBool(), false);
        QCOMPARE(open.value("frozenSnapshots").toObject().value("controlStrip").toBool(), false);
        QThread::msleep(300);
        QVERIFY(!app.screenshot(QStringLiteral("expanded-duo.png")).isNull());
        // The compact player sits in the left column.
        const QJsonArray players = app.state().value("mediaPlayers").toArray();
        QCOMPARE(players.size(), 1);
        QCOMPARE(players.first().toObject().value("form").toString(), QStringLiteral("compact"));

        // A downward swipe over the open notch moves on to the next activity: the
        // duo leaves upwards in a blur while the next one rises in after it.
        app.call("WriteSetting", {"swipeToCycleActivity", "true"});
        app.advance(0.1);
        app.call("MovePointer", {756.0, 900.0});
        app.call("Scroll", {0.0, -10.0, QStringLiteral("began"), true});
        for (int i = 0; i < 12; ++i) {
            app.call("Scroll", {0.0, -10.0, QStringLiteral("changed"), true});
            app.advance(0.016);
        }
        app.call("Scroll", {0.0, 0.0, QStringLiteral("ended"), true});
        app.advance(0.12);
        const QJsonObject switching = notch(app);
        QVERIFY2(switching.value("expandedActivity").toString() != "duo", qPrintable(dump(switching)));
        QCOMPARE(switching.value("expandedContent").toString(), switching.value("expandedActivity").toString());
        QThread::msleep(300);
        QVERIFY(!app.screenshot(QStringLiteral("expanded-activity-switch.png")).isNull());
        advanceDrawing(app, 1.0);
        QThread::msleep(300);
        QVERIFY(!app.screenshot(QStringLiteral("expanded-after-switch.png")).isNull());
    }

    void calendarAndPlayerAlone()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=%1").arg(kScreens)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QVERIFY(withCalendar(app));
        app.call("WriteSetting", {"idleActivity", "\"calendar\""});
        settlePictures(app);
        click(app);
        app.advance(0.1);
        QJsonObject opening = notch(app);
        QCOMPARE(opening.value("expandedActivity").toString(), QStringLiteral("calendar"));
        QVERIFY2(opening.value("frozenSnapshots").toObject().value("calendar").toBool(), qPrintable(dump(opening)));
        QCOMPARE(opening.value("expandedContent").toString(), QStringLiteral("calendar"));
        advanceDrawing(app, 1.5);
        QVERIFY2(waitFor(app, [](const QJsonObject& n) {
                     return n.value("expandedContent").toString() == "calendar"
                         && !n.value("frozenSnapshots").toObject().value("calendar").toBool();
                 }),
                 qPrintable(dump(notch(app))));
        QThread::msleep(300);
        QVERIFY(!app.screenshot(QStringLiteral("expanded-calendar.png")).isNull());

        // Now playing alone: the calendar turned off.
        app.call("WriteSetting", {"enableCalendar", "false"});
        app.call("WriteSetting", {"idleActivity", "\"nowPlaying\""});
        QVERIFY(withNowPlaying(app));
        advanceDrawing(app, 3.0);   // the player's rate arrives
        app.call("MovePointer", {756.0, 500.0});
        advanceDrawing(app, 2.0);
        QVERIFY2(waitFor(app, [](const QJsonObject& n) { return !n.value("isExpanded").toBool(); }),
                 qPrintable(dump(notch(app))));
        settlePictures(app);
        click(app);
        app.advance(0.1);
        opening = notch(app);
        QCOMPARE(opening.value("expandedActivity").toString(), QStringLiteral("nowPlaying"));
        QCOMPARE(opening.value("expandedContent").toString(), QStringLiteral("nowPlaying"));
        QVERIFY2(opening.value("frozenSnapshots").toObject().value("controlStrip").toBool(), qPrintable(dump(opening)));
        advanceDrawing(app, 1.5);
        QThread::msleep(300);
        QVERIFY(!app.screenshot(QStringLiteral("expanded-now-playing.png")).isNull());
        QCOMPARE(app.state().value("mediaPlayers").toArray().first().toObject().value("form").toString(),
                 QStringLiteral("full"));
    }
};
}
using ExpandedViewScene::ExpandedViewE2ETest;

QTEST_GUILESS_MAIN(ExpandedViewE2ETest)
#include "ExpandedViewE2ETest.moc"
