#include "Orvane/Effects/QuickHarness.h"
#include "Orvane/Effects/XvfbRelaunch.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <cmath>

// The mask, colour overlay, colour adjustment and radial shade effects, read back from the screen at
// points where their result is known: each over white, so a pixel's channels
// tell the colour and its cover apart.
class MaskAndShadeEffectsTest : public QObject {
    Q_OBJECT
    // The window's pixel under the point (x, y) of a 200 x 100 scene.
    static QColor drawnAt(const char* scene, QPointF point)
    {
        QuickHarness harness;
        QQuickItem* root = harness.load(QByteArray("import QtQuick\nimport Orvane\n"
                                                   "Rectangle { color: \"white\"; width: 200; height: 100\n")
                                            + scene + "\n}",
                                        {}, {200, 100});
        if (!root) return {};
        harness.window()->show();
        if (!QTest::qWaitForWindowExposed(harness.window())) return {};
        harness.advance(0.1);
        const QImage drawn = harness.window()->grabWindow();
        const double scale = drawn.width() / 200.0;
        return drawn.pixelColor(int(point.x() * scale), int(point.y() * scale));
    }

private slots:
    void drawsTheKnownColour_data()
    {
        QTest::addColumn<QByteArray>("scene");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QColor>("expected");
        // A red layer under a mask that fades from opaque at the left to clear at the right.
        const QByteArray mask = R"(
Item {
    width: 200; height: 100
    layer.enabled: true
    layer.effect: AlphaMaskEffect {
        maskSource: Rectangle {
            width: 200; height: 100
            gradient: Gradient { orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "black" } GradientStop { position: 1; color: "transparent" } }
        }
    }
    Rectangle { anchors.fill: parent; color: "red" }
})";
        QTest::newRow("mask: opaque end keeps the layer") << mask << QPointF(0.5, 50) << QColor(255, 1, 1);
        QTest::newRow("mask: halfway lets half through") << mask << QPointF(100, 50) << QColor(255, 128, 128);
        QTest::newRow("mask: clear end hides it") << mask << QPointF(199.5, 50) << QColor(255, 254, 254);
        const QByteArray inverted = QByteArray(mask).replace("AlphaMaskEffect {", "AlphaMaskEffect { invert: 1");
        QTest::newRow("inverted mask: opaque end hides the layer") << inverted << QPointF(0.5, 50) << QColor(255, 254, 254);
        QTest::newRow("inverted mask: clear end keeps it") << inverted << QPointF(199.5, 50) << QColor(255, 1, 1);
        // A half-transparent grey shape filled with opaque blue, and an opaque red one under translucent blue.
        const QString overlay = QStringLiteral(R"(
Rectangle { id: shape; x: %1; width: 100; height: 100; color: "%2"; visible: false }
ColorOverlayEffect { anchors.fill: shape; sourceItem: shape; color: "%3" })");
        QTest::newRow("overlay: the shape's alpha, the overlay's colour")
            << overlay.arg("0", "#80808080", "blue").toUtf8() << QPointF(50, 50) << QColor(127, 127, 255);
        QTest::newRow("overlay: a translucent colour mixes with the shape's")
            << overlay.arg("0", "red", "#800000ff").toUtf8() << QPointF(50, 50) << QColor(127, 0, 128);
        QTest::newRow("overlay: nothing outside the shape")
            << overlay.arg("100", "red", "blue").toUtf8() << QPointF(50, 50) << QColor(255, 255, 255);
        // An ellipse of 80 x 40 about the centre, black to half its radii, clear from them on.
        const QByteArray shade = R"(
