#include "e2e/AppProcess.h"
#include "e2e/PixelChecks.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <functional>

// Every kind of window as the run command starts the program: on the real clock,
// under Qt's default render loop and under the basic one, judged on the X display's
// own pixels. Each window's area must hold its content (not one flat colour) and
// its main text must stand out at 4.5:1 from what is around it. The scene runs on a
// plain X server and again under a compositing manager, where the backdrop shows.
// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace RealClockScene {

const QString kMainScreen = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","frame":[0,0,1512,982],"builtIn":true,"main":true,)"
    R"("scale":2,"safeAreaTop":32,"auxLeftWidth":662,"auxRightWidth":662}])");

QString playingTrack()
{
    return QStringLiteral(R"({"bundleIdentifier":"org.example.Player","title":"Evening Tide","artist":"The Stand-ins",)"
                          R"("album":"Record","duration":215,"elapsed":64,"rate":1,"playing":true,"artwork":"%1","pid":4242})")
        .arg(bandedCoverBase64(QColor("#ff6482"), QColor("#5e5ce6"), 60));
}

QJsonObject shownWindow(const QJsonObject& state, const QString& kind)
{
    for (const auto& w : state.value("windows").toArray())
        if (w.toObject().value("kind").toString() == kind && w.toObject().value("visible").toBool()) return w.toObject();
    return {};
}

// Screen points (origin bottom-left, the main screen 982 points high) to the display's pixels.
QRect pixels(const QJsonArray& f)
{
    return QRectF(f[0].toDouble(), 982 - f[1].toDouble() - f[3].toDouble(), f[2].toDouble(), f[3].toDouble()).toRect();
}

QJsonObject notch(AppProcess& app) { return app.state().value("notches").toArray().first().toObject(); }

// Waits on a condition of the program's state, on the real clock.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs) return false;
        QTest::qWait(100);
    }
    return true;
}

// What a user judges of one area of the display: that something is drawn there and
// that its strongest text stands out.
struct Judgement {
    bool ok = false;
    QString why;
};
Judgement judge(const QImage& shot, const QRect& area, double least)
{
    if (shot.isNull()) return {false, QStringLiteral("no picture")};
    QSet<QRgb> colours;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom() && colours.size() < 16; y += 2)
        for (int x = inside.left(); x <= inside.right() && colours.size() < 16; x += 2) colours.insert(shot.pixel(x, y));
    if (colours.size() < 8)
        return {false, QStringLiteral("%1 colours only: the area is flat").arg(colours.size())};
    const PixelChecks::Reading reading = PixelChecks::read(shot, area);
    if (reading.ratio < least) return {false, reading.describe()};
    return {true, reading.describe()};
}

