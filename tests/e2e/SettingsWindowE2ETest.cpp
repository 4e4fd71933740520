#include "e2e/AppProcess.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The settings window on a notched built-in screen and an external one: the
// General pane's tuning card and display picker acting on the notches, rows
// clicked where State.settings says, every tab reached and pictured.
// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace SettingsWindowScene {
const QString builtIn = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
const QString external = QStringLiteral("5E8F1A20-4B3C-4D2E-9F10-AA11BB22CC33");
const QString screens = QStringLiteral(R"(ORVANE_SIM_SCREENS=[{"uuid":"%1","name":"Built-in Display","frame":[0,0,1512,982],
    "builtIn":true,"main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}},
    {"uuid":"%2","name":"Studio & Co\u202E","frame":[1512,0,1920,1080]}])").arg(builtIn, external);

QJsonObject settings(AppProcess& app) { return app.state().value("settings").toObject(); }

QJsonObject row(const QJsonObject& settings, const QString& key)
{
    for (const QJsonValue& r : settings.value("pane").toArray())
        if (r.toObject().value("key").toString() == key) return r.toObject();
    return {};
}

QStringList cards(const QJsonObject& settings)
{
    QStringList names;
    for (const QJsonValue& r : settings.value("pane").toArray())
        if (!names.contains(r.toObject().value("card").toString())) names.append(r.toObject().value("card").toString());
    return names;
}

QPointF centre(const QJsonObject& item)
{
    const QJsonArray f = item.value("frame").toArray();
    return {f.at(0).toDouble() + f.at(2).toDouble() / 2, f.at(1).toDouble() + f.at(3).toDouble() / 2};
}

QJsonObject window(AppProcess& app)
{
    for (const QJsonValue& w : app.state().value("windows").toArray())
        if (w.toObject().value("kind").toString() == "settings") return w.toObject();
    return {};
}

int timesPlayed(AppProcess& app, const QString& name)
{
    int n = 0;
    for (const QJsonValue& sound : app.state().value("sounds").toArray())
        if (sound.toObject().value("name").toString() == name) ++n;
    return n;
}

void click(AppProcess& app, const QPointF& at)
{
    app.call("Click", {at.x(), at.y(), 0});
    app.advance(0.3);
}

