#include "e2e/AppProcess.h"
#include "Orvane/Updates/LoopbackServer.h"
#include "Orvane/Updates/TestSigningKey.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <csignal>
#include <functional>

// A busy or suspended machine stops the program for a while and then lets it run
// on: its clock has jumped when the next frame is drawn. With each window that
// animates without end open in turn (every onboarding page, the introduction and
// the About window lit by the pointer, the update window in the dark appearance,
// the expanded view playing a track, every settings pane), the program is stopped
// for two seconds on the real clock, under Qt's default render loop, and must
// answer again, draw a frame of its latest state (kept as a picture) and answer
// once more. The scene's helpers and its test class have a namespace of their own,
// so the scenes compile together as one unit whatever names their helpers share.
namespace StallScene {

// How long the program is held stopped: longer than a frame by far, as a loaded
// machine, a debugger or a suspended session stops it.
constexpr int kStallMs = 2000;

const QString kMainScreen = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","frame":[0,0,1512,982],"builtIn":true,"main":true,)"
    R"("scale":2,"safeAreaTop":32,"auxLeftWidth":662,"auxRightWidth":662}])");

QJsonObject shownWindow(const QJsonObject& state, const QString& kind)
{
    for (const auto& w : state.value("windows").toArray())
        if (w.toObject().value("kind").toString() == kind && w.toObject().value("visible").toBool()) return w.toObject();
    return {};
}

bool revealed(const QJsonObject& state, const QString& kind)
{
    return shownWindow(state, kind).value("opacity").toDouble() == 1;
}

QJsonObject control(const QJsonObject& state, const QString& kind, const QString& id)
{
    for (const auto& c : shownWindow(state, kind).value("controls").toArray())
        if (c.toObject().value("id").toString() == id) return c.toObject();
    return {};
}

// The centre of a frame in screen points (origin bottom-left), for MovePointer and Click.
QPointF centre(const QJsonArray& f)
{
    return {f[0].toDouble() + f[2].toDouble() / 2, f[1].toDouble() + f[3].toDouble() / 2};
}

// Waits on a condition of the program's state, on the real clock.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs) return false;
        QTest::qWait(50);
    }
    return true;
}

// The scheduling state of a process as the kernel reports it ('T' when stopped).
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return '?';
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold spaces; the state follows its closing one.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
}

int pads(AppProcess& app)
{
    int count = 0;
    for (const auto& s : app.state().value("sounds").toArray())
        if (s.toObject().value("name").toString() == "pad") ++count;
    return count;
}

// Stops the program for kStallMs and lets it run on: it must answer, present a frame
// of its latest state (the picture, kept as `name`) and answer again.
void stallAndExpectLife(AppProcess& app, const QString& name)
{
    const qint64 pid = app.process().processId();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
    QVERIFY2(waitFor([&] { return processState(pid) == 'T'; }, 5000), qPrintable(name + ": the program did not stop"));
    // The stall itself, not a wait for anything: its length is what the scene varies.
    QTest::qWait(kStallMs);
    QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
    QVERIFY2(!app.call("Ping").toString().isEmpty(), qPrintable(name + ": no answer after the stall"));
    // A Screenshot waits until every shown window has presented a frame of its state:
    // frames drawn after the clock jumped.
    const QImage shot = app.screenshot(QStringLiteral("stall-%1.png").arg(name));
    QVERIFY2(!shot.isNull(), qPrintable(name + ": no picture after the stall"));
    QVERIFY2(!app.call("Ping").toString().isEmpty(), qPrintable(name + ": no answer after drawing"));
    QCOMPARE(app.process().state(), QProcess::Running);
}

QString playingTrack()
{
    return QStringLiteral(R"({"bundleIdentifier":"org.example.Player","title":"Evening Tide","artist":"The Stand-ins",)"
                          R"("album":"Record","duration":215,"elapsed":64,"rate":1,"playing":true,"artwork":"%1","pid":4242})")
        .arg(bandedCoverBase64(QColor("#ff6482"), QColor("#5e5ce6"), 60));
}

