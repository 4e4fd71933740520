#include "e2e/AppProcess.h"
#include "e2e/Desktop.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

// On an X server without a compositing manager a transparent pixel shows black.
// The notch panel is shaped to the notch as drawn, the lock-screen layer to its
// widgets, and the backdrop panel, whose shade is translucent by design, stays
// unmapped: a white desktop shows through around what they draw.
// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace UncompositedScene {
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");
constexpr double kTop = 982;
constexpr double kCentre = 756;

QColor at(const QImage& image, double x, double y)
{
    return image.pixelColor(int(x * displayScale), int((kTop - y) * displayScale));
}

bool isWhite(const QColor& c) { return c.red() > 245 && c.green() > 245 && c.blue() > 245; }
bool isDark(const QColor& c) { return c.lightness() < 40; }

QJsonObject notch(AppProcess& app) { return app.state().value("notches").toArray().first().toObject(); }

bool backdropShown(AppProcess& app)
{
    for (const QJsonValue& w : app.state().value("windows").toArray())
        if (w.toObject().value("kind").toString() == "notchBackdropPanel" && w.toObject().value("visible").toBool())
            return true;
    return false;
}

class UncompositedE2ETest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A white desktop, so anything the notch's windows leave black shows.
        QVERIFY(Desktop::paint(Qt::white));
    }

    void desktopShowsAroundTheNotch_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::newRow("closed") << "closed";
        QTest::newRow("volume HUD") << "hud";
        QTest::newRow("open") << "open";
        QTest::newRow("opening") << "opening";
    }

    void desktopShowsAroundTheNotch()
    {
        QFETCH(QString, scene);
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=") + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("WriteSetting", {QStringLiteral("enableVolume"), QStringLiteral("true")});
        if (scene == "hud") {
            app.call("ShowNotification", {QStringLiteral("didChangeVolume"), QString(), 5.0});
            app.advance(1);
        } else if (scene == "open" || scene == "opening") {
            app.call("Click", {kCentre, kTop - 10, 0});
            app.advance(scene == "open" ? 1.5 : 0.12);
        } else {
            app.advance(1);
        }
        const QJsonObject n = notch(app);
        QVERIFY2(scene != "hud" || n.value("notification").toString() == "didChangeVolume", QJsonDocument(n).toJson());
        QVERIFY2(scene != "open" || n.value("isExpanded").toBool(), QJsonDocument(n).toJson());
        QVERIFY(!backdropShown(app));

        const QImage shot = app.screenshot(QStringLiteral("uncomposited-%1.png").arg(scene));
        QVERIFY(!shot.isNull());
        const QJsonArray frame = n.value("drawnFrame").toArray();
        const QRectF drawn(frame[0].toDouble(), frame[1].toDouble(), frame[2].toDouble(), frame[3].toDouble());
        // The notch is there: its top middle, over the camera housing, is black.
        QVERIFY2(isDark(at(shot, kCentre, kTop - 4)), qPrintable(at(shot, kCentre, kTop - 4).name()));
        // Around it the desktop, where its shadow and backdrop would be with a compositor.
        const QList<QPointF> around{
            {drawn.left() - 14, drawn.center().y()},   {drawn.right() + 14, drawn.center().y()},
            {kCentre, drawn.top() - 14},               {kCentre, drawn.top() - 60},
            {kCentre - 300, kTop - 5},                 {kCentre + 300, kTop - 5},
            {kCentre - 300, kTop - 310},               {kCentre + 300, kTop - 310},
        };
        for (const QPointF& p : around)
            QVERIFY2(isWhite(at(shot, p.x(), p.y())),
                     qPrintable(QStringLiteral("%1 at (%2, %3) around %4").arg(at(shot, p.x(), p.y()).name())
                                    .arg(p.x()).arg(p.y()).arg(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)))));
    }

    // The lock-screen layer covers the screen and draws only its widgets: around the
    // now-playing card the desktop shows, and the card itself is drawn.
    void desktopShowsAroundTheLockScreenWidgets()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=") + kScreens, QStringLiteral("ORVANE_SIM_SYSTEM_VERSION=26.0")});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("helper").toObject().value("observing").toBool(), 15000);
        app.call("SetNowPlaying", {QStringLiteral(R"({"bundleIdentifier":"org.example.Player","title":"Evening Tide",)"
                                                  R"("artist":"The Stand-ins","duration":215,"elapsed":64,"rate":1,)"
                                                  R"("playing":true,"artwork":"%1","pid":4242})")
                                       .arg(bandedCoverBase64(QColor("#ff6482"), QColor("#5e5ce6"), 60))});
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("nowPlaying").toObject().value("artwork").isNull(), 10000);
        app.call("SetSessionLocked", {true});
        app.call("PostDistributedNotification", {"com.apple.screenIsLocked", ""});
        app.call("PostDistributedNotification", {"com.apple.screenLockUIIsShown", ""});
        app.advance(2);
        QJsonArray players = app.state().value("mediaPlayers").toArray();
        QJsonObject frames;
        for (const QJsonValue& p : players)
            if (p.toObject().value("form").toString() == "translucent") frames = p.toObject().value("frames").toObject();
        QVERIFY2(!frames.isEmpty(), QJsonDocument(players).toJson());
        const QJsonArray art = frames.value("artwork").toArray();
        const QRectF artwork(art[0].toDouble(), art[1].toDouble(), art[2].toDouble(), art[3].toDouble());

        const QImage shot = app.screenshot(QStringLiteral("uncomposited-lock.png"));
        QVERIFY(!shot.isNull());
        // The cover's top band is drawn; the screen's corners and the space above the card are the desktop.
        const QColor cover = at(shot, artwork.center().x(), artwork.bottom() - 4);
        QVERIFY2(cover.red() > 200 && cover.green() < 150, qPrintable(cover.name()));
        for (const QPointF& p : QList<QPointF>{{20, 20}, {1490, 20}, {20, kTop - 60}, {artwork.center().x(), artwork.bottom() + 120}})
            QVERIFY2(isWhite(at(shot, p.x(), p.y())),
                     qPrintable(QStringLiteral("%1 at (%2, %3)").arg(at(shot, p.x(), p.y()).name()).arg(p.x()).arg(p.y())));
    }

    // The widget strip is white symbols and text over nothing: over a blue desktop its
    // letters are drawn, and between and around them the desktop shows, never black.
    void lockScreenStripShowsOnlyItsGlyphs()
    {
        const QColor desktop("#2f6db5");
        QVERIFY(Desktop::paint(desktop));
        const auto restore = qScopeGuard([] { Desktop::paint(Qt::white); });
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=") + kScreens,
                        QStringLiteral(R"(ORVANE_SIM_POWER={"internal":true,"level":75,"charging":false,)"
                                       R"("pluggedIn":false,"lowPowerMode":false})")});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetFocus", {QStringLiteral(R"({"identifier":"com.apple.donotdisturb.mode.default"})")});
        app.advance(10);   // the Focus notification runs its course
        app.call("SetSessionLocked", {true});
        app.call("PostDistributedNotification", {"com.apple.screenIsLocked", ""});
        app.call("PostDistributedNotification", {"com.apple.screenLockUIIsShown", ""});
        app.advance(2);
        QVERIFY(app.state().value("lock").toObject().value("isVisible").toBool());

        const QImage shot = app.screenshot(QStringLiteral("uncomposited-lock-strip.png"));
        QVERIFY(!shot.isNull());
        // The strip's band, well below the notch and its padlock, across the middle of the screen.
        int black = 0, letters = 0, desktopShown = 0;
        for (double y = kTop - 320; y < kTop - 230; y += 1)
            for (double x = 300; x < 1212; x += 1) {
                const QColor c = at(shot, x, y);
                black += isDark(c);
                letters += isWhite(c);
                desktopShown += std::abs(c.red() - desktop.red()) + std::abs(c.green() - desktop.green())
                                    + std::abs(c.blue() - desktop.blue()) < 12;
            }
        QVERIFY2(black == 0, qPrintable(QStringLiteral("%1 black pixels").arg(black)));
        QVERIFY2(letters > 100, qPrintable(QStringLiteral("%1 white pixels").arg(letters)));
        QVERIFY2(desktopShown > 90 * 900, qPrintable(QStringLiteral("%1 desktop pixels").arg(desktopShown)));
    }
};
}
using UncompositedScene::UncompositedE2ETest;

QTEST_GUILESS_MAIN(UncompositedE2ETest)
#include "UncompositedE2ETest.moc"
