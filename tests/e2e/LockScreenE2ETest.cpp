// The lock road on the running application: the session locks, the widget layer's
// panel covers the main screen and the notch hands over to the lock activity; the
// unlock plays its sound, fades the layer and takes the panel and activity away.
#include "e2e/AppProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}},)"
    R"({"uuid":"5E8F1A20-4B3C-4D2E-9F10-AA11BB22CC33","name":"Side","frame":[1512,0,1920,1080],"main":false}])");

const QString kAirPods = QStringLiteral(
    R"({"uid":"aa-bb-cc-dd-ee-ff:output","name":"AirPods Pro","transport":"bluetooth","modelUID":"2014 004c",)"
    R"("batteryLevels":{"left":80,"right":60}})");
const QString kStore = QStringLiteral(
    R"({"status":"notDetermined","grantOnRequest":true,"calendars":[{"id":"work","title":"Work","color":"#ff383c",)"
    R"("type":"calDAV","account":"me@example.com"}]})");
const QString kReview = QStringLiteral(
    R"([{"id":"review","calendar":"work","title":"Design review","start":"2026-01-05T15:00:00+00:00",)"
    R"("end":"2026-01-05T16:00:00+00:00"}])");

QJsonObject lockState(AppProcess& app) { return app.state().value("lock").toObject(); }
QString liveActivity(AppProcess& app)
{
    return app.state().value("notches").toArray().first().toObject().value("liveActivity").toString();
}
QJsonArray lockWindows(AppProcess& app)
{
    QJsonArray list;
    for (const auto& w : app.state().value("windows").toArray())
        if (w.toObject().value("kind").toString() == "lockScreen" && w.toObject().value("visible").toBool()) list.append(w);
    return list;
}
int unlockSounds(AppProcess& app)
{
    int n = 0;
    for (const auto& s : app.state().value("sounds").toArray()) n += s.toObject().value("name").toString() == "unlock";
    return n;
}
}

class LockScreenE2ETest : public QObject {
    Q_OBJECT
private slots:
    void lockAndUnlock()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("WriteSetting", {"allowCalendarWidgetWhenLocked", "true"});
        // What the widgets show: a Focus, AirPods as the output and an event later today.
        app.call("SetFocus", {R"({"identifier":"com.apple.focus.work","symbol":"briefcase.fill","tint":"systemPurpleColor","name":"Office"})"});
        app.call("SetBluetoothAuthorization", {"allowedAlways"});
        app.call("SetOutputDevice", {kAirPods});
        app.call("SetCalendarStore", {kStore});
        QCOMPARE(app.call("RequestCalendarAccess").toBool(), true);
        app.call("SetCalendarEvents", {kReview});
        // The Focus and connection notifications run their course first.
        app.advance(10);
        const QJsonObject loginWindow{
            {"preferences", "<plist version=\"1.0\"><dict><key>showsClock</key><false/></dict></plist>"},
            {"touchID", true}};
        app.call("SetLoginWindow", {QString::fromUtf8(QJsonDocument(loginWindow).toJson(QJsonDocument::Compact))});
        app.call("SetUserAccounts", {R"([{"uid":"501","name":"a","shell":"/bin/zsh"},{"uid":"502","name":"b","shell":"/bin/zsh"},{"uid":"503","name":"c","shell":"/bin/zsh"}])"});
        QCOMPARE(lockState(app).value("isLocked").toBool(), false);
        QVERIFY(lockWindows(app).isEmpty());

        app.call("SetSessionLocked", {true});
        app.call("PostDistributedNotification", {"com.apple.screenIsLocked", ""});
        app.call("PostDistributedNotification", {"com.apple.screenLockUIIsShown", ""});
        app.advance(0.1);
        QJsonObject lock = lockState(app);
        QCOMPARE(lock.value("isLocked").toBool(), true);
        QCOMPARE(lock.value("isVisible").toBool(), true);
        QCOMPARE(lock.value("hasClock").toBool(), false);
        QCOMPARE(lock.value("userAccountCount").toInt(), 3);
        const QJsonArray windows = lockWindows(app);
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first().toObject().value("frame").toArray(), QJsonArray({0, 0, 1512, 982}));
        QVERIFY(liveActivity(app) != "isLocked");
        app.advance(0.11);
        QCOMPARE(liveActivity(app), "isLocked");
        app.advance(0.5);
        QVERIFY(!app.screenshot(QStringLiteral("lock-screen-locked.png")).isNull());

        app.call("SetSessionLocked", {false});
        app.call("PostDistributedNotification", {"com.apple.screenIsUnlocked", ""});
        app.advance(0.01);
        QCOMPARE(unlockSounds(app), 1);
        lock = lockState(app);
        QCOMPARE(lock.value("isLocked").toBool(), false);
        QCOMPARE(lock.value("isVisible").toBool(), false);
        QCOMPARE(lock.value("widgetNotificationVisible").toBool(), false);
        QCOMPARE(lockWindows(app).size(), 1);   // fading
        app.advance(0.16);
        QVERIFY(lockWindows(app).isEmpty());
        QCOMPARE(liveActivity(app), "isLocked");
        app.advance(0.32);   // 0.475 s after the unlock, nothing to restore
        QCOMPARE(liveActivity(app), "none");
        QVERIFY(!app.screenshot(QStringLiteral("lock-screen-unlocked.png")).isNull());
    }

    void badArgumentsAreRefused()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.start(), qPrintable(app.output()));
        QVERIFY(app.callError("SetLoginWindow", {R"({"hangs":1})"}).contains("hangs"));
        QVERIFY(app.callError("SetUserAccounts", {R"([{"uid":501}])"}).contains("[0].uid"));
        QVERIFY(app.callError("SetUserAccounts", {"[]"}).isEmpty());
        QVERIFY(lockState(app).contains("widgetNotificationVisible"));
    }
};

QTEST_MAIN(LockScreenE2ETest)
#include "LockScreenE2ETest.moc"