QByteArray feed(const TestSigningKey& key, const QUrl& asset, const QByteArray& archive)
{
    return "{\"id\":3,\"tag_name\":\"9.0.0\",\"name\":\"Orvane v9.0.0 (900)\",\"published_at\":\"2026-01-01T00:00:00Z\","
           "\"sections\":[{\"marker\":\"\\u2728\",\"items\":[\"A calmer notch.\"]}],"
           "\"assets\":[{\"name\":\"Orvane.zip\",\"url\":\""
        + asset.toEncoded() + "\",\"sha256\":\"" + TestSigningKey::sha256Hex(archive) + "\",\"signature\":\""
        + key.sign(archive).toBase64() + "\"}]}";
}

class StallE2ETest : public QObject {
    Q_OBJECT
private slots:
    // A first launch: each onboarding page, then the introduction lit by the pointer.
    void onboarding()
    {
        AppProcess app({QStringLiteral("ORVANE_CLOCK="), QStringLiteral("ORVANE_SIM_SCREENS=") + kMainScreen});
        QVERIFY2(app.start(), qPrintable(app.output()));
        app.call("SetCalendarStore", {QStringLiteral(R"({"status":"notDetermined","grantOnRequest":true,"calendars":[]})")});
        app.call("SetAccessibilityTrust", {false});
        const auto page = [&app] { return app.state().value("onboarding").toObject().value("page").toString(); };
        for (const QString name : {"music", "browser", "calendar", "bluetooth", "accessibility"}) {
            QVERIFY2(waitFor([&] { return page() == name && revealed(app.state(), "onboarding"); }), qPrintable(page()));
            stallAndExpectLife(app, QStringLiteral("onboarding-") + name);
            if (QTest::currentTestFailed()) return;
            const QJsonObject button = control(app.state(), "onboarding", "continue");
            QVERIFY2(button.value("enabled").toBool(), qPrintable(name));
            const QPointF at = centre(button.value("frame").toArray());
            app.call("MovePointer", {at.x(), at.y()});
            app.call("Click", {at.x(), at.y(), 0});
            if (name != "accessibility") QVERIFY2(waitFor([&] { return page() != name; }), qPrintable(name));
        }
        // Accessibility was asked for; the user's return leads on.
        QVERIFY(waitFor([&] {
            return app.state().value("onboarding").toObject().value("isWaitingForAccessibilityReturn").toBool();
        }));
        app.call("ActivateApplication", {QStringLiteral("com.pruvelkaston.Orvane")});
        QVERIFY2(waitFor([&] { return page() == "intro" && revealed(app.state(), "onboarding"); }), qPrintable(page()));
        // Once its entrance has played, so the picture shows the whole page.
        QVERIFY(waitFor([&] {
            for (const auto& flag : app.state().value("onboarding").toObject().value("entered").toArray())
                if (!flag.toBool()) return false;
            return true;
        }));
        // The header under the pointer lights the ambiance (its icon stands 24 points below the window's top).
        const QJsonArray window = shownWindow(app.state(), "onboarding").value("frame").toArray();
        const QPointF header(window[0].toDouble() + window[2].toDouble() / 2,
                             window[1].toDouble() + window[3].toDouble() - 24 - 100);
        app.call("MovePointer", {header.x(), header.y()});
        QVERIFY(waitFor([&] { return app.state().value("onboarding").toObject().value("isHovering").toBool(); }));
        stallAndExpectLife(app, QStringLiteral("intro"));
    }

