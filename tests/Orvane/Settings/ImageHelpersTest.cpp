/*
 * Checks the image functions of ImageHelpers on small images made in memory, mostly
 * single-coloured so that the expected pixels can be worked out by hand. The tests share no state;
 * each builds its input with filled() or a null QImage and looks at single pixels, sizes or cache
 * keys of the result. The single steps (lifting dark pixels, blur, overlay, colour controls) come
 * before adjustedForLuminance, whose test relies on the same properties: a uniform image survives
 * a blur and grey survives saturation.
 */
#include "Orvane/Settings/ImageHelpers.h"

#include <QPainter>
#include <QTest>

#include <cmath>

namespace {
// A QImage made from a size starts with undefined pixels, so the fill is needed even for black or
// transparent.
QImage filled(int w, int h, const QColor& color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}
}

class ImageHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void averageLuminance_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<double>("expected");
        QTest::newRow("black") << filled(40, 40, Qt::black) << 0.0;
        // White gives sqrt(0.9995), about 0.99975, not 1. ColorMath::luminance gives exactly 1.0
        // for white, so the two measures are not interchangeable.
        QTest::newRow("white is not 1") << filled(40, 40, Qt::white) << std::sqrt(0.9995);
        QTest::newRow("transparent counts as black") << filled(40, 40, Qt::transparent) << 0.0;
        QTest::newRow("one row of a wide strip") << filled(100, 1, Qt::white) << std::sqrt(0.9995);
        // An image without pixels has no average; the middle value 0.5 is expected instead of a
        // division by zero.
        QTest::newRow("no pixels") << QImage() << 0.5;
        QTest::newRow("pure green") << filled(10, 30, QColor(0, 255, 0)) << std::sqrt(0.691);
    }
    void averageLuminance()
    {
        QFETCH(QImage, image);
        QFETCH(double, expected);
        QVERIFY2(std::fabs(ImageHelpers::averageLuminance(image) - expected) < 1e-6,
                 qPrintable(QString::number(ImageHelpers::averageLuminance(image))));
    }

    void halfTransparentHalfWhite()
    {
        QImage image = filled(40, 40, Qt::transparent);
        // The temporary painter ends with this statement, before the image is read. The expected
        // 0.49987 is the mean of the two halves' own values, 0 and 0.99975; a root taken after
        // averaging would give about 0.707 and fail.
        QPainter(&image).fillRect(0, 0, 20, 40, Qt::white);
        QVERIFY(std::fabs(ImageHelpers::averageLuminance(image) - std::sqrt(0.9995) / 2) < 0.03);
    }

    void darkPixelsAreLiftedOnly()
    {
        QImage image = filled(2, 1, Qt::black);
        image.setPixelColor(1, 0, QColor(200, 200, 200));
        const QImage result = ImageHelpers::brightenedDarkPixels(image, 0.1);
        QCOMPARE(result.pixelColor(0, 0), QColor(26, 26, 26));   // 0.1 of 255, rounded
        QCOMPARE(result.pixelColor(1, 0), QColor(200, 200, 200));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));      // input untouched
    }

    void blurKeepsEdgesAndSkipsZeroRadius()
    {
        const QImage image = filled(30, 20, QColor(255, 0, 0));
        // Equal cache keys mean the same shared pixel data came back, so a radius of zero or below
        // costs no copy.
        QCOMPARE(ImageHelpers::blurred(image, 0).cacheKey(), image.cacheKey());
        QCOMPARE(ImageHelpers::blurred(image, -1).cacheKey(), image.cacheKey());
        const QImage soft = ImageHelpers::blurred(image, 6);
        QCOMPARE(soft.size(), image.size());
        // A uniform image stays uniform up to the edges: nothing fades out.
        QCOMPARE(soft.pixelColor(0, 0).rgba(), QColor(255, 0, 0).rgba());
        QCOMPARE(soft.pixelColor(29, 19).rgba(), QColor(255, 0, 0).rgba());

        QImage edge = filled(40, 1, Qt::black);
        QPainter(&edge).fillRect(20, 0, 20, 1, Qt::white);
        const QImage spread = ImageHelpers::blurred(edge, 3);
        // Pixel 19 is the last black one beside the white half. A blur across the edge has to
        // bring it to a middling value, while an unblurred image would leave it at 0.
        QVERIFY(spread.pixelColor(19, 0).red() > 60 && spread.pixelColor(19, 0).red() < 200);
    }

    void overlayAndColourControls()
    {
        const QImage grey = filled(4, 4, QColor(128, 128, 128));
        QCOMPARE(ImageHelpers::overlaid(grey, 0, 0).cacheKey(), grey.cacheKey());
        // The second argument lightens and the third darkens: half white over 128 gives about 191,
        // half black gives 64, each just past its bound.
        QVERIFY(ImageHelpers::overlaid(grey, 0.5, 0).pixelColor(0, 0).red() > 180);
        QVERIFY(ImageHelpers::overlaid(grey, 0, 0.5).pixelColor(0, 0).red() < 70);
        // Grey has no colour to saturate.
        QCOMPARE(ImageHelpers::colorControlled(grey, 2, 0).pixelColor(0, 0).rgb(), QColor(128, 128, 128).rgb());
        // Saturation above 1 pushes the channels apart: the strongest rises above 200 and the
        // weaker ones fall below 100.
        const QColor saturated = ImageHelpers::colorControlled(filled(1, 1, QColor(200, 100, 100)), 1.5, 0).pixelColor(0, 0);
        QVERIFY(saturated.red() > 200 && saturated.green() < 100);
    }

    void midGreyArtworkIsOnlySaturatedAndBlurred()
    {
        // L between 0.4 and 0.5: no overlay, so a grey image keeps its value.
        const QImage grey = filled(24, 24, QColor(110, 110, 110));
        const double luminance = ImageHelpers::averageLuminance(grey);
        // Guards the premise: 110 of 255 is about 0.43. If the luminance formula changes and
        // leaves this range, the test fails here and not at the pixel check below.
        QVERIFY(luminance > 0.4 && luminance < 0.5);
        const QImage adjusted = ImageHelpers::adjustedForLuminance(grey, 24);
        QCOMPARE(adjusted.size(), grey.size());
        QCOMPARE(adjusted.pixelColor(12, 12).rgb(), QColor(110, 110, 110).rgb());
        // Dark artwork is lightened.
        QVERIFY(ImageHelpers::adjustedForLuminance(filled(24, 24, Qt::black), 24).pixelColor(5, 5).red() > 60);
        QVERIFY(ImageHelpers::adjustedForLuminance(QImage(), 24).isNull());
    }

    void tintKeepsTheMaskShape()
    {
        QImage mask = filled(4, 1, Qt::transparent);
        // Only the mask's alpha matters: the opaque black pixel turns red, and the clear ones stay
        // clear.
        mask.setPixelColor(1, 0, Qt::black);
        const QImage tinted = ImageHelpers::tinted(mask, QColor(255, 0, 0));
        QCOMPARE(tinted.pixelColor(1, 0).rgba(), QColor(255, 0, 0).rgba());
        QCOMPARE(tinted.pixelColor(0, 0).alpha(), 0);
    }
};

QTEST_MAIN(ImageHelpersTest)
#include "ImageHelpersTest.moc"
