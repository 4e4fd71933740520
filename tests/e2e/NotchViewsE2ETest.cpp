#include "e2e/AppProcess.h"

#include <QDBusInterface>
#include <QDBusMessage>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace NotchViewsScene {
// A built-in panel with a camera housing (188 by 38 points) and a plain display
// to its right, farther than one X screen reaches: the composed picture spans both,
// its top row at y = 1080.
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}},)"
    R"({"uuid":"5E8F1A20-4B3C-4D2E-9F10-AA11BB22CC33","name":"Plain","frame":[1512,0,1920,1080],"main":false}])");
constexpr double kTop = 1080;

// Whether the pixel at a point (screen points, origin bottom-left) is nearly black.
bool isDark(const QImage& image, double x, double y)
{
    const double scale = image.height() / kTop;
    const QColor c = image.pixelColor(int(x * scale), int((kTop - y) * scale));
    return c.red() < 40 && c.green() < 40 && c.blue() < 40;
}

// Whether a rectangle (screen points, origin bottom-left at its lower-left corner) holds a light pixel.
bool hasLightPixel(const QImage& image, const QRectF& rect)
{
    const double scale = image.height() / kTop;
    for (int y = int((kTop - rect.bottom()) * scale); y < int((kTop - rect.top()) * scale); ++y)
        for (int x = int(rect.left() * scale); x < int(rect.right() * scale); ++x)
            if (QColor(image.pixel(x, y)).lightness() > 200) return true;
    return false;
}

QJsonObject notchOf(AppProcess& app, const QString& uuid)
{
    for (const auto& n : app.state().value("notches").toArray())
        if (n.toObject().value("displayUUID").toString().compare(uuid, Qt::CaseInsensitive) == 0) return n.toObject();
    return {};
}

const QString kBuiltIn = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
const QString kPlain = QStringLiteral("5E8F1A20-4B3C-4D2E-9F10-AA11BB22CC33");

class NotchViewsE2ETest : public QObject {
    Q_OBJECT
private slots:
    void closedNotchOnANotchedAndAPlainScreen()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=") + kScreens});
        QVERIFY2(app.start(), qPrintable(app.output()));
        app.call("WriteSetting", {QStringLiteral("showOnDisplay"), QStringLiteral("\"allDisplays\"")});
        app.advance(2);
        QVERIFY(notchOf(app, kBuiltIn).value("isEnabled").toBool());
        QVERIFY(notchOf(app, kPlain).value("isEnabled").toBool());

        const QImage closed = app.composeWindows(QStringLiteral("notch-closed.png"));
        QVERIFY(!closed.isNull());
        // The notch hangs from the top of the built-in panel, over its camera housing.
        QVERIFY(isDark(closed, 756, 982 - 10));
        QVERIFY(!isDark(closed, 756 - 200, 982 - 10));
        // The plain display draws its pill, 2.5 pt below the top edge, when the
        // controller has something to present (no idle activity wanted by default).
        QVERIFY(isDark(closed, 1512 + 960, kTop - 10));
        QVERIFY(!isDark(closed, 1512 + 960 - 120, kTop - 10));

        // A forced simulated notch is drawn on the plain display as a notch.
        app.call("WriteSetting", {QStringLiteral("forceSimulatedNotch"), QStringLiteral("true")});
        app.advance(2);
        const QImage simulated = app.composeWindows(QStringLiteral("notch-closed-plain-simulated.png"));
        QVERIFY(!simulated.isNull());
        QVERIFY(isDark(simulated, 1512 + 960, kTop - 8));
        QVERIFY(isDark(simulated, 756, 982 - 10));
    }

    void expandsOnClickAndOnHover()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=") + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        // A click on the closed notch expands it.
        app.call("Click", {756.0, 982.0 - 10, 0});
        app.advance(1);
        QVERIFY(notchOf(app, kBuiltIn).value("isExpanded").toBool());
        app.composeWindows(QStringLiteral("notch-expanded.png"));

        // Leaving collapses; with expand-on-hover a rest on the notch opens it again.
        app.call("MovePointer", {756.0, 500.0});
        app.advance(1);
        QVERIFY(!notchOf(app, kBuiltIn).value("isExpanded").toBool());
        app.call("WriteSetting", {QStringLiteral("expandNotchOnHover"), QStringLiteral("true")});
        app.call("WriteSetting", {QStringLiteral("hoverDuration"), QStringLiteral("0.3")});
        app.call("MovePointer", {756.0, 982.0 - 10});
        app.advance(0.2);
        QVERIFY(!notchOf(app, kBuiltIn).value("isExpanded").toBool());
        app.advance(0.5);
        QVERIFY(notchOf(app, kBuiltIn).value("isExpanded").toBool());
    }

    void volumeAndBrightnessHuds()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=") + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("WriteSetting", {QStringLiteral("enableVolume"), QStringLiteral("true")});
        app.call("WriteSetting", {QStringLiteral("enableBrightness"), QStringLiteral("true")});
        app.call("WriteSetting", {QStringLiteral("showVolumePercentage"), QStringLiteral("true")});
        app.call("SetVolume", {0.5, false});
        app.advance(1);

        app.call("ShowNotification", {QStringLiteral("didChangeVolume"), kBuiltIn, 1.5});
        app.advance(0.6);
        QCOMPARE(notchOf(app, kBuiltIn).value("notification").toString(), QStringLiteral("didChangeVolume"));
        const QImage volume = app.composeWindows(QStringLiteral("hud-volume.png"));
        QVERIFY(!volume.isNull());
        // The HUD widens the notch beyond the camera housing on both sides...
        QVERIFY(isDark(volume, 756 - 110, 982 - 6));
        QVERIFY(isDark(volume, 756 + 110, 982 - 6));
        QVERIFY(!isDark(volume, 756 - 200, 982 - 6));
        // ...and draws in it: the speaker on the left, the half-filled bar on the right.
        QVERIFY(hasLightPixel(volume, QRectF(756 - 150, 982 - 32, 50, 30)));
        QVERIFY(hasLightPixel(volume, QRectF(756 + 100, 982 - 32, 50, 30)));

        // It closes after its duration.
        app.advance(2.5);
        QCOMPARE(notchOf(app, kBuiltIn).value("notification").toString(), QStringLiteral("none"));

        app.call("ShowNotification", {QStringLiteral("didChangeBrightness"), kBuiltIn, 1.5});
        app.advance(0.6);
        QCOMPARE(notchOf(app, kBuiltIn).value("notification").toString(), QStringLiteral("didChangeBrightness"));
        const QImage brightness = app.composeWindows(QStringLiteral("hud-brightness.png"));
        QVERIFY(!brightness.isNull());
        QVERIFY(hasLightPixel(brightness, QRectF(756 - 150, 982 - 32, 50, 30)));

        // A kind the notch does not know is refused.
        QDBusInterface control(QStringLiteral("com.pruvelkaston.Orvane.Simulator"), QStringLiteral("/Simulator"),
                               QStringLiteral("com.pruvelkaston.Orvane.Simulator"));
        const QDBusMessage refused = control.call(QStringLiteral("ShowNotification"), QStringLiteral("didExplode"),
                                                  kBuiltIn, 1.0);
        QCOMPARE(refused.type(), QDBusMessage::ErrorMessage);
    }
};
}
using NotchViewsScene::NotchViewsE2ETest;

QTEST_GUILESS_MAIN(NotchViewsE2ETest)
#include "NotchViewsE2ETest.moc"