    // Past the first launch: the update window, the About window, the expanded view
    // playing a track and every settings pane.
    void windows()
    {
        LoopbackServer server;
        TestSigningKey key;
        const QByteArray archive = QByteArrayLiteral("PK\x03\x04 not an application ");
        server.json("/updates/latest", 200, feed(key, server.url("/a.zip"), archive));
        AppProcess app({QStringLiteral("ORVANE_CLOCK="), QStringLiteral("ORVANE_SIM_SCREENS=") + kMainScreen,
                        QStringLiteral("ORVANE_UPDATE_BASE_URL=") + server.url().toString()});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));

        // The update window draws its ambiance in the dark appearance.
        app.call("SetAppearance", {QStringLiteral("dark")});
        QVERIFY2(waitFor([&] {
                     const QJsonObject s = app.state();
                     return s.value("update").toObject().value("state").toString() == "available" && revealed(s, "update");
                 }),
                 qPrintable(app.output()));
        stallAndExpectLife(app, QStringLiteral("update"));
        if (QTest::currentTestFailed()) return;
        const QPointF later = centre(control(app.state(), "update", "remindLater").value("frame").toArray());
        app.call("MovePointer", {later.x(), later.y()});
        app.call("Click", {later.x(), later.y(), 0});
        QVERIFY(waitFor([&] { return shownWindow(app.state(), "update").isEmpty(); }));

        // The About window, its header under the pointer (which starts the soft pad).
        app.call("RunCommand", {QStringLiteral("about")});
        QVERIFY(waitFor([&] { return revealed(app.state(), "about"); }));
        const int padsBefore = pads(app);
        const QJsonArray about = shownWindow(app.state(), "about").value("frame").toArray();
        const QPointF header(about[0].toDouble() + about[2].toDouble() / 2,
                             about[1].toDouble() + about[3].toDouble() - 28 - 80);
        app.call("MovePointer", {header.x(), header.y()});
        QVERIFY(waitFor([&] { return pads(app) > padsBefore; }));
        stallAndExpectLife(app, QStringLiteral("about"));
        if (QTest::currentTestFailed()) return;
        app.call("CloseWindow", {QStringLiteral("about")});
        QVERIFY(waitFor([&] { return shownWindow(app.state(), "about").isEmpty(); }));

        // The expanded view with its player running.
        app.call("SetNowPlaying", {playingTrack()});
        const auto notch = [&app] { return app.state().value("notches").toArray().first().toObject(); };
        QVERIFY(waitFor([&] { return notch().value("liveActivity").toString() != "none"; }));
        app.call("MovePointer", {756.0, 972.0});
        app.call("Click", {756.0, 972.0, 0});
        QVERIFY(waitFor([&] {
            for (const auto& p : app.state().value("mediaPlayers").toArray())
                if (p.toObject().value("form").toString() == "full"
                    && !p.toObject().value("frames").toObject().value("title").isNull())
                    return notch().value("isExpanded").toBool();
            return false;
        }));
        stallAndExpectLife(app, QStringLiteral("expanded-player"));
        if (QTest::currentTestFailed()) return;
        QVERIFY(notch().value("isExpanded").toBool());
        app.call("MovePointer", {756.0, 400.0});
        QVERIFY(waitFor([&] { return !notch().value("isExpanded").toBool(); }));

        // Every settings pane a user can open here (the battery pane needs a battery).
        for (const char* tab : {"general", "connectivity", "focus", "display", "sound", "nowPlaying", "calendar",
                                "lockScreen", "about"}) {
            app.call("OpenSettings", {QString::fromLatin1(tab)});
            QVERIFY2(waitFor([&] {
                         const QJsonObject s = app.state();
                         const QJsonObject settings = s.value("settings").toObject();
                         return settings.value("effectiveTab").toString() == tab && !settings.value("pane").toArray().isEmpty()
                             && revealed(s, "settings");
                     }),
                     tab);
            stallAndExpectLife(app, QStringLiteral("settings-%1").arg(tab));
            if (QTest::currentTestFailed()) return;
        }
    }
};
}
using StallScene::StallE2ETest;

QTEST_MAIN(StallE2ETest)
#include "StallE2ETest.moc"
