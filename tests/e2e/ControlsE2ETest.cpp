#include "e2e/AppProcess.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
const QString builtIn = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
const QString external = QStringLiteral("5E8F1A20-4B3C-4D2E-9F10-AA11BB22CC33");
const QString housingScreen = QStringLiteral(R"({"uuid":"%1","name":"Built-in Display","frame":[0,0,1512,982],
    "builtIn":true,"main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}})").arg(builtIn);
const QString externalScreen = QStringLiteral(R"({"uuid":"%1","name":"Studio","frame":[1512,0,1920,1080]})").arg(external);
}

class ControlsE2ETest : public QObject {
    Q_OBJECT
private slots:
    // The volume HUD draws its level with the progress bar.
    void volumeHudLevel()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=[%1]").arg(housingScreen)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("WriteSetting", {QStringLiteral("enableVolume"), QStringLiteral("true")});
        app.call("SetVolume", {0.5, false});
        app.advance(1);
        app.call("ShowNotification", {QStringLiteral("didChangeVolume"), QString(), 2.0});
        app.advance(0.6);
        const QJsonArray notches = app.state().value("notches").toArray();
        QVERIFY(!notches.isEmpty());
        QCOMPARE(notches.at(0).toObject().value("notification").toString(), QStringLiteral("didChangeVolume"));
        const QImage shot = app.screenshot(QStringLiteral("controls-volume-hud.png"));
        QVERIFY(!shot.isNull());
        // The bar right of the housing: its white fill reaches into its leading half only.
        const double scale = displayScale;
        const auto litIn = [&](double from, double to) {
            for (int x = int(from * scale); x < int(to * scale); ++x)
                for (int y = 0; y < int(32 * scale); ++y)
                    if (qGray(shot.pixel(x, y)) > 200) return true;
            return false;
        };
        QVERIFY(litIn(756 + 108, 756 + 130));
        QVERIFY(!litIn(756 + 150, 756 + 170));
    }

    // Choosing the status menu's display entry writes the setting, and the notches follow it.
    void statusMenuChoice()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=[%1,%2]").arg(housingScreen, externalScreen)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QCOMPARE(app.state().value("notches").toArray().size(), 1);
        QVERIFY(app.state().value("openMenu").isNull());

        app.call("ChooseMenuItem", {QStringLiteral(R"(["Display","All Displays"])")});
        app.advance(1);
        QCOMPARE(app.call("ReadSetting", {QStringLiteral("showOnDisplay")}).toString(), QStringLiteral("\"allDisplays\""));
        const QJsonObject state = app.state();
        QVERIFY2(state.value("notches").toArray().size() == 2, QJsonDocument(state).toJson().constData());

        // Unknown entries, a submenu as the last title and malformed paths fail; [] is fine.
        QVERIFY(app.callError("ChooseMenuItem", {QStringLiteral(R"(["Display","Nowhere"])")}).contains("Nowhere"));
        QVERIFY(!app.callError("ChooseMenuItem", {QStringLiteral(R"(["Display"])")}).isEmpty());
        QVERIFY(app.callError("ChooseMenuItem", {QStringLiteral(R"(["Display",3])")}).contains("titles[1]"));
        QVERIFY(!app.callError("ChooseMenuItem", {QStringLiteral("{")}).isEmpty());
        app.call("ChooseMenuItem", {QStringLiteral("[]")});
    }

    void inputArgumentsAreChecked()
    {
        AppProcess app;
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QVERIFY(!app.callError("MouseButton", {2, true}).isEmpty());
        QVERIFY(app.callError("SendKey", {QStringLiteral("NoSuchKey"), QString()}).contains("key"));
        QVERIFY(app.callError("SendKey", {QStringLiteral("Up"), QStringLiteral("hyper")}).contains("modifiers"));
        QVERIFY(!app.callError("TypeText", {QString(10001, QLatin1Char('a'))}).isEmpty());
        // A press, drag and release at the pointer over nothing of ours changes nothing a
        // user would see: no window, menu or settings pane opens, the notch stays as it
        // was, nothing sounds, taps or is opened.
        const auto seen = [&] {
            const QJsonObject state = app.state();
            QJsonObject kept;
            for (const char* key : {"windows", "notches", "openMenu", "settings", "sounds", "haptics", "openedUrls",
                                    "launchedApplications", "systemSettingsOpened"})
                kept.insert(QLatin1String(key), state.value(QLatin1String(key)));
            return kept;
        };
        const QJsonObject before = seen();
        // No window of ours is shown where the pointer goes.
        for (const QJsonValue& window : before.value("windows").toArray()) {
            const QJsonArray f = window.toObject().value("frame").toArray();
            const bool covers = f.size() == 4 && f[0].toDouble() <= 30 && f[0].toDouble() + f[2].toDouble() >= 10
                && f[1].toDouble() <= 10 && f[1].toDouble() + f[3].toDouble() >= 10;
            QVERIFY2(!window.toObject().value("visible").toBool() || !covers,
                     qPrintable(QJsonDocument(window.toObject()).toJson()));
        }
        app.call("MovePointer", {10.0, 10.0});
        app.call("MouseButton", {0, true});
        app.call("MovePointer", {30.0, 10.0});
        app.call("MouseButton", {0, false});
        app.advance(1);
        const QJsonObject after = seen();
        QVERIFY2(after == before, qPrintable(QJsonDocument(after).toJson()));
    }
};

QTEST_MAIN(ControlsE2ETest)
#include "ControlsE2ETest.moc"
