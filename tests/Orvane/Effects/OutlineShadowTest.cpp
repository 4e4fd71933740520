#include "Orvane/Effects/QuickHarness.h"
#include "Orvane/Effects/XvfbRelaunch.h"
#include "Orvane/Notch/NotchShape.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {
// The shadow the usual way, for comparison: the outline painted into a picture,
// blurred by a Gaussian of the drop shadow's deviation for `radius`, shifted down.
QImage referenceShadow(QSize size, NotchShape::Style style, double top, double bottom, const QRectF& body,
                       double radius, double offsetY)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(NotchShape::path(style, top, bottom, body.translated(0, offsetY)), Qt::black);
    }
    const double sigma = (radius + 1) / 3.3333;
    const int reach = int(std::ceil(3 * sigma));
    std::vector<double> kernel(2 * reach + 1);
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) sum += kernel[i + reach] = std::exp(-0.5 * i * i / (sigma * sigma));
    for (double& k : kernel) k /= sum;

    const int w = size.width(), h = size.height();
    std::vector<double> across(size_t(w) * h), down(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -reach; i <= reach; ++i)
                if (x + i >= 0 && x + i < w) v += kernel[i + reach] * mask.constScanLine(y)[x + i] / 255.0;
            across[size_t(y) * w + x] = v;
        }
    QImage out(size, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -reach; i <= reach; ++i)
                if (y + i >= 0 && y + i < h) v += kernel[i + reach] * across[size_t(y + i) * w + x];
            // Black at full strength over white.
            out.scanLine(y)[x] = uchar(std::lround(255 * (1 - std::min(1.0, v))));
        }
    return out;
}
}

// The notch's shadow is computed from its outline in a shader; it must match the
// Gaussian of the painted outline it stands for, across styles and radii.
class OutlineShadowTest : public QObject {
    Q_OBJECT
private slots:
    void matchesTheBlurredOutline_data()
    {
        QTest::addColumn<bool>("pill");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("offsetY");
        // A part left out, as an opaque body over the shadow hides it.
        QTest::addColumn<QRectF>("hidden");
        QTest::newRow("open notch") << false << 24.0 << 34.0 << 20.0 << 6.0 << QRectF();
        QTest::newRow("hovered notch") << false << 6.0 << 10.0 << 16.0 << 2.0 << QRectF();
        QTest::newRow("pill") << true << 0.0 << 16.0 << 12.0 << 2.0 << QRectF();
        QTest::newRow("open notch, inside hidden") << false << 24.0 << 34.0 << 20.0 << 6.0 << QRectF(102, 40, 196, 56);
        QTest::newRow("pill, part hidden off the grid") << true << 0.0 << 16.0 << 12.0 << 2.0
                                                        << QRectF(110.5, 48.25, 170.4, 60.6);
    }
    void matchesTheBlurredOutline()
    {
        QFETCH(bool, pill);
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(double, radius);
        QFETCH(double, offsetY);
        QFETCH(QRectF, hidden);
        const QRectF body(100, 40, 200, 90);
        QuickHarness harness;
        QQuickItem* root = harness.load(QStringLiteral(R"(import QtQuick
import Orvane
Rectangle {
    color: "white"; width: 400; height: 220
    OutlineShadow {
        shapeX: %1; shapeY: %2; shapeWidth: %3; shapeHeight: %4
        pillStyle: %5; topCornerRadius: %6; bottomCornerRadius: %7
        radius: %8; offsetY: %9; strength: 1
        hiddenRect: Qt.rect(%10, %11, %12, %13)
    }
})")
                                            .arg(body.x()).arg(body.y()).arg(body.width()).arg(body.height())
                                            .arg(pill ? "true" : "false").arg(top).arg(bottom).arg(radius).arg(offsetY)
                                            .arg(hidden.x()).arg(hidden.y()).arg(hidden.width()).arg(hidden.height())
                                            .toUtf8(),
                                        {}, {400, 220});
        QVERIFY(root);
        harness.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(harness.window()));
        harness.advance(0.1);
        const QImage drawn = harness.window()->grabWindow().convertToFormat(QImage::Format_Grayscale8);
        const QImage expected = referenceShadow(drawn.size(), pill ? NotchShape::Style::pill : NotchShape::Style::notch,
                                                top, bottom, body, radius, offsetY);
        // The whole pixels inside the hidden part show what is under the shadow; every other pixel shows the shadow.
        const QRect hole(QPoint(int(std::ceil(hidden.left())), int(std::ceil(hidden.top()))),
                         QPoint(int(std::floor(hidden.right())) - 1, int(std::floor(hidden.bottom())) - 1));
        int worst = 0;
        QPoint at;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const int want = !hidden.isEmpty() && hole.contains(x, y) ? 255 : int(expected.constScanLine(y)[x]);
                const int d = std::abs(int(drawn.constScanLine(y)[x]) - want);
                if (d > worst) {
                    worst = d;
                    at = {x, y};
                }
            }
        // Within a few levels everywhere (antialiasing and the tails cut at three deviations).
        QVERIFY2(worst <= 8, qPrintable(QStringLiteral("off by %1 at %2,%3").arg(worst).arg(at.x()).arg(at.y())));
    }
};

// Shaders render only with a real scene graph.
int main(int argc, char** argv)
{
    if (const auto code = relaunchUnderXvfb(argc, argv)) return *code;
    QApplication app(argc, argv);
    OutlineShadowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "OutlineShadowTest.moc"
