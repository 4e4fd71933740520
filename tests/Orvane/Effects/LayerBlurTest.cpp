#include "Orvane/Effects/QuickHarness.h"
#include "Orvane/Effects/XvfbRelaunch.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <cmath>

// The layer blur against the Gaussian it stands for: a black bar on white,
// blurred as a layer, read across both of its edges, along a row and along a
// column (the blur's halved copies lie side by side in one texture). The bar
// touches the layer's edge, so that edge shows whether the blur spreads past the
// item (it must: a view fading out blurs beyond its bounds).
class LayerBlurTest : public QObject {
    Q_OBJECT
private slots:
    void followsTheGaussian_data()
    {
        QTest::addColumn<double>("blur");
        QTest::addColumn<bool>("across");
        for (const bool across : {true, false}) {
            const char* way = across ? "across" : "down";
            QTest::addRow("none: sharp edges, %s", way) << 0.0 << across;
            QTest::addRow("a light blur, %s", way) << 3.0 << across;
            QTest::addRow("a transition's blur, %s", way) << 10.0 << across;
            QTest::addRow("the strongest, %s", way) << 40.0 << across;
        }
    }
    // Across: a bar covering x 150 to 210, read along the row y 100. Down: a bar
    // covering y 40 to 100, read along the column x 200. Each touches the layer's
    // edge on its first side.
    void followsTheGaussian()
    {
        QFETCH(double, blur);
        QFETCH(bool, across);
        QuickHarness harness;
        QQuickItem* root = harness.load(QStringLiteral(R"(
import QtQuick
import Orvane
Rectangle {
    color: "white"; width: 400; height: 200
    Item {
        x: 150; y: 40; width: 120; height: 120
        layer.enabled: true; layer.smooth: true
        layer.effect: BlurLayer { blur: %1 }
        Rectangle { width: %2; height: %3; color: "black" }
    }
})").arg(blur).arg(across ? 60 : 120).arg(across ? 120 : 60).toUtf8(), {}, {400, 200});
        QVERIFY(root);
        harness.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(harness.window()));
        harness.advance(0.1);
        const QImage drawn = harness.window()->grabWindow().convertToFormat(QImage::Format_Grayscale8);
        const double scale = drawn.width() / 400.0;
        const double low = across ? 150 : 40;
        const double high = low + 60;
        const int length = across ? drawn.width() : drawn.height();
        const auto at = [&](int px) {
            return across ? drawn.pixel(px, int(100 * scale)) & 0xff : drawn.pixel(int(200 * scale), px) & 0xff;
        };
        // Blurred, the bar's cover at x is the difference of two error functions.
        const auto expected = [&](double x) {
            if (blur <= 0) return x >= low && x < high ? 0.0 : 255.0;
            const double s = blur / 2 * std::sqrt(2.0);   // a blur radius spans two deviations
            const double cover = 0.5 * (std::erf((x - low) / s) - std::erf((x - high) / s));
            return 255 * (1 - cover);
        };
        int worst = 0;
        int where = 0;
        for (int px = 0; px < length; ++px) {
            const int d = int(std::lround(std::abs(int(at(px)) - expected((px + 0.5) / scale))));
            if (d > worst) {
                worst = d;
                where = px;
            }
        }
        // One pass of coarse taps is not an exact Gaussian; it must stay near one.
        QVERIFY2(worst <= 24, qPrintable(QStringLiteral("off by %1 at %2 (drew %3)")
                                             .arg(worst).arg(where / scale).arg(at(where))));
        // Past the item's edge the blur spreads; without one nothing does.
        const uint outside = at(int((low - std::max(1.0, blur / 2)) * scale));   // a deviation out
        if (blur >= 3) QVERIFY2(outside < 235, qPrintable(QString::number(outside)));
        else QCOMPARE(outside, 255u);
    }
};

// Layer effects render only with a real scene graph.
int main(int argc, char** argv)
{
    if (const auto code = relaunchUnderXvfb(argc, argv)) return *code;
    QApplication app(argc, argv);
    LayerBlurTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "LayerBlurTest.moc"
