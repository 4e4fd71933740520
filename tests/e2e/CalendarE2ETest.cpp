// The calendar model on the running application: the next event on the notch
// with its sound, countdown and start peek, the store's change and access
// request through the simulator, and the hourly chime.
#include "e2e/AppProcess.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryFile>
#include <QTimeZone>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace CalendarScene {
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");
const QString kStore = QStringLiteral(
    R"({"status":"notDetermined","grantOnRequest":true,"calendars":[{"id":"work","title":"Work","color":"#ff383c","type":"calDAV","account":"me@example.com"}]})");

const QString kStandup = QString::fromUtf8(
    R"([{"id":"standup","calendar":"work","title":"Standup","start":"2026-01-05T09:10:00+00:00","end":"2026-01-05T09:40:00+00:00","location":"https://us02web.zoom.us/j/123456"}])");

QJsonObject notch(AppProcess& app) { return app.state().value("notches").toArray().first().toObject(); }
QJsonObject calendar(AppProcess& app) { return app.state().value("calendar").toObject(); }

int timesPlayed(AppProcess& app, const QString& name)
{
    int n = 0;
    for (const QJsonValue& sound : app.state().value("sounds").toArray())
        if (sound.toObject().value("name").toString() == name) ++n;
    return n;
}

class CalendarE2ETest : public QObject {
    Q_OBJECT
private slots:
    void nextEventComesToTheNotch()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetCalendarStore", {kStore});
        QCOMPARE(app.call("RequestCalendarAccess").toBool(), true);
        app.advance(0.1);
        QCOMPARE(calendar(app).value("authorizationStatus").toString(), "fullAccess");
        QCOMPARE(app.call("ReadSetting", {"enableCalendar"}).toString(), "true");

        // A bad event names its index and field, and nothing is replaced.
        const QString bad = app.callError("SetCalendarEvents", {R"([{"id":"x","calendar":"work","start":"2026-01-05T09:10:00+00:00"}])"});
        QVERIFY2(bad.contains("[0].end"), qPrintable(bad));

        // The same events from a file (other scenes give them in the call): an unreadable one is named.
        const QString missing = app.callError("SetCalendarEventsFile", {"/nonexistent/events.json"});
        QVERIFY2(missing.contains("/nonexistent/events.json"), qPrintable(missing));
        QTemporaryFile events;
        QVERIFY(events.open() && events.write(kStandup.toUtf8()) > 0 && events.flush());
        app.call("SetCalendarEventsFile", {events.fileName()});
        app.advance(2.0);
        // The store is read on a worker thread; its answer lands on a later turn of the loop.
        QTRY_VERIFY((app.advance(0.05), calendar(app).value("nextEventActivity").isObject()
                                            && notch(app).value("liveActivity").toString() == "isCalendar"));
        const QJsonObject next = calendar(app).value("nextEventActivity").toObject();
        QCOMPARE(next.value("id").toString(), "standup");
        QCOMPARE(next.value("meeting").toString(), "zoom");
        QCOMPARE(notch(app).value("liveActivity").toString(), "isCalendar");
        QCOMPARE(timesPlayed(app, "event"), 1);
        const double untilStart = calendar(app).value("timeUntilStart").toDouble();
        QVERIFY2(untilStart > 500 && untilStart <= 600, qPrintable(QString::number(untilStart)));
        app.advance(0.6);
        QVERIFY(!app.screenshot(QStringLiteral("calendar-upcoming.png")).isNull());

        // At the start the running values appear with the calendar quick peek.
        const QDateTime now = QDateTime::fromString(app.call("Now").toString(), Qt::ISODateWithMs);
        app.advance(now.msecsTo(QDateTime(QDate(2026, 1, 5), QTime(9, 10, 1, 500), QTimeZone::utc())) / 1000.0);
        QVERIFY(calendar(app).value("timeUntilStart").isNull());
        QVERIFY(calendar(app).value("timeUntilEnd").toDouble() > 1700);
        QCOMPARE(notch(app).value("quickPeek").toString(), "isCalendar");
        QCOMPARE(notch(app).value("liveActivity").toString(), "isCalendar");
        QVERIFY(!app.screenshot(QStringLiteral("calendar-started.png")).isNull());

        // At its end the activity goes.
        app.advance(30 * 60 + 3);
        QVERIFY(calendar(app).value("nextEventActivity").isNull());
        QVERIFY(calendar(app).value("timeUntilEnd").isNull());
        QCOMPARE(notch(app).value("liveActivity").toString(), "none");
    }

    void agendaOfTheComingDays()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetCalendarStore", {kStore});
        QCOMPARE(app.call("RequestCalendarAccess").toBool(), true);
        app.call("SetCalendarEvents", {QString::fromUtf8(
            R"([{"id":"review","calendar":"work","title":"Review","start":"2026-01-06T10:00:00+00:00","end":"2026-01-06T11:00:00+00:00"},)"
            R"({"id":"a","calendar":"work","title":"A","start":"2026-01-07T09:00:00+00:00","end":"2026-01-07T09:30:00+00:00"},)"
            R"({"id":"b","calendar":"work","title":"B","start":"2026-01-07T10:00:00+00:00","end":"2026-01-07T10:30:00+00:00"}])")});
        // Tomorrow takes 2.5 of the 6.0; the day after gets 2.5 rows: one event and the summary of the other.
        QTRY_VERIFY((app.advance(0.5), calendar(app).value("upcomingSections").toArray().size() == 2));
        const QJsonArray sections = calendar(app).value("upcomingSections").toArray();
        QCOMPARE(sections[0].toObject().value("date").toString(), "2026-01-06");
        QCOMPARE(sections[0].toObject().value("title").toString(), "Tomorrow");
        QCOMPARE(sections[0].toObject().value("visible").toArray(), QJsonArray{"review"});
        QCOMPARE(sections[1].toObject().value("visible").toArray(), QJsonArray{"a"});
        QCOMPARE(sections[1].toObject().value("hidden").toInt(), 1);
    }

    void hourlyChimeAtTen()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("WriteSetting", {"enableCalendar", "true"});
        app.call("WriteSetting", {"playHourlyChime", "true"});
        app.advance(1);
        QCOMPARE(timesPlayed(app, "chime"), 0);
        app.advance(3600);
        QCOMPARE(timesPlayed(app, "chime"), 1);
    }
};
}
using CalendarScene::CalendarE2ETest;

QTEST_GUILESS_MAIN(CalendarE2ETest)
#include "CalendarE2ETest.moc"
