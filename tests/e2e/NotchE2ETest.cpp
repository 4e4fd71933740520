/*
 * Runs the application as a separate process on simulated screens and checks that notch
 * controllers and their panels match the displays in use. One process lives through the whole
 * test, so each stage starts from the screens and settings the stage before it left. A stage
 * changes a setting or the screen list, advances the application's time, then reads a fresh JSON
 * state and compares controllers and window frames with worked-out values.
 */
#include "e2e/AppProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace NotchScene {
// The two ids must stay above the screen descriptions: globals in one file are initialised in
// order, and the descriptions paste the ids in.
const QString builtIn = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
const QString external = QStringLiteral("5E8F1A20-4B3C-4D2E-9F10-AA11BB22CC33");
const QString housingScreen = QStringLiteral(R"({"uuid":"%1","name":"Built-in Display","frame":[0,0,1512,982],
    "builtIn":true,"main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}})").arg(builtIn);
const QString externalScreen = QStringLiteral(R"({"uuid":"%1","name":"Studio","frame":[1512,0,1920,1080]})").arg(external);

// The order is x, y, width, height, with y counted up from the bottom of the screen.
QJsonArray frame(double x, double y, double w, double h) { return QJsonArray{x, y, w, h}; }

// The frames of the windows of one kind, sorted by x.
QList<QJsonArray> framesOf(const QJsonObject& state, const QString& kind)
{
    QList<QJsonArray> frames;
    for (const QJsonValue& w : state.value("windows").toArray()) {
        const QJsonObject o = w.toObject();
        // Hidden windows are left out, so a panel that exists but is not shown counts as absent.
        if (o.value("kind").toString() == kind && o.value("visible").toBool()) frames.append(o.value("frame").toArray());
    }
    // Sorting by x makes the result independent of window order, so expected lists are written
    // from the leftmost screen to the rightmost.
    std::sort(frames.begin(), frames.end(), [](const QJsonArray& a, const QJsonArray& b) { return a[0].toDouble() < b[0].toDouble(); });
    return frames;
}

class NotchE2ETest : public QObject {
    Q_OBJECT
private slots:
    void panelsFollowTheTargetScreens()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=[%1,%2]").arg(housingScreen, externalScreen)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));

        // The main screen only (the default): one controller, two panels at its top centre.
        QJsonObject state = app.state();
        QJsonArray notches = state.value("notches").toArray();
        // A failed check returns from the test, so the index below is reached only with one entry
        // present.
        QVERIFY2(notches.size() == 1, QJsonDocument(state).toJson().constData());
        QJsonObject first = notches[0].toObject();
        QCOMPARE(first.value("displayUUID").toString(), builtIn);
        QVERIFY(first.value("isEnabled").toBool());
        QVERIFY(!first.value("isHidden").toBool());
        QVERIFY(first.value("hasNotch").toBool());
        // The width is what the side areas leave: 1512 - 662 - 662 = 188. The height is the safe
        // area, 38.
        QCOMPARE(first.value("closedSize").toArray(), (QJsonArray{188, 38}));
        QCOMPARE(first.value("notification").toString(), QStringLiteral("none"));
        QCOMPARE(first.value("liveActivity").toString(), QStringLiteral("none"));
        // Centred and flush with the top: x = 1512 / 2 - 624 / 2 = 444, y = 982 - 320 = 662.
        QCOMPARE(framesOf(state, "notchPanel"), QList<QJsonArray>{frame(444, 662, 624, 320)});
        QCOMPARE(framesOf(state, "notchBackdropPanel"), QList<QJsonArray>{frame(444, 662, 624, 320)});

        // Every display: the external one gets its own pair, a pill there.
        app.call("WriteSetting", {QStringLiteral("showOnDisplay"), QStringLiteral("\"allDisplays\"")});
        app.advance(1);
        state = app.state();
        notches = state.value("notches").toArray();
        QVERIFY2(notches.size() == 2, QJsonDocument(state).toJson().constData());
        QCOMPARE(notches[0].toObject().value("displayUUID").toString(), builtIn);
        const QJsonObject second = notches[1].toObject();
        QCOMPARE(second.value("displayUUID").toString(), external);
        QVERIFY(second.value("isEnabled").toBool());
        QVERIFY(!second.value("hasNotch").toBool());
        QCOMPARE(second.value("closedSize").toArray(), (QJsonArray{74, 18.5}));
        // The second screen starts at x 1512, so its panel lies at 1512 + 960 - 312 = 2160, and at
        // y 1080 - 320 = 760.
        const QList<QJsonArray> both{frame(444, 662, 624, 320), frame(1512 + 960 - 312, 1080 - 320, 624, 320)};
        QCOMPARE(framesOf(state, "notchPanel"), both);
        QCOMPARE(framesOf(state, "notchBackdropPanel"), both);

        QVERIFY(app.call("Screenshot", {QDir(artifactsFolder()).filePath("notch-two-screens.png")}).toBool());

        // The external display leaves: its controller and panels go with it.
        app.call("SetScreens", {QStringLiteral("[%1]").arg(housingScreen)});
        app.advance(1);
        state = app.state();
        notches = state.value("notches").toArray();
        QCOMPARE(notches.size(), 1);
        // The remaining frame at x 444 shows that the built-in display's panel is the one that
        // stayed.
        QCOMPARE(framesOf(state, "notchPanel"), QList<QJsonArray>{frame(444, 662, 624, 320)});
        QCOMPARE(framesOf(state, "notchBackdropPanel"), QList<QJsonArray>{frame(444, 662, 624, 320)});

        // And comes back with a new pair.
        app.call("SetScreens", {QStringLiteral("[%1,%2]").arg(housingScreen, externalScreen)});
        app.advance(1);
        state = app.state();
        QCOMPARE(state.value("notches").toArray().size(), 2);
        QCOMPARE(framesOf(state, "notchPanel"), both);
    }
};
}
using NotchScene::NotchE2ETest;

// The windows belong to the launched process, so the test itself runs without a GUI application
// object.
QTEST_GUILESS_MAIN(NotchE2ETest)
#include "NotchE2ETest.moc"
