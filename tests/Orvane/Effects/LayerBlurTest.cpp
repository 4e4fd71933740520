#include "Orvane/Effects/QuickHarness.h"
#include "Orvane/Effects/XvfbRelaunch.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <cmath>

// The layer blur against the Gaussian it stands for: a black bar on white,
// blurred as a layer, read along one row across both of its edges. The bar
// touches the layer's left edge, so that edge shows whether the blur spreads
// past the item (it must: a view fading out blurs beyond its bounds).
class LayerBlurTest : public QObject {
    Q_OBJECT
private slots:
    void followsTheGaussian_data()
    {
        QTest::addColumn<double>("blur");
        QTest::newRow("none: sharp edges") << 0.0;
        QTest::newRow("a light blur") << 3.0;
        QTest::newRow("a transition's blur") << 10.0;
        QTest::newRow("the strongest") << 40.0;
    }
    void followsTheGaussian()
    {
        QFETCH(double, blur);
        QuickHarness harness;
        QQuickItem* root = harness.load(QStringLiteral(R"(
import QtQuick
import Orvane
Rectangle {
    color: "white"; width: 400; height: 200
    Item {
        x: 150; y: 40; width: 120; height: 120
        layer.enabled: true; layer.smooth: true; layer.mipmap: true
        layer.effect: BlurLayer { blur: %1 }
        Rectangle { width: 60; height: 120; color: "black" }
    }
})").arg(blur).toUtf8(), {}, {400, 200});
        QVERIFY(root);
        harness.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(harness.window()));
        harness.advance(0.1);
        const QImage drawn = harness.window()->grabWindow().convertToFormat(QImage::Format_Grayscale8);
        const double scale = drawn.width() / 400.0;
        const int row = int(100 * scale);
        // The bar covers x 150 to 210; blurred, its cover at x is the difference of two error functions.
        const auto expected = [&](double x) {
            if (blur <= 0) return x >= 150 && x < 210 ? 0.0 : 255.0;
            const double s = blur / 2 * std::sqrt(2.0);   // a blur radius spans two deviations
            const double cover = 0.5 * (std::erf((x - 150) / s) - std::erf((x - 210) / s));
            return 255 * (1 - cover);
        };
        int worst = 0;
        int at = 0;
        for (int px = 0; px < drawn.width(); ++px) {
            const double x = (px + 0.5) / scale;
            const int d = int(std::lround(std::abs(drawn.constScanLine(row)[px] - expected(x))));
            if (d > worst) {
                worst = d;
                at = px;
            }
        }
        // One pass of coarse taps is not an exact Gaussian; it must stay near one.
        QVERIFY2(worst <= 24, qPrintable(QStringLiteral("off by %1 at x %2 (drew %3)")
                                             .arg(worst).arg(at / scale).arg(drawn.constScanLine(row)[at])));
        // Past the item's left edge the blur spreads; without one nothing does.
        const int outside = drawn.constScanLine(row)[int((150 - std::max(1.0, blur / 2)) * scale)];   // a deviation out
        if (blur >= 3) QVERIFY2(outside < 235, qPrintable(QString::number(outside)));
        else QCOMPARE(outside, 255);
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
