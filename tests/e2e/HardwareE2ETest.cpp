/*
 * Drives the running application with simulated volume and brightness keys and reads its JSON
 * state to see whether a key was taken, what level came out of it and which notification the notch
 * shows. The first test follows keys that the application takes, up to their HUD and its end. The
 * second goes through the cases in which a key does something else or is left to the desktop. Both
 * start a process of their own, so settings, devices and trust changed in one do not reach the
 * other. Time is virtual, so a result is read after `advance` has given the program time to act.
 */
#include "e2e/AppProcess.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace HardwareScene {
const QString kBuiltIn = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");

// Matches the display's identifier without regard to case. With no match the result is an empty
// object, whose `notification` reads as an empty string; that equals neither "none" nor a HUD's
// name, so a missing notch fails the comparisons.
QJsonObject notchOf(const QJsonObject& state, const QString& uuid)
{
    for (const auto& n : state.value("notches").toArray())
        if (n.toObject().value("displayUUID").toString().compare(uuid, Qt::CaseInsensitive) == 0) return n.toObject();
    return {};
}

class HardwareE2ETest : public QObject {
    Q_OBJECT
private slots:
    void volumeAndBrightnessKeysShowTheirHuds()
    {
        AppProcess app;
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("WriteSetting", {QStringLiteral("enableVolume"), QStringLiteral("true")});
        app.call("WriteSetting", {QStringLiteral("enableBrightness"), QStringLiteral("true")});
        app.advance(0.5);
        QJsonObject state = app.state();
        QVERIFY(state.value("mediaKeys").toObject().value("monitoring").toBool());
        QCOMPARE(state.value("volume").toObject().value("level").toDouble(), 0.5);
        QCOMPARE(state.value("volume").toObject().value("device").toObject().value("uid").toString(),
                 QStringLiteral("BuiltInSpeakerDevice"));

        app.call("PressKey", {QStringLiteral("volumeUp"), false, QString()});
        app.advance(0.4);
        state = app.state();
        // One press is a sixteenth of the range: 0.5 + 0.0625 = 0.5625.
        QCOMPARE(state.value("volume").toObject().value("level").toDouble(), 0.5625);
        QCOMPARE(notchOf(state, kBuiltIn).value("notification").toString(), QStringLiteral("didChangeVolume"));
        const QJsonArray events = state.value("mediaKeys").toObject().value("events").toArray();
        // One PressKey leaves two entries in the event list. The list is still free of earlier
        // keys here, which is why the exact size can be checked.
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).toObject().value("outcome").toString(), QStringLiteral("swallowed"));
        QVERIFY(!app.screenshot(QStringLiteral("hardware-volume-hud.png")).isNull());
        // Gone about 1.5 s later.
        app.advance(1.6);
        // This reading comes 0.4 + 1.6 = 2.0 s of virtual time after the press.
        QCOMPARE(notchOf(app.state(), kBuiltIn).value("notification").toString(), QStringLiteral("none"));

        app.call("PressKey", {QStringLiteral("brightnessUp"), false, QString()});
        app.advance(0.4);
        state = app.state();
        QCOMPARE(state.value("brightness").toObject().value("current").toDouble(), 0.5625);
        QCOMPARE(notchOf(state, kBuiltIn).value("notification").toString(), QStringLiteral("didChangeBrightness"));
        QVERIFY(!app.screenshot(QStringLiteral("hardware-brightness-hud.png")).isNull());
        // The brightness HUD needs time to go first. Otherwise the "none" expected below would
        // fail because of the old HUD, whatever the volume change did.
        app.advance(2);

        // Another program's change shows no HUD; the model follows it.
        app.call("SetVolume", {0.25, false});
        app.advance(0.4);
        state = app.state();
        QCOMPARE(state.value("volume").toObject().value("level").toDouble(), 0.25);
        QCOMPARE(notchOf(state, kBuiltIn).value("notification").toString(), QStringLiteral("none"));
    }

    void modifiersTrustFeedbackAndDevices()
    {
        AppProcess app;
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("WriteSetting", {QStringLiteral("enableVolume"), QStringLiteral("true")});
        app.advance(0.5);

        // Option opens the desktop's sound settings and makes no step.
        app.call("PressKey", {QStringLiteral("volumeUp"), false, QStringLiteral("option")});
        app.advance(0.1);
        QJsonObject state = app.state();
        QCOMPARE(state.value("systemSettingsOpened").toArray(), QJsonArray{"sound"});
        QCOMPARE(state.value("volume").toObject().value("level").toDouble(), 0.5);

        // The feedback preference: a tap plays the volume sound.
        app.call("WriteStoredValue", {QStringLiteral("com.apple.sound.beep.feedback"), QStringLiteral("1")});
        app.call("PressKey", {QStringLiteral("volumeDown"), false, QString()});
        app.advance(0.2);
        // `contains` compares whole objects, so the entry must have exactly this name and this
        // volume.
        QTRY_VERIFY(app.state().value("sounds").toArray().contains(QJsonObject{{"name", "volume"}, {"volume", 1}}));

        // Brightness keys pass while their setting is off; SendKeyEvent answers.
        const QVariant passed = app.call("SendKeyEvent", {QStringLiteral(R"({"key":"brightnessUp","phase":"down"})")});
        // The answer tells whether the application took the key: false here, because
        // enableBrightness is not written in this test, and true for mute below, because
        // enableVolume is on.
        QCOMPARE(passed.toBool(), false);
        QCOMPARE(app.call("SendKeyEvent", {QStringLiteral(R"({"key":"mute","phase":"down"})")}).toBool(), true);
        app.advance(0.1);
        QVERIFY(app.state().value("volume").toObject().value("muted").toBool());

        // An output device without a settable volume: the keys go to the desktop.
        app.call("SetOutputDevice",
                 {QStringLiteral(R"({"uid":"hdmi-1","name":"TV","transport":"hdmi","volumeSettable":false})")});
        app.advance(0.6);
        QVERIFY(!app.state().value("volume").toObject().value("canControlVolume").toBool());
        QCOMPARE(app.call("SendKeyEvent", {QStringLiteral(R"({"key":"volumeUp","phase":"down"})")}).toBool(), false);

        // Without trust every key passes and the interception stops.
        app.call("SetOutputDevice", {QStringLiteral(R"({"uid":"usb-1","name":"Headset","transport":"usb"})")});
        // The TV is replaced before trust is withdrawn, so that the passing key below is due to
        // the missing trust and not to an output device without a settable volume.
        app.call("SetAccessibilityTrust", {false});
        app.advance(0.5);
        QCOMPARE(app.call("SendKeyEvent", {QStringLiteral(R"({"key":"volumeUp","phase":"down"})")}).toBool(), false);
        app.advance(0.1);
        QVERIFY(!app.state().value("mediaKeys").toObject().value("monitoring").toBool());
    }
};
}
using HardwareScene::HardwareE2ETest;

// The windows belong to the application's own process; this one only sends calls and reads
// answers, so it needs no GUI application object.
QTEST_GUILESS_MAIN(HardwareE2ETest)
#include "HardwareE2ETest.moc"
