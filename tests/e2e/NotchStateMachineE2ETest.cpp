#include "e2e/AppProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace NotchStateMachineScene {
const QString housingScreen = QStringLiteral(R"({"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in Display",
    "frame":[0,0,1512,982],"builtIn":true,"main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}})");

QJsonObject firstNotch(AppProcess& app)
{
    const QJsonArray notches = app.state().value("notches").toArray();
    return notches.isEmpty() ? QJsonObject() : notches.first().toObject();
}

// The notch's state machine as the running application drives it: settings
// observers, the hover of the notch view and virtual time.
class NotchStateMachineE2ETest : public QObject {
    Q_OBJECT
private slots:
    void theIdleActivityDecidesWhatTheNotchOpensWith()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=[%1]").arg(housingScreen)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QJsonObject notch = firstNotch(app);
        QVERIFY2(notch.value("isEnabled").toBool(), QJsonDocument(notch).toJson().constData());
        QCOMPARE(notch.value("expandedActivity").toString(), QStringLiteral("nowPlaying"));
        QCOMPARE(notch.value("notification").toString(), QStringLiteral("none"));
        QCOMPARE(notch.value("liveActivity").toString(), QStringLiteral("none"));
        QCOMPARE(notch.value("quickPeek").toString(), QStringLiteral("none"));
        QVERIFY(!notch.value("isQuickPeeking").toBool());

        // Resting on the notch opens it only when the user asked for that.
        app.call("WriteSetting", {QStringLiteral("expandNotchOnHover"), QStringLiteral("true")});
        // Nothing to open with: the closed notch follows the setting and a rest on it opens nothing.
        app.call("WriteSetting", {QStringLiteral("idleActivity"), QStringLiteral("\"none\"")});
        app.advance(0.5);
        QCOMPARE(firstNotch(app).value("expandedActivity").toString(), QStringLiteral("none"));
        app.call("MovePointer", {756.0, 975.0});
        app.advance(2);
        QVERIFY(!firstNotch(app).value("isExpanded").toBool());

        // Now playing again: the same rest opens it, leaving closes it.
        app.call("MovePointer", {756.0, 500.0});
        app.advance(1);
        app.call("WriteSetting", {QStringLiteral("idleActivity"), QStringLiteral("\"nowPlaying\"")});
        app.advance(0.5);
        QCOMPARE(firstNotch(app).value("expandedActivity").toString(), QStringLiteral("nowPlaying"));
        app.call("MovePointer", {756.0, 975.0});
        app.advance(2);
        notch = firstNotch(app);
        QVERIFY2(notch.value("isExpanded").toBool(), QJsonDocument(notch).toJson().constData());
        app.call("MovePointer", {756.0, 500.0});
        app.advance(2);
        QVERIFY(!firstNotch(app).value("isExpanded").toBool());
    }
};
}
using NotchStateMachineScene::NotchStateMachineE2ETest;

QTEST_MAIN(NotchStateMachineE2ETest)
#include "NotchStateMachineE2ETest.moc"
