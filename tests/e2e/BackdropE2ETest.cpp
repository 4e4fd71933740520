// The backdrop behind the notch on the running application: the shade around
// the open notch and the contrast outline that follows the luminance measured
// under the notch.
#include "e2e/AppProcess.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>

namespace {
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");
constexpr double kTop = 982;

QString power(int level, bool pluggedIn)
{
    return QStringLiteral(R"({"internal":true,"level":%1,"charging":%2,"pluggedIn":%2,"lowPowerMode":false})")
        .arg(level)
        .arg(pluggedIn ? "true" : "false");
}

QJsonObject notch(AppProcess& app) { return app.state().value("notches").toArray().first().toObject(); }

QString playingTrack()
{
    return QStringLiteral(R"({"bundleIdentifier":"org.example.Player","title":"Title","artist":"Artist","album":"Record",)"
                          R"("duration":215,"elapsed":12,"rate":1,"playing":true,"artwork":"%1","pid":4242})")
        .arg(bandedCoverBase64(QColor("#d35400"), QColor("#8e44ad"), 60));
}

// The pixels of a region (screen points) that differ between two pictures.
int changedPixels(const QImage& a, const QImage& b, const QRectF& rect)
{
    const double scale = displayScale;
    int n = 0;
    for (int y = int((kTop - rect.bottom()) * scale); y < int((kTop - rect.top()) * scale); ++y)
        for (int x = int(rect.left() * scale); x < int(rect.right() * scale); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}
QByteArray dump(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The lightness at a point (screen points, origin bottom-left).
int lightnessAt(const QImage& image, double x, double y)
{
    const double scale = displayScale;
    return image.pixelColor(int(x * scale), int((kTop - y) * scale)).lightness();
}

// The pixels of a region (screen points) whose green leads both other channels.
int greenish(const QImage& image, const QRectF& rect)
{
    const double scale = displayScale;
    int n = 0;
    for (int y = int((kTop - rect.bottom()) * scale); y < int((kTop - rect.top()) * scale); ++y)
        for (int x = int(rect.left() * scale); x < int(rect.right() * scale); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.green() > c.red() + 6 && c.green() > c.blue() + 6;
        }
    return n;
}
}

class BackdropE2ETest : public QObject {
    Q_OBJECT
private slots:
    // Over a black backdrop a charging notification draws the outline in green at
    // full tinted strength once its fade is over; a brighter backdrop fades it out.
    void outlineFollowsTheBackdrop()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens, "ORVANE_SIM_POWER=" + power(29, false),
                        "ORVANE_SIM_SYSTEM_VERSION=26.0"});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetBackdropLuminance", {"0.0"});
        QJsonObject n = notch(app);
        QCOMPARE(n.value("lumaReaderCount").toInt(), 0);   // nothing to outline yet
        QCOMPARE(n.value("outlineOpacity").toDouble(), 0.0);

        app.call("SetPowerSource", {power(29, true)});
        // The readers come with the notification and measure at once.
        for (int i = 0; i < 40 && notch(app).value("lumaReaderCount").toInt() == 0; ++i) app.advance(0.025);
        n = notch(app);
        QCOMPARE(n.value("notification").toString(), "isCharging");
        QCOMPARE(n.value("lumaReaderCount").toInt(), 2);
        QCOMPARE(n.value("backdropLuminance").toDouble(), 0.0);
        app.advance(0.2);
        const double midway = notch(app).value("outlineOpacity").toDouble();
        QVERIFY2(midway > 0.01 && midway < 0.17, dump(notch(app)));
        app.advance(0.25);
        n = notch(app);
        QVERIFY2(std::abs(n.value("outlineOpacity").toDouble() - 0.175) < 1e-6, dump(n));
        const QImage shot = app.screenshot(QStringLiteral("backdrop-outline-green.png"));
        QVERIFY(!shot.isNull());
        // The band along the notch's bottom edge, just under it.
        const QJsonArray frame = n.value("drawnFrame").toArray();
        const QRectF below(frame[0].toDouble() + 20, frame[1].toDouble() - 1.5, frame[2].toDouble() - 40, 1.5);
        QVERIFY2(greenish(shot, below) > 10, qPrintable(QString::number(greenish(shot, below))));

        app.call("SetBackdropLuminance", {"0.2"});
        app.advance(0.05);
        QVERIFY(std::abs(notch(app).value("backdropLuminance").toDouble() - 0.2) < 1e-6);
        app.advance(0.4);
        QCOMPARE(notch(app).value("outlineOpacity").toDouble(), 0.0);

