// Headphones and speakers on the running application: AirPods connecting and
// running low, HomePods behind AirPlay, driven through the simulated output,
// Bluetooth stack and routing log.
#include "e2e/AppProcess.h"

#include <QImage>
#include <QJsonArray>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace ConnectivityScene {
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");
const QString kAirPods = QStringLiteral(
    R"({"uid":"aa-bb-cc-dd-ee-ff:output","name":"AirPods Pro","transport":"bluetooth","modelUID":"2014 004c",)"
    R"("batteryLevels":{"left":80,"right":60}})");

QJsonObject connectivity(AppProcess& app) { return app.state().value("connectivity").toObject(); }
QString notification(AppProcess& app)
{
    return app.state().value("notches").toArray().first().toObject().value("notification").toString();
}
int timesPlayed(AppProcess& app, const QString& name)
{
    int n = 0;
    for (const QJsonValue& sound : app.state().value("sounds").toArray())
        if (sound.toObject().value("name").toString() == name) ++n;
    return n;
}
QString route(const QString& uid, const QString& model)
{
    return QStringLiteral("OutputContext observed added OutputDevice type: AirPlay; subtype: HomePod; model: %1; "
                          "primaryUID: %2; uniqueIdentifier: %2-0; name: Living Room; group: G1; airPlayGroup: G1")
        .arg(model, uid);
}

class ConnectivityE2ETest : public QObject {
    Q_OBJECT
private slots:
    void airPodsConnectAndRunLow()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QCOMPARE(connectivity(app).value("virtualDevice").toObject().value("case").toString(), "macBook");
        QCOMPARE(connectivity(app).value("symbolName").toString(), "macbook");   // the screen has a housing

        // The first grant switches the headphone warning and its sound on.
        app.call("SetBluetoothAuthorization", {"allowedAlways"});
        QCOMPARE(connectivity(app).value("authorizationStatus").toString(), "allowedAlways");
        QCOMPARE(app.call("ReadSetting", {"warnOnLowConnectBattery"}).toString(), "true");
        QCOMPARE(app.call("ReadSetting", {"playSoundOnLowConnectBattery"}).toString(), "true");

        app.call("SetOutputDevice", {kAirPods});
        app.advance(0.1);
        QJsonObject c = connectivity(app);
        const QJsonObject device = c.value("virtualDevice").toObject();
        QCOMPARE(device.value("case").toString(), "airPodsPro2");
        QCOMPARE(device.value("state").toString(), "both");
        QCOMPARE(c.value("batteryLevel").toDouble(), 0.6);
        QCOMPARE(c.value("imageName").toString(), "airpods-pro-2");
        QVERIFY(c.value("hasRecentlyChangedOutputDevice").toBool());
        QVERIFY(c.value("batteryPolling").toBool());
        QCOMPARE(notification(app), "didConnectAirPods");
        app.advance(0.3);
        QVERIFY(!app.screenshot("connectivity-airpods-connected").isNull());
        app.advance(0.11);
        QVERIFY(!connectivity(app).value("hasRecentlyChangedOutputDevice").toBool());

        // The notice goes; a poll sees the level above the threshold, then the fall.
        app.advance(6);
        QVERIFY(!connectivity(app).value("hasPassedThreshold").toBool());
        QCOMPARE(timesPlayed(app, "low-battery"), 0);
        app.call("SetBluetoothDevices", {R"([{"address":"aa-bb-cc-dd-ee-ff","connected":true,"left":15,"right":15}])"});
        app.advance(2.1);
        QCOMPARE(notification(app), "isLowAirPodsBattery");
        QCOMPARE(connectivity(app).value("batteryLevel").toDouble(), 0.15);
        QCOMPARE(timesPlayed(app, "low-battery"), 1);
        QVERIFY(!app.screenshot("connectivity-airpods-low").isNull());
        app.advance(10);
        QCOMPARE(timesPlayed(app, "low-battery"), 1);   // once per low spell

        // Malformed devices change nothing.
        QVERIFY(app.callError("SetBluetoothDevices", {R"([{"address":"aa-bb-cc-dd-ee-ff","left":150}])"}).contains("devices[0].left"));
        QVERIFY(!app.callError("SetBluetoothAuthorization", {"sometimes"}).isEmpty());
        QCOMPARE(connectivity(app).value("batteryLevel").toDouble(), 0.15);
    }

    void homePodsBehindAirPlay()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("AppendLog", {"audiomxd", route("A1", "AudioAccessory6,1")});
        app.call("AppendLog", {"audiomxd", route("B2", "AudioAccessory1,3")});
        app.advance(0.1);
        QCOMPARE(connectivity(app).value("routeGroups").toObject().value("G1").toArray().size(), 2);
        app.call("SetOutputDevice", {R"({"uid":"airplay-1","name":"AirPlay","transport":"airPlay"})"});
        app.advance(0.1);
        const QJsonObject c = connectivity(app);
        QCOMPARE(c.value("virtualDevice").toObject().value("case").toString(), "homePod2Pair");
        QCOMPARE(c.value("symbolName").toString(), "homepod.2.fill");
        QVERIFY(c.value("hasRecentlyChangedOutputDevice").toBool());
        QCOMPARE(notification(app), "none");   // only AirPods are announced
    }
};
}
using ConnectivityScene::ConnectivityE2ETest;

QTEST_GUILESS_MAIN(ConnectivityE2ETest)
#include "ConnectivityE2ETest.moc"
