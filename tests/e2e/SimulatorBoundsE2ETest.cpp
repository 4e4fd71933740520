/*
 * Sends the running application calls it must refuse, a settings write that cannot reach the disk
 * and a SIGTERM in the middle of a long advance. Each slot starts its own AppProcess and skips
 * onboarding, so no state passes from one test to the next. The refusal test records the clock and
 * state first, runs a table of bad calls, and then compares both again, so a call that reports an
 * error but still has an effect also fails.
 */
#include "e2e/AppProcess.h"

#include <QDBusInterface>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace SimulatorBoundsScene {
const QString uuid = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
// Appears in no layout built here, so calls that name it must fail and repeat it in their error.
const QString other = QStringLiteral("5C1D7A52-88E0-4F3B-9A61-0B8C2D4E6F10");
// NaN compares false with every bound, so a check written as "below 0 or above the maximum" would
// let it through. That is why it has rows beside infinity.
const double notANumber = std::nan("");
const double inf = std::numeric_limits<double>::infinity();

// Both parameters are spliced in as raw JSON. `fields` must hold at least one member, without a
// trailing comma, because the template puts a comma before it.
QString screens(const QString& fields, const QString& notch = QStringLiteral("null"))
{
    return QStringLiteral(R"([{"uuid":"%1","frame":[0,0,1512,982],"main":true,"notch":%2,%3}])").arg(uuid, notch, fields);
}

class SimulatorBoundsE2ETest : public QObject {
    Q_OBJECT
private slots:
    // Absurd arguments answer an error naming what is wrong, and change nothing.
    void absurdArgumentsAreRefused()
    {
        AppProcess app;
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        const QJsonObject before = app.state();
        const QString now = app.call("Now").toString();
        const QString folder = QDir(app.home()).absolutePath();
        // The second frame starts at x = 1512, where the first one ends, so the repeated uuid is
        // the fault and the error must point at entry [1].
        const QString twoSame = QStringLiteral(R"([{"uuid":"%1","frame":[0,0,1512,982]},{"uuid":"%1","frame":[1512,0,800,600]}])").arg(uuid);
        // `says` is a fragment the error must contain. Most rows break one rule: 86400.5 is just
        // past the limit, and notch sides of 800 + 800 = 1600 exceed the 1512-point width.
        // 4294967297 is 2^32 + 1, which would wrap to a valid-looking 1 if cut to 32 bits.
        const struct {
            const char* method;
            QVariantList arguments;
            QString says;
        } rows[] = {
            {"Advance", {notANumber}, "0 to 86400"},
            {"Advance", {inf}, "0 to 86400"},
            {"Advance", {86400.5}, "0 to 86400"},
            {"Advance", {-1.0}, "0 to 86400"},
            {"SetScreens", {screens(R"("scale":2)").replace("1512", "100001")}, "[0].frame"},
            {"SetScreens", {screens(R"("scale":2)").replace("[0,0", "[-200000,0")}, "[0].frame"},
            {"SetScreens", {screens(R"("scale":1000)")}, "[0].scale"},
            {"SetScreens", {screens(R"("scale":0.5)")}, "[0].scale"},
            {"SetScreens", {screens(R"("scale":2)", R"({"safeAreaTop":38,"leftWidth":800,"rightWidth":800})")}, "[0].notch"},
            {"SetScreens", {screens(R"("scale":2)", R"({"safeAreaTop":-1,"leftWidth":662,"rightWidth":662})")}, "[0].notch.safeAreaTop"},
            {"SetScreens", {screens(R"("scale":2)", R"({"safeAreaTop":5000,"leftWidth":662,"rightWidth":662})")}, "[0].notch.safeAreaTop"},
            {"SetScreens", {twoSame}, "[1].uuid"},
            {"MovePointer", {notANumber, 10.0}, "MovePointer"},
            {"MovePointer", {10.0, 1e9}, "MovePointer"},
            {"Click", {inf, 10.0, 0}, "Click"},
            {"Click", {-1e12, 10.0, 1}, "Click"},
            {"Scroll", {0.0, 1e12, QStringLiteral("changed"), true}, "Scroll"},
            {"Scroll", {notANumber, 0.0, QStringLiteral("changed"), true}, "Scroll"},
            {"SetVolume", {notANumber, false}, "level"},
            {"SetFullscreen", {other, true}, other},
            {"ShowNotification", {QStringLiteral("didChangeVolume"), other, 2.0}, other},
            {"SendKeyEvent", {QStringLiteral(R"({"key":"volumeUp","phase":"down","keyboardType":1e12})")}, "keyboardType"},
            {"SendKeyEvent", {QStringLiteral(R"({"key":"volumeUp","phase":"down","keyboardType":-1})")}, "keyboardType"},
            {"SetKeyboards", {QStringLiteral(R"([{"keyboardType":1},{"keyboardType":4294967297}])")}, "[1].keyboardType"},
            {"SetMprisPlayer", {QStringLiteral(R"({"busName":"org.mpris.MediaPlayer2.x","pid":-1})")}, "pid"},
            {"SetMprisPlayer", {QStringLiteral(R"({"busName":"org.mpris.MediaPlayer2.x","pid":1e12})")}, "pid"},
            {"SetPowerSource", {QStringLiteral(R"({"internal":true,"level":50,"charging":false,"pluggedIn":false,)"
                                               R"("lowPowerMode":false,"timeToEmpty":-5})")}, "timeToEmpty"},
            {"SetWeather", {QStringLiteral(R"({"temperatureCelsius":1e308,"condition":"clear"})")}, "temperatureCelsius"},
            {"Screenshot", {QStringLiteral("shot.png")}, "absolute"},
            {"Screenshot", {folder + QStringLiteral("/missing/shot.png")}, "absolute"},
            {"Screenshot", {folder}, "absolute"},
        };
        for (const auto& row : rows) {
            const QString error = app.callError(QLatin1String(row.method), row.arguments);
            const QString what = QStringLiteral("%1 %2").arg(QLatin1String(row.method), row.arguments.value(0).toString());
            QVERIFY2(error.contains(row.says), qPrintable(what + QStringLiteral(" answered: ") + error));
        }
        // No row may move the clock, not even part of the way.
        QCOMPARE(app.call("Now").toString(), now);
        const QJsonObject after = app.state();
        // Only these keys are compared. A key absent from both snapshots would compare equal, so
        // the names must match those in the state.
        for (const char* key : {"notches", "windows", "mediaKeys", "battery", "players"})
            QVERIFY2(after.value(key) == before.value(key), key);
        QVERIFY(!QFile::exists(folder + QStringLiteral("/missing")));
    }

