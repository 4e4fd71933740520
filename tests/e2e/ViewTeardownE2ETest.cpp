#include "e2e/AppProcess.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <functional>

// Leaving views that play looping clips: every onboarding page, every settings
// pane and the headphone notice. The players' release is held (as on a media
// stack slow to stop), so a view that waited for its player to stop would hold
// the interface with it: after each change Ping answers and the window is still
// drawn while the players let go are still there; released, they all go.
// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace ViewTeardownScene {

const QString kScreens = QStringLiteral(
    "ORVANE_SIM_SCREENS=[{\"uuid\":\"5B0F7D3E-9C1A-4E2B-8D6F-1A2B3C4D5E6F\",\"name\":\"Main\","
    "\"frame\":[0,0,1512,982],\"builtIn\":true,\"main\":true,"
    "\"notch\":{\"safeAreaTop\":32,\"leftWidth\":660,\"rightWidth\":660}}]");

QJsonObject shownWindow(const QJsonObject& state, const QString& kind)
{
    for (const auto& w : state.value("windows").toArray())
        if (w.toObject().value("kind").toString() == kind && w.toObject().value("visible").toBool()) return w.toObject();
    return {};
}

QJsonObject videos(AppProcess& app) { return app.state().value("loopingVideos").toObject(); }
int views(AppProcess& app) { return videos(app).value("views").toInt(-1); }
int ready(AppProcess& app) { return videos(app).value("ready").toInt(-1); }
int pipelines(AppProcess& app) { return videos(app).value("pipelines").toInt(-1); }

// Waits on the real clock for a condition of the program (the players stop on a
// thread of their own, whatever the program's clock).
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 60000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs) return false;
        QTest::qWait(50);
    }
    return true;
}

// Screen points (origin bottom-left, the main screen 982 points high) to the display's pixels.
QRect pixels(const QJsonArray& f)
{
    return QRectF(f[0].toDouble(), 982 - f[1].toDouble() - f[3].toDouble(), f[2].toDouble(), f[3].toDouble()).toRect();
}

// Ping answers, and the window of `kind` is on the display with something drawn
// in it (not one flat colour).
void expectAnswering(AppProcess& app, const QString& kind, const QString& picture)
{
    QCOMPARE(app.control().call(QStringLiteral("Ping")).type(), QDBusMessage::ReplyMessage);
    const QJsonArray f = shownWindow(app.state(), kind).value("frame").toArray();
    QVERIFY2(f.size() == 4, qPrintable(kind + " is not shown"));
    const QRect box = pixels(f).adjusted(16, 16, -16, -16);
    const QImage shot = app.screenshot(picture);
    QVERIFY(!shot.isNull());
    QSet<QRgb> colours;
    const QRect inside = box.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom() && colours.size() < 16; y += 2)
        for (int x = inside.left(); x <= inside.right() && colours.size() < 16; x += 2) colours.insert(shot.pixel(x, y));
    QVERIFY2(colours.size() >= 8, qPrintable(QStringLiteral("%1: %2 colours only").arg(picture).arg(colours.size())));
}

// Every clip shown has become ready (its player runs), then the picture is kept for review.
void expectPlaying(AppProcess& app, const QString& picture)
{
    QVERIFY2(waitFor([&] { return views(app) > 0 && ready(app) == views(app); }),
             qPrintable(QJsonDocument(videos(app)).toJson()));
    app.advance(1);
    QVERIFY(!app.screenshot(picture).isNull());
}

// After views with clips went: none is left, their players are still held, and
// once let go they all stop.
void expectReleasedLater(AppProcess& app, int held)
{
    QVERIFY2(waitFor([&] { return views(app) == 0; }), qPrintable(QJsonDocument(videos(app)).toJson()));
    QCOMPARE(pipelines(app), held);
    app.call("HoldLoopingVideoRelease", {false});
    QVERIFY2(waitFor([&] { return pipelines(app) == 0; }), qPrintable(QJsonDocument(videos(app)).toJson()));
    app.call("HoldLoopingVideoRelease", {true});
}

QString onboardingPage(AppProcess& app)
{
    return app.state().value("onboarding").toObject().value("page").toString();
}

void press(AppProcess& app, const QString& id)
{
    QJsonObject button;
    for (const auto& c : shownWindow(app.state(), "onboarding").value("controls").toArray())
        if (c.toObject().value("id").toString() == id) button = c.toObject();
    QVERIFY2(button.value("enabled").toBool(), qPrintable("no " + id + " button to press"));
    const QJsonArray f = button.value("frame").toArray();
    const double x = f[0].toDouble() + f[2].toDouble() / 2, y = f[1].toDouble() + f[3].toDouble() / 2;
    app.call("MovePointer", {x, y});
    app.call("Click", {x, y, 0});
}

