// Battery notifications and the display utility on the running application,
// driven through the simulated power sources and workspace.
#include "e2e/AppProcess.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace BatteryScene {
const QString kBuiltIn = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");

QString power(const QString& level, bool pluggedIn)
{
    return QStringLiteral(R"({"internal":true,"level":%1,"charging":%2,"pluggedIn":%2,"lowPowerMode":false})")
        .arg(level, pluggedIn ? "true" : "false");
}

QString notification(AppProcess& app)
{
    return app.state().value("notches").toArray().first().toObject().value("notification").toString();
}

// How often the sound player played a sound of that name.
int timesPlayed(AppProcess& app, const QString& name)
{
    int n = 0;
    for (const QJsonValue& sound : app.state().value("sounds").toArray())
        if (sound.toObject().value("name").toString() == name) ++n;
    return n;
}

QJsonObject lastRequestParameters(AppProcess& app)
{
    const QJsonArray requests = app.state().value("displayUtility").toObject().value("requests").toArray();
    return requests.isEmpty() ? QJsonObject{} : requests.last().toObject().value("parameters").toObject();
}

class BatteryE2ETest : public QObject {
    Q_OBJECT
private slots:
    void pluggingInShowsChargingOnTheNotch()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens, "ORVANE_SIM_POWER=" + power("50", false)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        const QJsonObject battery = app.state().value("battery").toObject();
        QCOMPARE(battery.value("present").toBool(), true);
        QCOMPARE(battery.value("level").toDouble(), 0.5);
        QCOMPARE(battery.value("onBattery").toBool(), true);
        QCOMPARE(notification(app), "none");

        app.call("SetPowerSource", {power("50", true)});
        app.advance(0.15);
        QCOMPARE(notification(app), "none");
        app.advance(0.1);
        QCOMPARE(notification(app), "isCharging");
        QCOMPARE(app.state().value("battery").toObject().value("onBattery").toBool(), false);
        app.advance(0.6);
        QVERIFY(!app.screenshot(QStringLiteral("battery-charging.png")).isNull());
        app.advance(6.0);
        QCOMPARE(notification(app), "none");
    }

    void dischargingPastTheThresholdWarnsOnce()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens, "ORVANE_SIM_POWER=" + power("11", false)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QCOMPARE(timesPlayed(app, "low-power"), 0);
        app.call("SetPowerSource", {power("10", false)});
        app.advance(0.1);
        QCOMPARE(notification(app), "isLowBattery");
        QCOMPARE(timesPlayed(app, "low-power"), 1);
        QCOMPARE(app.state().value("battery").toObject().value("hasPassedThreshold").toBool(), true);
        app.advance(0.6);
        QVERIFY(!app.screenshot(QStringLiteral("battery-low.png")).isNull());
        app.advance(6.0);
        QCOMPARE(notification(app), "none");
        app.call("SetPowerSource", {power("9", false)});
        app.advance(1.0);
        QCOMPARE(notification(app), "none");
        QCOMPARE(timesPlayed(app, "low-power"), 1);

        // Bad input changes nothing.
        QDBusInterface control("com.pruvelkaston.Orvane.Simulator", "/Simulator", "com.pruvelkaston.Orvane.Simulator");
        const QDBusMessage refused = control.call("SetPowerSource", R"({"internal":true,"level":140})");
        QCOMPARE(refused.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(app.state().value("battery").toObject().value("level").toDouble(), 0.09);
    }

    void displayUtilityTakesOverAndItsReportShowsTheBrightnessHud()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("WriteSetting", {"enableBrightness", "true"});
        app.advance(0.1);
        QCOMPARE(app.state().value("displayUtility").toObject().value("running").toBool(), false);

        app.call("LaunchApplication", {R"({"bundleIdentifier":"pro.betterdisplay.BetterDisplay","pid":777,"name":"BetterDisplay"})"});
        app.advance(0.1);
        QJsonObject utility = app.state().value("displayUtility").toObject();
        QCOMPARE(utility.value("running").toBool(), true);
        QCOMPARE(utility.value("takenOver").toBool(), true);
        QCOMPARE(lastRequestParameters(app),
                 (QJsonObject{{"osdShowBasic", "off"}, {"osdShowCustom", "off"}, {"osdIntegrationNotification", "on"}}));

        app.call("PostDistributedNotification",
                 {"com.betterdisplay.BetterDisplay.osd",
                  QStringLiteral(R"({"systemIconID":1,"value":70,"maxValue":100,"targetUUID":"%1"})").arg(kBuiltIn)});
        app.advance(0.1);
        QCOMPARE(notification(app), "didChangeBrightness");
        app.advance(0.5);
        QVERIFY(!app.screenshot(QStringLiteral("display-utility-brightness.png")).isNull());

        // A mute report shows the volume HUD, muted, and leaves the device's level for unmuting.
        app.call("WriteSetting", {"enableVolume", "true"});
        app.advance(3.0);
        QCOMPARE(notification(app), "none");
        app.call("PostDistributedNotification", {"com.betterdisplay.BetterDisplay.osd", R"({"systemIconID":4})"});
        app.advance(0.1);
        QCOMPARE(notification(app), "didChangeVolume");
        QCOMPARE(app.state().value("volume").toObject().value("muted").toBool(), true);
        app.advance(0.5);
        QVERIFY(!app.screenshot(QStringLiteral("display-utility-muted.png")).isNull());

        app.call("TerminateApplication", {"pro.betterdisplay.BetterDisplay"});
        app.advance(0.1);
        utility = app.state().value("displayUtility").toObject();
        QCOMPARE(utility.value("running").toBool(), false);
        QCOMPARE(utility.value("takenOver").toBool(), false);
        QCOMPARE(lastRequestParameters(app),
                 (QJsonObject{{"osdShowBasic", "on"}, {"osdShowCustom", "on"}, {"osdIntegrationNotification", "off"}}));
    }
};
}
using BatteryScene::BatteryE2ETest;

QTEST_GUILESS_MAIN(BatteryE2ETest)
#include "BatteryE2ETest.moc"