    // A setting the preferences file cannot take is an error, not a quiet success.
    void aWriteThatCannotBeSavedIsAnError()
    {
        AppProcess app;
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        const QString file = QDir(app.home()).filePath(QStringLiteral(".config/com.pruvelkaston.Orvane.json"));
        // remove() returns false for a file that is not there, so the second half accepts that
        // case. Either way the path is free for mkdir.
        QVERIFY(QFile::remove(file) || !QFile::exists(file));
        // A directory at the file's path can be neither opened for writing nor replaced by
        // renaming a file over it, and unlike permission bits it also stops root.
        QVERIFY(QDir().mkdir(file));
        const QString error = app.callError(QStringLiteral("WriteSetting"), {QStringLiteral("hoverDuration"), QStringLiteral("0.125")});
        QVERIFY2(error.contains("hoverDuration") && error.contains("cannot be saved"), qPrintable(error));
    }

    // SIGTERM while a long Advance runs the loop ends the application cleanly.
    void terminationDuringALongAdvance()
    {
        AppProcess app;
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        const QString start = app.call("Now").toString();
        // Sent without waiting for the reply: a blocking call would return only after the advance,
        // too late for the signal to interrupt it. 86400 is the largest value the range allows.
        app.control().asyncCall(QStringLiteral("Advance"), 86400.0);
        // The advance runs the event loop as it goes, so the clock answers from inside it:
        // once it has moved, the advance is under way.
        QTRY_VERIFY_WITH_TIMEOUT(app.call("Now").toString() != start, 30000);
        QCOMPARE(app.process().state(), QProcess::Running);
        QVERIFY2(app.terminate(15000) >= 0, "Orvane did not end within 15 s of SIGTERM during Advance");
        // QProcess reports CrashExit for a process killed by a signal, so this shows SIGTERM was
        // handled. The exit code means something only after a normal exit.
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);
    }
};
}
using SimulatorBoundsScene::SimulatorBoundsE2ETest;

QTEST_GUILESS_MAIN(SimulatorBoundsE2ETest)
#include "SimulatorBoundsE2ETest.moc"