class SettingsWindowE2ETest : public QObject {
    Q_OBJECT
private slots:
    void generalPaneMovesTheNotch()
    {
        AppProcess app({screens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("OpenSettings", {QString()});
        app.advance(0.5);
        QJsonObject s = settings(app);
        QVERIFY2(s.value("open").toBool(), QJsonDocument(s).toJson().constData());
        QCOMPARE(s.value("effectiveTab").toString(), QStringLiteral("general"));
        QCOMPARE(window(app).value("title").toString(), QStringLiteral("General"));
        QVERIFY2(cards(s).contains("tuning"), qPrintable(cards(s).join(',')));
        QVERIFY(!app.screenshot("settings-general-notched.png").isNull());

        // Dragging the width adjuster: the notch shows its adjusting state and each step ticks.
        // The tuning card is the last: scroll the pane down to it first.
        const QJsonArray frame = window(app).value("frame").toArray();
        const QPointF paneCentre(frame.at(0).toDouble() + 225 + 395 / 2.0, frame.at(1).toDouble() + 250);
        app.call("MovePointer", {paneCentre.x(), paneCentre.y()});
        for (int i = 0; i < 20; ++i) app.call("Scroll", {0.0, -100.0, QStringLiteral("none"), true});
        app.advance(0.5);
        s = settings(app);
        const QJsonArray slider = row(s, "notchAdjustedWidth").value("frame").toArray();
        QCOMPARE(slider.size(), 4);
        QVERIFY2(slider.at(1).toDouble() > frame.at(1).toDouble(), "the tuning card is scrolled into the window");
        const double y = slider.at(1).toDouble() + slider.at(3).toDouble() / 2;
        const double x0 = slider.at(0).toDouble(), w = slider.at(2).toDouble();
        app.call("MovePointer", {x0 + w / 2, y});
        app.call("MouseButton", {0, true});
        app.advance(0.2);
        app.call("MovePointer", {x0 + w * 0.8, y});
        app.advance(0.2);
        QCOMPARE(app.call("ReadSetting", {QStringLiteral("notchAdjustedWidth")}).toString(), QStringLiteral("1"));
        const QJsonObject notch = app.state().value("notches").toArray().first().toObject();
        QVERIFY2(notch.value("liveActivity").toString() == "isAdjusting" || notch.value("quickPeek").toString() == "isAdjusting",
                 QJsonDocument(notch).toJson().constData());
        app.call("MovePointer", {x0 + w * 0.99, y});
        app.advance(0.2);
        app.call("MouseButton", {0, false});
        app.advance(0.5);
        QCOMPARE(app.call("ReadSetting", {QStringLiteral("notchAdjustedWidth")}).toString(), QStringLiteral("2"));
        QCOMPARE(timesPlayed(app, "haptic"), 2);

        // The display picker: choose the external screen; the notch moves there and the card goes.
        app.call("MovePointer", {paneCentre.x(), paneCentre.y()});
        for (int i = 0; i < 20; ++i) app.call("Scroll", {0.0, 100.0, QStringLiteral("none"), true});
        app.advance(0.5);
        // The external screen's name reads as itself: its "&" marks no shortcut, its override reorders nothing.
        click(app, centre(row(settings(app), "showOnDisplay")));
        app.call("ChooseMenuItem", {QStringLiteral(R"(["Studio & Co"])")});
        app.advance(1);
        QCOMPARE(app.call("ReadSetting", {QStringLiteral("showOnDisplay")}).toString(), QStringLiteral("\"specificDisplay\""));
        const QJsonArray notches = app.state().value("notches").toArray();
        QCOMPARE(notches.size(), 1);
        QCOMPARE(notches.first().toObject().value("displayUUID").toString(), external);
        s = settings(app);
        QVERIFY(!cards(s).contains("tuning"));
        QCOMPARE(row(s, "showOnDisplay").value("value").toString(), QStringLiteral("Studio & Co"));
        QVERIFY(!app.screenshot("settings-show-on-outside-name.png").isNull());

        // A switch clicked where the state puts it; a setting written elsewhere shows at once.
        click(app, centre(row(s, "hideWhileGaming")));
        QCOMPARE(app.call("ReadSetting", {QStringLiteral("hideWhileGaming")}).toString(), QStringLiteral("true"));
        QCOMPARE(row(settings(app), "hideWhileGaming").value("value").toBool(), true);
        app.call("WriteSetting", {QStringLiteral("swipeToSkip"), QStringLiteral("false")});
        app.advance(0.1);
        QCOMPARE(row(settings(app), "swipeToSkip").value("value").toBool(), false);
        // Not honoured here: disabled, with its reason, the stored value kept.
        const QJsonObject capture = row(settings(app), "hideFromScreenCapture");
        QCOMPARE(capture.value("enabled").toBool(), false);
        QVERIFY(!capture.value("unavailableReason").toString().isEmpty());
    }

    void everyTab()
    {
        AppProcess app({screens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetPowerSource", {QStringLiteral(R"({"internal":true,"level":80,"charging":false,"pluggedIn":false,"lowPowerMode":false})")});
        app.call("WriteSetting", {QStringLiteral("enableVolume"), QStringLiteral("true")});
        app.call("WriteSetting", {QStringLiteral("enableBrightness"), QStringLiteral("true")});
        app.call("SetBluetoothAuthorization", {QStringLiteral("allowedAlways")});
        app.call("OpenSettings", {QStringLiteral("sound")});
        app.advance(0.5);
        QCOMPARE(settings(app).value("effectiveTab").toString(), QStringLiteral("sound"));
        QVERIFY(!app.screenshot("settings-sound.png").isNull());

        const QList<std::pair<QString, QString>> tabs{
            {"battery", "Battery"}, {"connectivity", "Connectivity"}, {"focus", "Focus"}, {"display", "Display"},
            {"nowPlaying", "Now Playing"}, {"calendar", "Calendar"}, {"lockScreen", "Lock Screen"}, {"about", "About"},
            {"general", "General"}};
        for (const auto& [tab, title] : tabs) {
            app.call("SelectSettingsTab", {tab});
            app.advance(0.3);
            const QJsonObject s = settings(app);
            QCOMPARE(s.value("effectiveTab").toString(), tab);
            QVERIFY(s.value("pendingTab").isNull());
            QCOMPARE(window(app).value("title").toString(), title);
            QVERIFY(!app.screenshot(QStringLiteral("settings-%1.png").arg(tab)).isNull());
        }
        // The file tray row takes no press.
        app.call("SelectSettingsTab", {QStringLiteral("fileTray")});
        app.advance(0.3);
        QCOMPARE(settings(app).value("effectiveTab").toString(), QStringLiteral("general"));
        QVERIFY(!app.callError("SelectSettingsTab", {QStringLiteral("nowhere")}).isEmpty());

        // Connectivity without Bluetooth access: the warning row is gated and its card opens.
        app.call("WriteSetting", {QStringLiteral("warnOnLowConnectBattery"), QStringLiteral("true")});
        app.call("SetBluetoothAuthorization", {QStringLiteral("denied")});
        app.call("SelectSettingsTab", {QStringLiteral("connectivity")});
        app.advance(0.5);
        QJsonObject warn = row(settings(app), "warnOnLowConnectBattery");
        QCOMPARE(warn.value("enabled").toBool(), false);
        QCOMPARE(warn.value("accessory").toString(), QStringLiteral("permissionMissing"));
        click(app, centre(warn));
        QVERIFY(!settings(app).value("popover").isNull());
        QVERIFY(!app.screenshot("settings-connectivity-denied.png").isNull());
        app.call("SetBluetoothAuthorization", {QStringLiteral("allowedAlways")});
        app.advance(0.3);
        QCOMPARE(row(settings(app), "warnOnLowConnectBattery").value("value").toBool(), true);

        // Display without accessibility access: the card, then the settings page on the second press.
        app.call("SetAccessibilityTrust", {false});
        app.call("SelectSettingsTab", {QStringLiteral("display")});
        app.advance(0.5);
        const QJsonObject header = row(settings(app), "enableBrightness");
        QCOMPARE(header.value("enabled").toBool(), false);
        click(app, centre(header));
        const QJsonObject popover = settings(app).value("popover").toObject();
        QVERIFY2(!popover.isEmpty(), QJsonDocument(settings(app)).toJson().constData());
        QVERIFY(!app.screenshot("settings-display-untrusted.png").isNull());
        const QJsonObject button = popover.value("buttons").toArray().first().toObject();
        click(app, centre(button));
        QCOMPARE(app.call("ReadSetting", {QStringLiteral("hasPromptedAccessibilityPermission")}).toString(),
                 QStringLiteral("true"));
        click(app, centre(settings(app).value("popover").toObject().value("buttons").toArray().first().toObject()));
        QVERIFY(app.state().value("systemSettingsOpened").toArray().contains(QJsonValue("accessibility")));
    }
};
}
using SettingsWindowScene::SettingsWindowE2ETest;

QTEST_GUILESS_MAIN(SettingsWindowE2ETest)
#include "SettingsWindowE2ETest.moc"