        // Protected content is not measured: no luminance, no outline.
        app.call("SetBackdropLuminance", {"null"});
        app.advance(0.05);
        QVERIFY(notch(app).value("backdropLuminance").isNull());
        // Out of range or not a number: refused, and the last value stays.
        QVERIFY(!app.callError("SetBackdropLuminance", {"1.5"}).isEmpty());
        QVERIFY(!app.callError("SetBackdropLuminance", {"\"dark\""}).isEmpty());
        QVERIFY(notch(app).value("backdropLuminance").isNull());
    }

    // On system 15 no reader runs and no outline shows, whatever the backdrop.
    void baselineSystemDrawsNoOutline()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens, "ORVANE_SIM_POWER=" + power(29, false)});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetBackdropLuminance", {"0.0"});
        app.call("SetPowerSource", {power(29, true)});
        app.advance(0.6);
        const QJsonObject n = notch(app);
        QCOMPARE(n.value("notification").toString(), "isCharging");
        QCOMPARE(n.value("lumaReaderCount").toInt(), 0);
        QCOMPARE(n.value("outlineOpacity").toDouble(), 0.0);
        QVERIFY(n.value("backdropLuminance").isNull());
    }

    // The open notch shades the desktop around it, most under the notch and
    // fading out over the feathered margin; closed, nothing is shaded.
    void shadeAroundTheOpenNotch()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens, "ORVANE_SIM_SYSTEM_VERSION=26.0"});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        const QImage closed = app.screenshot(QStringLiteral("backdrop-closed.png"));
        const int grey = lightnessAt(closed, 756, 600);
        QCOMPARE(lightnessAt(closed, 756, kTop - 250), grey);

        app.call("Click", {756.0, kTop - 10, 0});
        app.advance(1);
        QJsonObject n = notch(app);
        QVERIFY2(n.value("isExpanded").toBool(), dump(n));
        QCOMPARE(n.value("lumaReaderCount").toInt(), 2);
        const QImage open = app.screenshot(QStringLiteral("backdrop-fill.png"));
        const QJsonArray frame = n.value("drawnFrame").toArray();
        const double bottom = frame[1].toDouble();
        const double right = frame[0].toDouble() + frame[2].toDouble();
        // Darker just beside and just under the notch than far from it.
        const int beside = lightnessAt(open, right + 10, kTop - 40);
        const int under = lightnessAt(open, 756, bottom - 10);
        const int far = lightnessAt(open, 756, 300);
        QCOMPARE(far, grey);
        QVERIFY2(beside < grey - 10, qPrintable(QStringLiteral("%1 vs %2").arg(beside).arg(grey)));
        QVERIFY2(under < grey - 10, qPrintable(QStringLiteral("%1 vs %2").arg(under).arg(grey)));
        // Feathered: lighter at the edge of the margin than next to the notch.
        QVERIFY(lightnessAt(open, right + 80, kTop - 40) > beside);

        // The shade is the blur layer's, not the notch's own shadow: without the setting it is gone.
        app.call("WriteSetting", {"progressiveBlur", "false"});
        app.advance(0.5);
        const QImage unshaded = app.screenshot(QStringLiteral("backdrop-fill-off.png"));
        QVERIFY2(lightnessAt(unshaded, right + 10, kTop - 40) > beside + 10,
                 qPrintable(QStringLiteral("%1 vs %2").arg(lightnessAt(unshaded, right + 10, kTop - 40)).arg(beside)));
    }

    // A sideways swipe over the playing notch draws the skip chevron at the side it
    // heads to while the fingers are down, and it is gone once the swipe has ended.
    void sidewaysSwipeShowsItsChevron()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value("helper").toObject().value("observing").toBool(), 15000);
        app.call("SetNowPlaying", {playingTrack()});
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value("nowPlaying").toObject().value("artwork").isNull(), 10000);
        app.advance(3);
        QJsonObject n = notch(app);
        QCOMPARE(n.value("liveActivity").toString(), QStringLiteral("isPlaying"));
        const QJsonArray frame = n.value("drawnFrame").toArray();
        const QRectF drawn(frame[0].toDouble(), frame[1].toDouble(), frame[2].toDouble(), frame[3].toDouble());

        app.call("MovePointer", {756.0, kTop - 19});
        app.advance(0.5);
        const QImage before = app.screenshot(QStringLiteral("notch-chevron-before.png"));
        QVERIFY(!before.isNull());

        app.call("Scroll", {-6.0, 0.0, QStringLiteral("began"), true});
        for (int i = 0; i < 3; ++i) {
            app.call("Scroll", {-4.0, 0.0, QStringLiteral("changed"), true});
            app.advance(0.016);
        }
        app.advance(0.2);
        const QImage during = app.screenshot(QStringLiteral("notch-chevron-mid-swipe.png"));
        QVERIFY(!during.isNull());
        // The chevron sits in one of the notch's end columns.
        const QRectF leading(drawn.left(), drawn.top(), 40, drawn.height());
        const QRectF trailing(drawn.right() - 40, drawn.top(), 40, drawn.height());
        const int changed = changedPixels(before, during, leading) + changedPixels(before, during, trailing);
        QVERIFY2(changed > 20, qPrintable(QString::number(changed)));

        app.call("Scroll", {0.0, 0.0, QStringLiteral("ended"), true});
        app.advance(1.5);
        QVERIFY(!app.screenshot(QStringLiteral("notch-chevron-after.png")).isNull());
    }
};

QTEST_GUILESS_MAIN(BackdropE2ETest)
#include "BackdropE2ETest.moc"
