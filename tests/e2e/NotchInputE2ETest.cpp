#include "e2e/AppProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace NotchInputScene {
const QString housingScreen = QStringLiteral(R"({"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in Display",
    "frame":[0,0,1512,982],"builtIn":true,"main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}})");

QJsonObject firstNotch(AppProcess& app)
{
    const QJsonArray notches = app.state().value("notches").toArray();
    return notches.isEmpty() ? QJsonObject() : notches[0].toObject();
}

class NotchInputE2ETest : public QObject {
    Q_OBJECT
private slots:
    // A two-finger swipe down over the closed notch opens it before the fingers lift.
    void swipeDownOverTheNotchExpandsIt()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=[%1]").arg(housingScreen)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QJsonObject notch = firstNotch(app);
        QVERIFY2(notch.value("isEnabled").toBool(), QJsonDocument(app.state()).toJson().constData());
        QVERIFY(!notch.value("isExpanded").toBool());

        // Elsewhere on the screen the same scrolls do nothing.
        app.call("MovePointer", {756.0, 500.0});
        app.call("Scroll", {0.0, -10.0, QStringLiteral("began"), true});
        for (int i = 0; i < 4; ++i) app.call("Scroll", {0.0, -10.0, QStringLiteral("changed"), true});
        app.call("Scroll", {0.0, 0.0, QStringLiteral("ended"), true});
        app.advance(1);
        QVERIFY(!firstNotch(app).value("isExpanded").toBool());

        // Over the notch (188 x 38 at the top centre of the screen).
        app.call("MovePointer", {756.0, 970.0});
        app.call("Scroll", {0.0, -10.0, QStringLiteral("began"), true});
        for (int i = 0; i < 4; ++i) {
            app.call("Scroll", {0.0, -10.0, QStringLiteral("changed"), true});
            app.advance(0.016);
        }
        app.call("Scroll", {0.0, 0.0, QStringLiteral("ended"), true});
        app.advance(1);
        notch = firstNotch(app);
        QVERIFY2(notch.value("isExpanded").toBool(), QJsonDocument(notch).toJson().constData());
    }
};
}
using NotchInputScene::NotchInputE2ETest;

QTEST_GUILESS_MAIN(NotchInputE2ETest)
#include "NotchInputE2ETest.moc"
