// The lock road on the running application: the session locks, the widget layer's
// panel covers the main screen and the notch hands over to the lock activity; the
// unlock plays its sound, fades the layer and takes the panel and activity away.
#include "e2e/AppProcess.h"
#include "e2e/Desktop.h"
#include "e2e/PixelChecks.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace LockScreenScene {
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}},)"
    R"({"uuid":"5E8F1A20-4B3C-4D2E-9F10-AA11BB22CC33","name":"Side","frame":[1512,0,1920,1080],"main":false}])");

const QString kMainScreen = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");

const QString kAirPods = QStringLiteral(
    R"({"uid":"aa-bb-cc-dd-ee-ff:output","name":"AirPods Pro","transport":"bluetooth","modelUID":"2014 004c",)"
    R"("batteryLevels":{"left":80,"right":60}})");
const QString kStore = QStringLiteral(
    R"({"status":"notDetermined","grantOnRequest":true,"calendars":[{"id":"work","title":"Work","color":"#ff383c",)"
    R"("type":"calDAV","account":"me@example.com"}]})");
const QString kReview = QStringLiteral(
    R"([{"id":"review","calendar":"work","title":"Design review","start":"2026-01-05T15:00:00+00:00",)"
    R"("end":"2026-01-05T16:00:00+00:00"}])");

QJsonObject lockState(AppProcess& app) { return app.state().value("lock").toObject(); }
QString liveActivity(AppProcess& app)
{
    return app.state().value("notches").toArray().first().toObject().value("liveActivity").toString();
}
QJsonArray lockWindows(AppProcess& app)
{
    QJsonArray list;
    for (const auto& w : app.state().value("windows").toArray())
        if (w.toObject().value("kind").toString() == "lockScreen" && w.toObject().value("visible").toBool()) list.append(w);
    return list;
}
QString playingTrack()
{
    return QStringLiteral(R"({"bundleIdentifier":"org.example.Player","title":"Evening Tide","artist":"The Stand-ins",)"
                          R"("album":"Record","duration":215,"elapsed":64,"rate":1,"playing":true,"artwork":"%1","pid":4242})")
        .arg(bandedCoverBase64(QColor("#ff6482"), QColor("#5e5ce6"), 60));
}
void lock(AppProcess& app)
{
    app.call("SetSessionLocked", {true});
    app.call("PostDistributedNotification", {"com.apple.screenIsLocked", ""});
    app.call("PostDistributedNotification", {"com.apple.screenLockUIIsShown", ""});
    app.advance(2);
}
void unlock(AppProcess& app)
{
    app.call("SetSessionLocked", {false});
    app.call("PostDistributedNotification", {"com.apple.screenIsUnlocked", ""});
    app.advance(2);
}
// The lock card's player frames (screen points, origin bottom-left).
QJsonObject lockPlayerFrames(AppProcess& app)
{
    for (const auto& p : app.state().value("mediaPlayers").toArray())
        if (p.toObject().value("form").toString() == "translucent") return p.toObject().value("frames").toObject();
    return {};
}
QRectF rectOf(const QJsonValue& frame)
{
    const QJsonArray f = frame.toArray();
    return QRectF(f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble());
}
int unlockSounds(AppProcess& app)
{
    int n = 0;
    for (const auto& s : app.state().value("sounds").toArray()) n += s.toObject().value("name").toString() == "unlock";
    return n;
}

class LockScreenE2ETest : public QObject {
    Q_OBJECT
    std::unique_ptr<AppProcess> m_looks;

private slots:
    void lockAndUnlock()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("WriteSetting", {"allowCalendarWidgetWhenLocked", "true"});
        // What the widgets show: a Focus, AirPods as the output and an event later today.
        app.call("SetFocus", {R"({"identifier":"com.apple.focus.work","symbol":"briefcase.fill","tint":"systemPurpleColor","name":"Office"})"});
        app.call("SetBluetoothAuthorization", {"allowedAlways"});
        app.call("SetOutputDevice", {kAirPods});
        app.call("SetCalendarStore", {kStore});
        QCOMPARE(app.call("RequestCalendarAccess").toBool(), true);
        app.call("SetCalendarEvents", {kReview});
        // The Focus and connection notifications run their course first.
        app.advance(10);
        const QJsonObject loginWindow{
            {"preferences", "<plist version=\"1.0\"><dict><key>showsClock</key><false/></dict></plist>"},
            {"touchID", true}};
        app.call("SetLoginWindow", {QString::fromUtf8(QJsonDocument(loginWindow).toJson(QJsonDocument::Compact))});
        app.call("SetUserAccounts", {R"([{"uid":"501","name":"a","shell":"/bin/zsh"},{"uid":"502","name":"b","shell":"/bin/zsh"},{"uid":"503","name":"c","shell":"/bin/zsh"}])"});
        QCOMPARE(lockState(app).value("isLocked").toBool(), false);
        QVERIFY(lockWindows(app).isEmpty());