RadialShade { width: 200; height: 100; horizontalRadius: 80; verticalRadius: 40; color: "black"; innerStop: 0.5 })";
        QTest::newRow("shade: black inside the inner stop") << shade << QPointF(130, 50) << QColor(0, 0, 0);
        QTest::newRow("shade: half way across, half cover") << shade << QPointF(160, 50) << QColor(128, 128, 128);
        // The pixel's centre lies 30.5 below the centre: 0.7625 of the short radius, cover 0.475.
        QTest::newRow("shade: the short radius scales the fade") << shade << QPointF(100, 80) << QColor(134, 134, 134);
        QTest::newRow("shade: nothing past the outer stop") << shade << QPointF(185, 50) << QColor(255, 255, 255);
        QTest::newRow("shade: moved by its offset")
            << QByteArray(shade).replace("innerStop", "verticalOffset: -50; innerStop") << QPointF(100, 10)
            << QColor(0, 0, 0);
        // A filled rectangle under the colour adjustment; a translucent fill shows the
        // adjustment works on the colour apart from its cover.
        const QString adjusted = QStringLiteral(R"(
Rectangle { width: 200; height: 100; color: "%1"; layer.enabled: true; layer.effect: ColorAdjustEffect { %2 } })");
        const auto adjust = [&](const char* fill, const char* settings) { return adjusted.arg(fill, settings).toUtf8(); };
        QTest::newRow("adjust: neutral by default") << adjust("#c86464", "") << QPointF(100, 50) << QColor(200, 100, 100);
        QTest::newRow("adjust: desaturated to the channels' average")
            << adjust("#ff0000", "desaturation: 1") << QPointF(100, 50) << QColor(85, 85, 85);
        QTest::newRow("adjust: half desaturated")
            << adjust("#ff0000", "desaturation: 0.5") << QPointF(100, 50) << QColor(170, 43, 43);
        QTest::newRow("adjust: brightness lowers each channel")
            << adjust("#808080", "brightness: -0.2") << QPointF(100, 50) << QColor(77, 77, 77);
        QTest::newRow("adjust: less contrast moves toward grey")
            << adjust("#ff0000", "contrast: -0.5") << QPointF(100, 50) << QColor(191, 64, 64);
        QTest::newRow("adjust: a third of a turn makes red green")
            << adjust("#ff0000", "hue: 1 / 3") << QPointF(100, 50) << QColor(0, 255, 0);
        // Lightness 150/255 and saturation 0.476 halved: the chroma of 100 becomes 50 about the lightness.
        QTest::newRow("adjust: saturation scales the HSL saturation")
            << adjust("#c86464", "saturation: -0.5") << QPointF(100, 50) << QColor(175, 125, 125);
        QTest::newRow("adjust: lightness moves toward white")
            << adjust("#0000ff", "lightness: 0.5") << QPointF(100, 50) << QColor(128, 128, 255);
        QTest::newRow("adjust: brightness and saturation together")
            << adjust("#c86464", "brightness: 0.2; saturation: -1") << QPointF(100, 50) << QColor(201, 201, 201);
        // Half-covered red darkened: 0.8 of red at half cover over white, not the cover darkened too.
        QTest::newRow("adjust: a translucent colour keeps its cover")
            << adjust("#80ff0000", "brightness: -0.2") << QPointF(100, 50) << QColor(229, 127, 127);
        QTest::newRow("adjust: opaque draws a translucent colour whole")
            << adjust("#80ff0000", "opaque: 1") << QPointF(100, 50) << QColor(255, 0, 0);
        QTest::newRow("adjust: nothing where the source is clear")
            << adjust("transparent", "brightness: 0.5; opaque: 1") << QPointF(100, 50) << QColor(255, 255, 255);
    }
    void drawsTheKnownColour()
    {
        QFETCH(QByteArray, scene);
        QFETCH(QPointF, point);
        QFETCH(QColor, expected);
        const QColor drawn = drawnAt(scene.constData(), point);
        QVERIFY(drawn.isValid());
        const int off = std::max({std::abs(drawn.red() - expected.red()), std::abs(drawn.green() - expected.green()),
                                  std::abs(drawn.blue() - expected.blue())});
        // Pixel centres and rounding move a channel by a step or two.
        QVERIFY2(off <= 4, qPrintable(QStringLiteral("drew %1, expected %2").arg(drawn.name(), expected.name())));
    }
};

// Shader effects render only with a real scene graph.
int main(int argc, char** argv)
{
    if (const auto code = relaunchUnderXvfb(argc, argv)) return *code;
    QApplication app(argc, argv);
    MaskAndShadeEffectsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "MaskAndShadeEffectsTest.moc"
