// The notifications' contents and the calendar activity on the running
// application: the battery glyph and its texts, the Focus and connected-device
// notifications, the time to leave, and the next event beside and under the
// notch with its countdown, ring, meeting camera, join click and peek.
#include "e2e/AppProcess.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace NotificationContentsScene {
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");
constexpr double kTop = 982;
const QString kStore = QStringLiteral(
    R"({"status":"notDetermined","grantOnRequest":true,"calendars":[{"id":"work","title":"Work","color":"#ff383c","type":"calDAV","account":"me@example.com"}]})");

QString power(int level, bool pluggedIn, bool lowPower = false)
{
    return QStringLiteral(R"({"internal":true,"level":%1,"charging":%2,"pluggedIn":%2,"lowPowerMode":%3})")
        .arg(level)
        .arg(pluggedIn ? "true" : "false", lowPower ? "true" : "false");
}

QJsonObject notch(AppProcess& app) { return app.state().value("notches").toArray().first().toObject(); }
QJsonObject calendar(AppProcess& app) { return app.state().value("calendar").toObject(); }

// Kept out of the test class: its link would read as a comment to the meta-object compiler.
const QString kReview = QString::fromUtf8(
    R"([{"id":"review","calendar":"work","title":"Design review","start":"2026-01-05T09:10:00+00:00",)"
    R"("end":"2026-01-05T09:40:00+00:00","url":"https://meet.google.com/abc-defg-hij","geo":[51.5,-0.12],"location":"Office"}])");
const QString kMeetingLink = QStringLiteral("https://meet.google.com/abc-defg-hij");

QPointF column(const QJsonObject& notch, bool leading)
{
    const QJsonArray frame = notch.value("drawnFrame").toArray();
    const double x = frame[0].toDouble();
    const double width = frame[2].toDouble();
    return {leading ? x + 17.5 : x + width - 17.5, kTop - 19};
}

// The share of a region's pixels that are mostly green (the charge of a healthy battery).
double greenShare(const QImage& image, const QRect& region)
{
    int green = 0, all = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ++all;
            if (c.green() > 120 && c.green() > c.red() + 40 && c.green() > c.blue() + 40) ++green;
        }
    return all ? double(green) / all : 0;
}

void waitForTheEvent(AppProcess& app)
{
    QTRY_VERIFY((app.advance(0.05), calendar(app).value("nextEventActivity").isObject()
                                        && notch(app).value("liveActivity").toString() == "isCalendar"));
}

class NotificationContentsE2ETest : public QObject {
    Q_OBJECT
private slots:
    void batteryFocusAndHeadphones()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens, "ORVANE_SIM_POWER=" + power(29, false)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));

        // Charging at 29 %: "29%" in the green glyph.
        app.call("SetPowerSource", {power(29, true)});
        app.advance(0.3);
        QCOMPARE(notch(app).value("notification").toString(), "isCharging");
        app.advance(0.6);
        QImage shot = app.screenshot(QStringLiteral("contents-charging.png"));
        QVERIFY(!shot.isNull());
        // The glyph sits in the trailing column, right of the housing.
        const QJsonArray frame = notch(app).value("drawnFrame").toArray();
        const double right = frame[0].toDouble() + frame[2].toDouble();
        const qreal scale = displayScale;
        const QRect glyph(int((right - 45) * scale), int(8 * scale), int(40 * scale), int(24 * scale));
        QVERIFY2(greenShare(shot, glyph) > 0.02, qPrintable(QString::number(greenShare(shot, glyph))));
        app.advance(6);

        // Unplugged at 9 %: the low-battery notification in rose.
        app.call("SetPowerSource", {power(9, false)});
        app.advance(0.8);
        QCOMPARE(notch(app).value("notification").toString(), "isLowBattery");
        QVERIFY(!app.screenshot(QStringLiteral("contents-low-battery.png")).isNull());
        app.advance(6);

        // Low Power Mode: amber.
        app.call("SetPowerSource", {power(40, false, true)});
        app.advance(0.8);
        QCOMPARE(notch(app).value("notification").toString(), "isLowPowerMode");
        QVERIFY(!app.screenshot(QStringLiteral("contents-low-power.png")).isNull());
        app.advance(6);

        // A Focus mode on, then off.
        app.call("SetFocus", {R"({"identifier":"com.apple.donotdisturb.mode.default","symbol":"moon.fill","tint":"systemIndigoColor","name":"Do Not Disturb"})"});
        app.advance(0.8);
        QCOMPARE(notch(app).value("notification").toString(), "isFocus");
        QVERIFY(!app.screenshot(QStringLiteral("contents-focus-on.png")).isNull());
        app.advance(6);
        app.call("SetFocus", {"null"});
        app.advance(0.8);
        QCOMPARE(notch(app).value("notification").toString(), "isFocus");
        QVERIFY(!app.screenshot(QStringLiteral("contents-focus-off.png")).isNull());
        app.advance(6);

        // Paired AirPods Pro 2 with their batteries: the model video and the ring.
        app.call("SetBluetoothAuthorization", {"allowedAlways"});
        app.call("SetOutputDevice", {QStringLiteral(
            R"({"uid":"aa-bb-cc-dd-ee-ff:output","name":"AirPods Pro","transport":"bluetooth","modelUID":"2014 004c",)"
            R"("batteryLevels":{"left":80,"right":60}})")});
        app.advance(0.1);
        QCOMPARE(notch(app).value("notification").toString(), "didConnectAirPods");
        QCOMPARE(app.state().value("connectivity").toObject().value("virtualDevice").toObject().value("case").toString(),
                 "airPodsPro2");
        // The clip loads on a worker on the real clock: once it is ready to play, draw.
        const auto clips = [&] { return app.state().value("loopingVideos").toObject(); };
        QTRY_VERIFY2_WITH_TIMEOUT(clips().value("views").toInt() > 0
                                      && clips().value("ready").toInt() == clips().value("views").toInt(),
                                  QJsonDocument(clips()).toJson().constData(), 60000);
        app.advance(0.5);
        QVERIFY(!app.screenshot(QStringLiteral("contents-airpods.png")).isNull());
    }

    void timeToLeaveAndTheCalendarActivity()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetCalendarStore", {kStore});
        QCOMPARE(app.call("RequestCalendarAccess").toBool(), true);
        app.advance(0.1);
        app.call("SetCalendarEvents", {kReview});
        app.advance(2.0);
        waitForTheEvent(app);
        app.advance(0.6);
        QVERIFY(!app.screenshot(QStringLiteral("contents-countdown.png")).isNull());

        // The camera shows on the trailing column over a meeting.
        QJsonObject n = notch(app);
        const QPointF trailing = column(n, false);
        app.call("MovePointer", {trailing.x(), trailing.y()});
        app.advance(0.5);
        QVERIFY(notch(app).value("isMouseInsideRightContent").toBool());
        QVERIFY(!app.screenshot(QStringLiteral("contents-meeting-hover.png")).isNull());
        app.call("Click", {trailing.x(), trailing.y(), 0});
        app.advance(0.5);
        const QJsonArray opened = app.state().value("openedUrls").toArray();
        QVERIFY2(opened.contains(QJsonValue(kMeetingLink)),
                 QJsonDocument(opened).toJson().constData());
        QVERIFY(!notch(app).value("isExpanded").toBool());

        // A leading hover peeks the event under the notch.
        app.call("MovePointer", {756.0, 500.0});
        app.advance(1);
        const QPointF leading = column(notch(app), true);
        app.call("MovePointer", {leading.x(), leading.y()});
        app.advance(0.6);
        n = notch(app);
        QCOMPARE(n.value("quickPeek").toString(), "isCalendar");
        QVERIFY(n.value("isQuickPeeking").toBool());
        QVERIFY(!app.screenshot(QStringLiteral("contents-calendar-peek.png")).isNull());
        app.call("MovePointer", {756.0, 500.0});
        app.advance(1);

        // Running: the ring.
        const QDateTime now = QDateTime::fromString(app.call("Now").toString(), Qt::ISODateWithMs);
        app.advance(now.msecsTo(QDateTime(QDate(2026, 1, 5), QTime(9, 20), QTimeZone::utc())) / 1000.0);
        app.advance(0.6);
        QCOMPARE(notch(app).value("liveActivity").toString(), "isCalendar");
        QVERIFY(!app.screenshot(QStringLiteral("contents-running-ring.png")).isNull());
    }

    void timeToLeaveNotification()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetCalendarStore", {kStore});
        QCOMPARE(app.call("RequestCalendarAccess").toBool(), true);
        app.advance(0.1);
        app.call("WriteSetting", {"notifyWhenTimeToLeave", "true"});
        app.call("SetTravelTime", {R"({"seconds":1500})"});
        app.call("SetCalendarEvents", {QString::fromUtf8(
            R"([{"id":"lunch","calendar":"work","title":"Lunch","start":"2026-01-05T09:40:00+00:00",)"
            R"("end":"2026-01-05T10:40:00+00:00","geo":[51.5,-0.12],"location":"Cafe"}])")});
        app.advance(2.0);
        app.call("ShowNotification", {"timeToLeave", "", 5.0});
        app.advance(0.8);
        QCOMPARE(notch(app).value("notification").toString(), "timeToLeave");
        QVERIFY(!app.screenshot(QStringLiteral("contents-time-to-leave.png")).isNull());
    }
};
}
using NotificationContentsScene::NotificationContentsE2ETest;

QTEST_GUILESS_MAIN(NotificationContentsE2ETest)
#include "NotificationContentsE2ETest.moc"