        app.call("SetSessionLocked", {true});
        app.call("PostDistributedNotification", {"com.apple.screenIsLocked", ""});
        app.call("PostDistributedNotification", {"com.apple.screenLockUIIsShown", ""});
        app.advance(0.1);
        QJsonObject lock = lockState(app);
        QCOMPARE(lock.value("isLocked").toBool(), true);
        QCOMPARE(lock.value("isVisible").toBool(), true);
        QCOMPARE(lock.value("hasClock").toBool(), false);
        QCOMPARE(lock.value("userAccountCount").toInt(), 3);
        const QJsonArray windows = lockWindows(app);
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first().toObject().value("frame").toArray(), QJsonArray({0, 0, 1512, 982}));
        QVERIFY(liveActivity(app) != "isLocked");
        app.advance(0.11);
        QCOMPARE(liveActivity(app), "isLocked");
        app.advance(0.5);
        QVERIFY(!app.screenshot(QStringLiteral("lock-screen-locked.png")).isNull());

        app.call("SetSessionLocked", {false});
        app.call("PostDistributedNotification", {"com.apple.screenIsUnlocked", ""});
        app.advance(0.01);
        QCOMPARE(unlockSounds(app), 1);
        lock = lockState(app);
        QCOMPARE(lock.value("isLocked").toBool(), false);
        QCOMPARE(lock.value("isVisible").toBool(), false);
        QCOMPARE(lock.value("widgetNotificationVisible").toBool(), false);
        QCOMPARE(lockWindows(app).size(), 1);   // fading
        app.advance(0.16);
        QVERIFY(lockWindows(app).isEmpty());
        QCOMPARE(liveActivity(app), "isLocked");
        app.advance(0.32);   // 0.475 s after the unlock, nothing to restore
        QCOMPARE(liveActivity(app), "none");
        QVERIFY(!app.screenshot(QStringLiteral("lock-screen-unlocked.png")).isNull());
    }

    // The glass card over a near-white and over a dark wallpaper: the light scheme
    // draws the player's title dark, the dark one light, and the card's rounded
    // corners show the screen beneath while the middle of its edges is glass.
    void glassCardFollowsTheWallpaper()
    {
        constexpr double top = 982;
        AppProcess app({"ORVANE_SIM_SCREENS=" + kMainScreen, "ORVANE_SIM_SYSTEM_VERSION=26.0"});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("helper").toObject().value("observing").toBool(), 15000);
        app.call("SetNowPlaying", {playingTrack()});
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("nowPlaying").toObject().value("artwork").isNull(), 10000);
        app.advance(3);

        struct Scene { const char* wallpaper; bool nearlyWhite; const char* picture; };
        for (const Scene& scene : {Scene{"#fbfbfb", true, "lock-card-glass-light.png"},
                                   Scene{"#1d2733", false, "lock-card-glass-dark.png"}}) {
            app.call("SetWallpaper", {QStringLiteral(R"({"color":"%1"})").arg(scene.wallpaper)});
            lock(app);
            QCOMPARE(lockState(app).value("isWallpaperNearlyWhite").toBool(), scene.nearlyWhite);
            const QJsonObject frames = lockPlayerFrames(app);
            QVERIFY2(!frames.isEmpty(), QJsonDocument(app.state().value("mediaPlayers").toArray()).toJson());
            const QImage shot = app.screenshot(QString::fromLatin1(scene.picture).replace("card", "screen"));
            QVERIFY(!shot.isNull());
            const double scale = displayScale;
            // The card: 18 points left of the artwork, 16 above it, 345 wide.
            const QRectF art = rectOf(frames.value("artwork"));
            const QRectF play = rectOf(frames.value("playPause"));
            const double left = art.left() - 18, cardTop = art.bottom() + 16, bottom = play.top() - 14;
            const QRect crop(int((left - 8) * scale), int((top - cardTop - 8) * scale), int((345 + 16) * scale),
                             int((cardTop - bottom + 16) * scale));
            QVERIFY(shot.copy(crop).save(artifactPath(QString::fromLatin1(scene.picture))));

            auto at = [&](double x, double y) { return shot.pixelColor(int(x * scale), int((top - y) * scale)); };
            const QColor screen = at(left - 4, cardTop - 2);
            QCOMPARE(at(left + 2, cardTop - 2), screen);                  // a corner lets the screen through
            QVERIFY(at(left + 345 / 2.0, cardTop - 2) != screen);          // the edge's middle is glass
            const int glass = at(left + 345 / 2.0, cardTop - 6).lightness();
            // The darkest and the lightest pixel of the titles, against the glass beside them.
            const QRectF title = rectOf(frames.value("title"));
            int darkest = 255, lightest = 0;
            for (double y = title.top() + 2; y < title.bottom() - 2; y += 0.5)
                for (double x = title.left() + 2; x < title.left() + 60; x += 0.5) {
                    darkest = std::min(darkest, at(x, y).lightness());
                    lightest = std::max(lightest, at(x, y).lightness());
                }
            const QString seen = QStringLiteral("darkest %1, lightest %2, glass %3").arg(darkest).arg(lightest).arg(glass);
            if (scene.nearlyWhite) QVERIFY2(darkest < glass - 40 && lightest < glass + 40, qPrintable(seen));
            else QVERIFY2(lightest > glass + 40 && darkest > glass - 40, qPrintable(seen));
            unlock(app);
        }
    }

    // Locked, with a track playing and the player's volume row on, a volume key
    // changes the level without the HUD: the lock screen's player shows it. With
    // the row off, the HUD comes over the lock screen as ever.
    void lockScreenPlayerShowsTheVolumeChange()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kMainScreen});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("WriteSetting", {"enableVolume", "true"});
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("helper").toObject().value("observing").toBool(), 15000);
        app.call("SetNowPlaying", {playingTrack()});
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("nowPlaying").toObject().value("artwork").isNull(), 10000);
        app.advance(3);
        lock(app);
        app.advance(3);
        QVERIFY(!lockPlayerFrames(app).isEmpty());

        for (const bool row : {true, false}) {
            app.call("WriteSetting", {"showVolumeControl", row ? "true" : "false"});
            app.advance(0.5);
            const double before = app.state().value("volume").toObject().value("level").toDouble();
            app.call("PressKey", {QStringLiteral("volumeUp"), false, QString()});
            app.advance(1);   // past the live activity's making way for a HUD
            const QJsonObject state = app.state();
            QVERIFY(state.value("volume").toObject().value("level").toDouble() > before);
            QCOMPARE(state.value("notches").toArray().first().toObject().value("notification").toString(),
                     row ? QStringLiteral("none") : QStringLiteral("didChangeVolume"));
            app.advance(3);
        }
    }

    // The card's player readable in every look, appearance and wallpaper, on the
    // display's own pixels: its title and artist, its times and its transport.
    void playerReadableInEveryLook_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QString>("wallpaper");
        QTest::newRow("before 26, light") << "15.0" << "glass" << "light" << "#1d2733";
        QTest::newRow("before 26, dark") << "15.0" << "glass" << "dark" << "#1d2733";
        QTest::newRow("frosted on 26, light") << "26.0" << "frosted" << "light" << "#1d2733";
        QTest::newRow("frosted on 26, dark") << "26.0" << "frosted" << "dark" << "#1d2733";
        QTest::newRow("glass on 26, dark wallpaper") << "26.0" << "glass" << "light" << "#1d2733";
        QTest::newRow("clear on 26, dark wallpaper") << "26.0" << "clear" << "light" << "#1d2733";
    }
    void playerReadableInEveryLook()
    {
        QFETCH(QString, system);
        QFETCH(QString, style);
        QFETCH(QString, appearance);
        QFETCH(QString, wallpaper);
        // One run for the whole table: each lock builds its card anew, so a row's
        // version and settings are what that card is made with.
        if (!m_looks) {
            m_looks = std::make_unique<AppProcess>(QStringList{"ORVANE_SIM_SCREENS=" + kMainScreen});
            QVERIFY2(m_looks->startPastOnboarding(), qPrintable(m_looks->output()));
            QTRY_VERIFY_WITH_TIMEOUT(m_looks->state().value("helper").toObject().value("observing").toBool(), 15000);
            m_looks->call("SetNowPlaying", {playingTrack()});
            QTRY_VERIFY_WITH_TIMEOUT(!m_looks->state().value("nowPlaying").toObject().value("artwork").isNull(), 10000);
            m_looks->advance(3);
        }
        AppProcess& app = *m_looks;
        app.call("SetSystemVersion", {system});
        app.call("WriteSetting", {"nowPlayingStyle", QStringLiteral("\"%1\"").arg(style)});
        app.call("SetAppearance", {appearance});
        app.call("SetWallpaper", {QStringLiteral(R"({"color":"%1"})").arg(wallpaper)});
        app.advance(0.5);   // the settings reach the card's model before it is made
        // The system's lock screen shows the wallpaper behind the layer: the display's
        // desktop stands in for it, so the card is read over what a user would see.
        QVERIFY(Desktop::paint(QColor(wallpaper)));
        const auto greyAgain = qScopeGuard([] { Desktop::paint(QColor(0x80, 0x80, 0x80)); });
        lock(app);
        const QJsonObject frames = lockPlayerFrames(app);
        QVERIFY2(!frames.isEmpty(), QJsonDocument(app.state().value("mediaPlayers").toArray()).toJson());
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-z0-9]+"), "-");
        const QString name = QStringLiteral("lock-player-%1.png").arg(tag);
        const QImage shot = app.screenshot(name);
        QVERIFY(!shot.isNull());
        // Screen points (origin bottom-left) to the display's pixels, the main screen at the origin.
        auto box = [](const QRectF& r) {
            return QRectF(r.left(), 982 - r.bottom(), r.width(), r.height()).toAlignedRect();
        };
        const QRectF titles = rectOf(frames.value("title"));
        const QRectF progress = rectOf(frames.value("progress"));
        // The titles' frame holds the title over the artist; the progress row holds the times at its ends.
        // The title is the card's main text. The artist and the times are drawn in the scheme's grey at
        // part strength, dimmer by design (the artist reads about 3:1 on the light material over a dark
        // wallpaper), and the transport's symbols are controls, held to the bar for what is not text.
        struct Part { const char* what; QRectF area; double least; };
        const Part parts[] = {
            {"title", QRectF(titles.left(), titles.bottom() - titles.height() * 0.5, 120, titles.height() * 0.5), 4.5},
            {"artist", QRectF(titles.left(), titles.top(), 120, titles.height() * 0.28), 2.5},
            {"elapsed time", QRectF(progress.left() - 2, progress.top() - 2, 38, progress.height() + 4), 1.8},
            {"remaining time", QRectF(progress.right() - 40, progress.top() - 2, 42, progress.height() + 4), 1.8},
            {"play and pause", rectOf(frames.value("playPause")), 3},
            {"next", rectOf(frames.value("next")), 3},
        };
        for (const Part& part : parts) {
            const PixelChecks::Reading reading = PixelChecks::read(shot, box(part.area));
            QVERIFY2(reading.ratio >= part.least, qPrintable(QStringLiteral("%1: %2").arg(part.what, reading.describe())));
        }
        unlock(app);
    }
    void cleanupTestCase() { m_looks.reset(); }

    void badArgumentsAreRefused()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.start(), qPrintable(app.output()));
        QVERIFY(app.callError("SetLoginWindow", {R"({"hangs":1})"}).contains("hangs"));
        QVERIFY(app.callError("SetUserAccounts", {R"([{"uid":501}])"}).contains("[0].uid"));
        QVERIFY(app.callError("SetUserAccounts", {"[]"}).isEmpty());
        QVERIFY(lockState(app).contains("widgetNotificationVisible"));
    }
};
}
using LockScreenScene::LockScreenE2ETest;

QTEST_MAIN(LockScreenE2ETest)
#include "LockScreenE2ETest.moc"
