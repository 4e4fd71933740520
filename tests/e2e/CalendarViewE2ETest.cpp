// The calendar widget in the running application: a click opens the notch on
// the calendar, and its header launches the desktop's calendar application.
#include "e2e/AppProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

namespace {
// A 1512 x 982 screen with a camera housing 188 points wide: the open notch is 348 x 180 at the top centre.
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");
const QString kStore = QStringLiteral(
    R"({"status":"fullAccess","calendars":[{"id":"work","title":"Work","color":"#ff383c","type":"calDAV","account":"me@example.com"}]})");
const QString kEvents = QString::fromUtf8(
    R"([{"id":"review","calendar":"work","title":"Review","start":"2026-01-05T14:00:00+00:00","end":"2026-01-05T15:00:00+00:00","url":"https://meet.google.com/abc-defg-hij"},)"
    R"({"id":"lunch","calendar":"work","title":"Lunch","start":"2026-01-06T12:00:00+00:00","end":"2026-01-06T13:00:00+00:00"}])");

QJsonObject notch(AppProcess& app) { return app.state().value("notches").toArray().first().toObject(); }
// Moves time on in frames, so the panel draws the motion as it goes.
void advanceDrawing(AppProcess& app, double seconds)
{
    for (double t = 0; t < seconds; t += 0.05) {
        app.advance(0.05);
        QThread::msleep(15);
    }
}

QStringList launched(AppProcess& app)
{
    QStringList ids;
    for (const QJsonValue& id : app.state().value("launchedApplications").toArray()) ids << id.toString();
    return ids;
}
}   // namespace

class CalendarViewE2ETest : public QObject {
    Q_OBJECT
private slots:
    void clickOpensTheCalendarAndItsHeaderLaunchesTheCalendarApp()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetCalendarStore", {kStore});
        QCOMPARE(app.call("RequestCalendarAccess").toBool(), true);
        app.call("WriteSetting", {"enableCalendar", "true"});
        app.call("SetCalendarEvents", {kEvents});
        app.call("WriteSetting", {"idleActivity", "\"calendar\""});
        app.advance(2.0);

        app.call("MovePointer", {756.0, 972.0});
        app.advance(1.0);
        app.call("Click", {756.0, 972.0, 0});
        advanceDrawing(app, 1.5);
        const QJsonObject open = notch(app);
        QVERIFY2(open.value("isExpanded").toBool(), QJsonDocument(open).toJson().constData());
        QCOMPARE(open.value("expandedActivity").toString(), "calendar");
        QVERIFY(!app.screenshot(QStringLiteral("calendar-widget.png")).isNull());

        // The header sits at the housing's insets (18, 18) from the open notch's top-left corner.
        app.call("SetDefaultHandler", {"webcal", "org.gnome.Calendar"});
        app.call("Click", {582.0 + 30.0, 982.0 - 18.0 - 25.0, 0});
        app.advance(0.5);
        QVERIFY(notch(app).value("isExpanded").toBool());
        QCOMPARE(launched(app), QStringList{"org.gnome.Calendar"});

        QVERIFY(!app.callError("SetKeyboardModifiers", {"hyper"}).isEmpty());
        QVERIFY(!app.callError("SetDefaultHandler", {"web cal", "x"}).isEmpty());
        QVERIFY(app.callError("SetKeyboardModifiers", {"option"}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(CalendarViewE2ETest)
#include "CalendarViewE2ETest.moc"