class ViewTeardownE2ETest : public QObject {
    Q_OBJECT
private slots:
    void leavingOnboardingPagesAndSettingsPanes()
    {
        AppProcess app({kScreens});
        QVERIFY2(app.start(), qPrintable(app.output()));
        app.call("SetCalendarStore", {QStringLiteral("{\"status\":\"notDetermined\",\"grantOnRequest\":true,\"calendars\":[]}")});
        app.call("SetAccessibilityTrust", {true});
        app.call("HoldLoopingVideoRelease", {true});
        app.advance(1);

        const QStringList pages{"music", "browser", "calendar", "bluetooth", "accessibility", "intro"};
        for (qsizetype i = 0; i + 1 < pages.size(); ++i) {
            QCOMPARE(onboardingPage(app), pages[i]);
            const int shown = views(app);
            QCOMPARE(pipelines(app), shown);
            if (pages[i] == "bluetooth") {
                QVERIFY2(shown > 0, "the Bluetooth page plays no clip");
                expectPlaying(app, "teardown-bluetooth-playing.png");
            }
            press(app, "continue");
            app.advance(1);
            QCOMPARE(onboardingPage(app), pages[i + 1]);
            expectAnswering(app, "onboarding", "teardown-after-" + pages[i] + ".png");
            if (QTest::currentTestFailed()) return;
            if (shown > 0) {
                expectReleasedLater(app, shown);
                if (QTest::currentTestFailed()) return;
            }
        }
        press(app, "getStarted");
        app.advance(3);
        QVERIFY(shownWindow(app.state(), "onboarding").isEmpty());
        QCOMPARE(app.control().call(QStringLiteral("Ping")).type(), QDBusMessage::ReplyMessage);

        // Each pane in turn, and back to the first.
        app.call("OpenSettings", {QStringLiteral("general")});
        app.advance(1);
        QStringList tabs;
        for (const auto& row : app.state().value("settings").toObject().value("sidebar").toArray())
            if (row.toObject().value("enabled").toBool()) tabs.append(row.toObject().value("tab").toString());
        QVERIFY(tabs.contains("connectivity"));
        tabs.removeAll("general");
        tabs.append("general");
        bool sawClip = false;
        for (const QString& tab : tabs) {
            const int shown = views(app);
            QCOMPARE(pipelines(app), shown);
            app.call("SelectSettingsTab", {tab});
            app.advance(0.5);
            QCOMPARE(app.state().value("settings").toObject().value("effectiveTab").toString(), tab);
            expectAnswering(app, "settings", "teardown-pane-" + tab + ".png");
            if (QTest::currentTestFailed()) return;
            if (tab == "connectivity") expectPlaying(app, "teardown-connectivity-playing.png");
            if (shown > 0) {
                sawClip = true;
                expectReleasedLater(app, shown);
                if (QTest::currentTestFailed()) return;
            }
        }
        QVERIFY2(sawClip, "no pane played a clip");
    }

    void theHeadphoneNoticeClosing()
    {
        AppProcess app({kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("HoldLoopingVideoRelease", {true});
        app.call("SetBluetoothAuthorization", {"allowedAlways"});
        app.call("SetOutputDevice", {QStringLiteral(
            R"({"uid":"aa-bb-cc-dd-ee-ff:output","name":"AirPods Pro","transport":"bluetooth","modelUID":"2014 004c",)"
            R"("batteryLevels":{"left":80,"right":60}})")});
        app.advance(0.5);
        const auto notification = [&] { return app.state().value("notches").toArray().first().toObject().value("notification").toString(); };
        QCOMPARE(notification(), "didConnectAirPods");
        const int shown = views(app);
        QVERIFY2(shown > 0, "the notice plays no clip");
        expectPlaying(app, "teardown-notice-playing.png");
        for (int i = 0; i < 20 && notification() != "none"; ++i) app.advance(1);
        QCOMPARE(notification(), "none");
        // The interface answers and the closed notch is drawn: dark at its middle, the desktop below it.
        QCOMPARE(app.control().call(QStringLiteral("Ping")).type(), QDBusMessage::ReplyMessage);
        const QImage shot = app.screenshot("teardown-notice-closed.png");
        const QRect notch = pixels(app.state().value("notches").toArray().first().toObject().value("drawnFrame").toArray());
        QVERIFY(!shot.isNull() && !notch.isEmpty());
        QVERIFY2(qGray(shot.pixel(notch.center())) < 40, "the closed notch is not drawn");
        QVERIFY2(qGray(shot.pixel(notch.center().x(), notch.bottom() + 20)) > 80, "the notch reaches too far down");
        expectReleasedLater(app, shown);
    }
};
}
using ViewTeardownScene::ViewTeardownE2ETest;

QTEST_GUILESS_MAIN(ViewTeardownE2ETest)
#include "ViewTeardownE2ETest.moc"