// Takes pictures until the area passes (a window may still be coming in), keeping the last one.
void expectDrawn(AppProcess& app, const QString& picture, const std::function<QRect(const QJsonObject&)>& area,
                 double least = 4.5)
{
    Judgement last;
    const bool passed = waitFor([&] {
        const QImage shot = app.screenshot(picture);
        const QRect box = area(app.state());
        last = box.isEmpty() ? Judgement{false, QStringLiteral("not on screen")} : judge(shot, box, least);
        last.why += QStringLiteral(" in %1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
        return last.ok;
    }, 30000);
    QVERIFY2(passed, qPrintable(picture + ": " + last.why));
}

QStringList environment(const QString& loop)
{
    QStringList env{QStringLiteral("ORVANE_CLOCK="), QStringLiteral("ORVANE_SIM_SCREENS=") + kMainScreen};
    if (loop == QLatin1String("basic")) env << QStringLiteral("QSG_RENDER_LOOP=basic");
    return env;
}

bool composited() { return qEnvironmentVariableIsSet("ORVANE_E2E_COMPOSITED"); }

QString tagged(const QString& name, const QString& loop)
{
    return QStringLiteral("realclock-%1-%2%3.png").arg(name, loop, composited() ? "-composited" : "");
}

class RealClockE2ETest : public QObject {
    Q_OBJECT
private slots:
    void onboardingOnAFreshInstall_data()
    {
        QTest::addColumn<QString>("loop");
        QTest::newRow("threaded") << "threaded";
        // Under a compositing manager what changes is how the windows reach the screen,
        // not how Qt renders them: Qt's default loop stands for both there.
        if (!composited()) QTest::newRow("basic") << "basic";
    }
    void onboardingOnAFreshInstall()
    {
        QFETCH(QString, loop);
        AppProcess app(environment(loop));
        QVERIFY2(app.start(), qPrintable(app.output()));
        QVERIFY2(waitFor([&] { return shownWindow(app.state(), "onboarding").value("opacity").toDouble() == 1; }),
                 qPrintable(QJsonDocument(app.state().value("windows").toArray()).toJson()));
        expectDrawn(app, tagged(QStringLiteral("onboarding"), loop), [](const QJsonObject& s) {
            for (const auto& c : shownWindow(s, "onboarding").value("controls").toArray())
                if (c.toObject().value("id").toString() == "continue") return pixels(c.toObject().value("frame").toArray()).adjusted(8, 4, -8, -4);
            return QRect();
        });
        expectDrawn(app, tagged(QStringLiteral("onboarding-window"), loop), [](const QJsonObject& s) {
            return pixels(shownWindow(s, "onboarding").value("frame").toArray()).adjusted(24, 24, -24, -24);
        });
    }

    void everyWindowPastOnboarding_data() { onboardingOnAFreshInstall_data(); }
    void everyWindowPastOnboarding()
    {
        QFETCH(QString, loop);
        AppProcess app(environment(loop));
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("WriteSetting", {QStringLiteral("enableVolume"), QStringLiteral("true")});
        app.call("WriteSetting", {QStringLiteral("enableLockScreen"), QStringLiteral("true")});
        QVERIFY(waitFor([&] { return app.state().value("helper").toObject().value("observing").toBool(); }));

        // The closed notch with a track playing: its live activity drawn on the notch.
        app.call("SetNowPlaying", {playingTrack()});
        QVERIFY2(waitFor([&] { return notch(app).value("liveActivity").toString() != "none"; }),
                 qPrintable(QJsonDocument(notch(app)).toJson()));
        const auto closedNotch = [](const QJsonObject& s) {
            const QJsonObject n = s.value("notches").toArray().first().toObject();
            const QJsonArray size = n.value("closedSize").toArray();
            const int half = int(size[0].toDouble() / 2) + 60;
            return QRect(756 - half, 1, 2 * half, int(size[1].toDouble()) - 3);
        };
        expectDrawn(app, tagged(QStringLiteral("notch-playing"), loop), closedNotch, 3);

        // The expanded view: its player's title, and its elapsed time running on as the track plays.
        app.call("MovePointer", {756.0, 972.0});
        app.call("Click", {756.0, 972.0, 0});
        QVERIFY(waitFor([&] { return notch(app).value("isExpanded").toBool(); }));
        const auto player = [](const QJsonObject& s) {
            for (const auto& p : s.value("mediaPlayers").toArray())
                if (p.toObject().value("form").toString() == "full") return p.toObject();
            return QJsonObject();
        };
        QVERIFY(waitFor([&] { return !player(app.state()).value("frames").toObject().value("title").isNull(); }));
        const QString startedAt = player(app.state()).value("elapsedLabel").toString();
        QVERIFY2(waitFor([&] {
                     const QString now = player(app.state()).value("elapsedLabel").toString();
                     return !now.isEmpty() && now != startedAt;
                 }),
                 qPrintable(startedAt));
        expectDrawn(app, tagged(QStringLiteral("expanded"), loop), [&](const QJsonObject& s) {
            const QRect title = pixels(player(s).value("frames").toObject().value("title").toArray());
            return QRect(title.left() - 4, title.top() - 2, std::min(title.width(), 140) + 8, title.height() / 2 + 4);
        });
        if (composited()) {
            // Under a compositing manager the backdrop's shade lies around the open notch.
            expectDrawn(app, tagged(QStringLiteral("backdrop"), loop), [](const QJsonObject& s) {
                return pixels(shownWindow(s, "notchBackdropPanel").value("frame").toArray());
            }, 1.2);
        }
        app.call("MovePointer", {756.0, 400.0});
        QVERIFY(waitFor([&] { return !notch(app).value("isExpanded").toBool(); }));

        // The volume HUD on the notch.
        QVERIFY(waitFor([&] { return app.state().value("mediaKeys").toObject().value("monitoring").toBool(); }));
        app.call("PressKey", {QStringLiteral("volumeUp"), false, QString()});
        QVERIFY2(waitFor([&] { return notch(app).value("notification").toString() == "didChangeVolume"; }),
                 qPrintable(QJsonDocument(app.state().value("volume").toObject()).toJson(QJsonDocument::Compact)
                            + notch(app).value("notification").toString() + " " + notch(app).value("liveActivity").toString()));
        expectDrawn(app, tagged(QStringLiteral("hud"), loop), closedNotch);

        // The lock-screen layer's card, its player's title readable.
        app.call("SetSessionLocked", {true});
        app.call("PostDistributedNotification", {"com.apple.screenIsLocked", ""});
        app.call("PostDistributedNotification", {"com.apple.screenLockUIIsShown", ""});
        const auto lockTitle = [](const QJsonObject& s) {
            for (const auto& p : s.value("mediaPlayers").toArray()) {
                const QJsonObject frames = p.toObject().value("frames").toObject();
                if (p.toObject().value("form").toString() == "translucent" && frames.value("title").isArray()) {
                    const QRect title = pixels(frames.value("title").toArray());
                    return QRect(title.left() - 4, title.top() + title.height() / 2 - 2, 128, title.height() / 2 + 4);
                }
            }
            return QRect();
        };
        QVERIFY2(waitFor([&] { return !shownWindow(app.state(), "lockScreen").isEmpty(); }),
                 qPrintable(QJsonDocument(app.state().value("windows").toArray()).toJson()));
        expectDrawn(app, tagged(QStringLiteral("lock"), loop), lockTitle);
        app.call("SetSessionLocked", {false});
        app.call("PostDistributedNotification", {"com.apple.screenIsUnlocked", ""});
        QVERIFY(waitFor([&] { return shownWindow(app.state(), "lockScreen").isEmpty(); }));

        // The settings window, every pane a user can open (the battery pane needs a battery; the
        // file tray is not there yet): the pane's heading and first rows beside the sidebar.
        for (const char* tab : {"general", "connectivity", "focus", "display", "sound", "nowPlaying", "calendar",
                                "lockScreen", "about"}) {
            app.call("OpenSettings", {QString::fromLatin1(tab)});
            QVERIFY2(waitFor([&] {
                         const QJsonObject s = app.state().value("settings").toObject();
                         return s.value("effectiveTab").toString() == tab && !s.value("pane").toArray().isEmpty()
                                && shownWindow(app.state(), "settings").value("opacity").toDouble() == 1;
                     }),
                     tab);
            expectDrawn(app, tagged(QStringLiteral("settings-%1").arg(tab), loop), [](const QJsonObject& s) {
                const QRect window = pixels(shownWindow(s, "settings").value("frame").toArray());
                return QRect(window.left() + 240, window.top() + 40, 360, 180);
            });
        }
        app.call("CloseWindow", {QStringLiteral("settings")});
        QVERIFY(waitFor([&] { return shownWindow(app.state(), "settings").isEmpty(); }));

        // The About window.
        app.call("RunCommand", {QStringLiteral("about")});
        QVERIFY(waitFor([&] { return shownWindow(app.state(), "about").value("opacity").toDouble() == 1; }));
        expectDrawn(app, tagged(QStringLiteral("about"), loop), [](const QJsonObject& s) {
            return pixels(shownWindow(s, "about").value("frame").toArray()).adjusted(16, 16, -16, -16);
        });
    }
};
}
using RealClockScene::RealClockE2ETest;

QTEST_MAIN(RealClockE2ETest)
#include "RealClockE2ETest.moc"
