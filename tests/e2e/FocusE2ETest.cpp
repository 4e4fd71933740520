// The Focus mode on the running application: the simulated Focus daemon's line
// (SetFocus) turns into the model's state and the notch's Focus notification.
#include "e2e/AppProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace FocusScene {
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");

QString notification(AppProcess& app)
{
    return app.state().value("notches").toArray().first().toObject().value("notification").toString();
}

class FocusE2ETest : public QObject {
    Q_OBJECT
private slots:
    void setFocusShowsTheNotificationAndNullEndsIt()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QJsonObject focus = app.state().value("focus").toObject();
        QCOMPARE(focus.value("isFocus").toBool(), false);
        QVERIFY(focus.value("focusMode").isNull());

        app.call("SetFocus", {R"({"identifier":"com.apple.focus.work","symbol":"briefcase.fill","tint":"systemPurpleColor","name":"Office"})"});
        app.advance(0.1);
        QCOMPARE(notification(app), "isFocus");
        focus = app.state().value("focus").toObject();
        QCOMPARE(focus.value("isFocus").toBool(), true);
        QCOMPARE(focus.value("hasBeenFocused").toBool(), true);
        const QJsonObject mode = focus.value("focusMode").toObject();
        QCOMPARE(mode.value("identifier").toString(), "com.apple.focus.work");
        QCOMPARE(mode.value("symbol").toString(), "briefcase.fill");
        QCOMPARE(mode.value("tint").toString(), "OrvanePurpleColor");
        QCOMPARE(mode.value("rawName").toString(), "Office");
        QVERIFY(mode.value("nameKey").isNull());
        app.advance(0.6);
        QVERIFY(!app.screenshot(QStringLiteral("focus-on.png")).isNull());

        app.advance(6.0);
        QCOMPARE(notification(app), "none");
        app.call("SetFocus", {"null"});
        app.advance(0.1);
        QCOMPARE(notification(app), "isFocus");
        focus = app.state().value("focus").toObject();
        QCOMPARE(focus.value("isFocus").toBool(), false);
        // The mode stays, so the end can show what ended.
        QCOMPARE(focus.value("focusMode").toObject().value("identifier").toString(), "com.apple.focus.work");
        app.advance(0.6);
        QVERIFY(!app.screenshot(QStringLiteral("focus-off.png")).isNull());
    }

    void badArgumentsAreRefused()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.start(), qPrintable(app.output()));
        QVERIFY(app.callError("SetFocus", {R"({"symbol":"moon.fill"})"}).contains("identifier"));
        QVERIFY(app.callError("SetFocus", {"{"}).contains("JSON"));
        QVERIFY(app.callError("PostSystemEvent", {"clockDidExplode"}).contains("name"));
        QVERIFY(app.callError("PostSystemEvent", {"timeZoneDidChange"}).isEmpty());
        QVERIFY(app.callError("SetSessionLocked", {true}).isEmpty());
        QVERIFY(app.callError("SetDoNotDisturb", {true}).isEmpty());
        // The Focus daemon runs in the simulation, so the desktop's switch is not its Focus.
        app.advance(0.5);
        QCOMPARE(app.state().value("focus").toObject().value("isFocus").toBool(), false);
    }
};
}
using FocusScene::FocusE2ETest;

QTEST_MAIN(FocusE2ETest)
#include "FocusE2ETest.moc"
