/*
 * Tests how a blur mask is described, drawn and kept up to date. The geometry cases pin where a
 * provider puts its shape and its crop in mask pixels, and the image cases sample alpha from what
 * makeMask() returns. ProgressiveBlurMask is then taken through one sequence of setters and
 * redraws, in which a step relies on the state left by the previous ones. Heights count from the
 * bottom in the geometry, while QImage counts rows from the top.
 */
#include "Orvane/Effects/MaskProviders.h"
#include "Orvane/Effects/ProgressiveBlurMask.h"

#include <QTest>

using Edge = RoundedRectangleMaskProvider::Edge;
using EdgeConfiguration = RoundedRectangleMaskProvider::EdgeConfiguration;
using Geometry = RoundedRectangleMaskProvider::Geometry;

// Lets a provider travel through QVariant as a test data column. It has to stand at global scope,
// outside the class.
Q_DECLARE_METATYPE(RoundedRectangleMaskProvider)

class ProgressiveBlurTest : public QObject {
    Q_OBJECT

    static EdgeConfiguration points(bool feathered, double padding)
    {
        // Points are multiplied by the mask scale: a padding of 8 at scale 2 starts out as 16
        // pixels.
        return {feathered, {EdgeConfiguration::PaddingUnit::Kind::points, padding}};
    }
    static int alphaAt(const QImage& image, int x, int yFromBottom)
    {
        // Flips the row: in a mask 80 pixels high, 79 from the bottom is image row 0.
        return qAlpha(image.pixel(x, image.height() - 1 - yFromBottom));
    }

private slots:
    // Mask geometry in mask pixels, origin bottom-left.
    void maskGeometry_data()
    {
        QTest::addColumn<RoundedRectangleMaskProvider>("provider");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRectF>("extent");
        QTest::addColumn<QRectF>("crop");

        // sb 20, E = 20 + max(20, 12) = 40; inner (20, 20, 160, 40).
        QTest::newRow("all edges hard")
            << RoundedRectangleMaskProvider{12, 10, {}, false} << QSize(200, 80) << 2.0
            << QRectF(-20, -20, 240, 120) << QRectF(0, 0, 200, 80);
        // The feathered bottom stays at the inner rectangle's 20, while the hard edges move out by
        // 40. The top is then 60 + 40 = 100, which makes the height 80.
        QTest::newRow("feathered bottom, no padding")
            << RoundedRectangleMaskProvider{12, 10, {{Edge::bottom, points(true, 0)}}, false} << QSize(200, 80) << 2.0
            << QRectF(-20, 20, 240, 80) << QRectF(0, 0, 200, 80);
        // sb 8, E = 8 + max(8, 6) = 16, P = 2·8 − 4 = 12; inner (8, 8, 184, 64).
        QTest::newRow("hard leading with padding")
            << RoundedRectangleMaskProvider{6, 4, {{Edge::leading, points(false, 8)}}, false} << QSize(200, 80) << 2.0
            << QRectF(-8, -8, 216, 96) << QRectF(12, 0, 188, 80);
        // Padding on a feathered edge moves the shape inwards and leaves the crop whole; on a hard
        // edge, as in the case above, it trims the crop instead. The top is hard here and ends at
        // 45 + 15 = 60, hence the height 60 - 12.5 = 47.5.
        QTest::newRow("feathered sides and bottom, padded")
            << RoundedRectangleMaskProvider{10, 5, {{Edge::bottom, points(true, 10)}, {Edge::leading, points(true, 4)},
                                                    {Edge::trailing, points(true, 0)}},
                                            false}
            << QSize(100, 50) << 1.0
            // sb 5, E 15, P(bottom) 7.5, P(leading) 1.5, P(trailing) 0; inner (5, 5, 90, 40).
            << QRectF(6.5, 12.5, 88.5, 47.5) << QRectF(0, 0, 100, 50);
        // The left edge moves to 60 and the right one to 40. The width must stop at 0 instead of
        // becoming -20.
        QTest::newRow("padding larger than the shape collapses it")
            << RoundedRectangleMaskProvider{0, 0, {{Edge::leading, points(true, 60)}, {Edge::trailing, points(true, 60)}},
                                            false}
            << QSize(100, 50) << 1.0 << QRectF(60, 0, 0, 50) << QRectF(0, 0, 100, 50);
        // 10 percent of the height of 50 is 5. With the origin at the bottom, trimming the top
        // shortens the crop to 45 and leaves its y at 0.
        QTest::newRow("percentage padding of a hard top")
            << RoundedRectangleMaskProvider{0, 0, {{Edge::top, {false, {EdgeConfiguration::PaddingUnit::Kind::percentage, 10}}}},
                                            false}
            << QSize(100, 50) << 1.0 << QRectF(0, 0, 100, 50) << QRectF(0, 0, 100, 45);
    }
    void maskGeometry()
    {
        QFETCH(RoundedRectangleMaskProvider, provider);
        QFETCH(QSize, pixels);
        QFETCH(double, scale);
        QFETCH(QRectF, extent);
        QFETCH(QRectF, crop);
        const Geometry geometry = provider.maskGeometry(pixels, scale);
        QCOMPARE(geometry.shapeExtent, extent);
        QCOMPARE(geometry.crop, crop);
    }

    void roundedMaskImage()
    {
        // Feathered bottom: opaque at the top edge, fading out towards the bottom.
        const auto provider = RoundedRectangleMaskProvider::withFeatheredEdges(0, 10, {Edge::bottom}, false);
        const QImage mask = *provider.makeMask({100, 40}, 2);
        QCOMPARE(mask.size(), QSize(200, 80));
        // The hard top's ramp lies mostly beyond the mask; the feathered bottom fades to nothing.
        QVERIFY(alphaAt(mask, 100, 79) > 245);
        QVERIFY(alphaAt(mask, 100, 0) < 10);
        QVERIFY(alphaAt(mask, 100, 20) > 64 && alphaAt(mask, 100, 20) < 192);   // the ramp is centred on the shape's edge
        // Inversion must swap the two ends: clear at the hard top, opaque at the feathered bottom.
        const QImage inverted = *RoundedRectangleMaskProvider::withFeatheredEdges(0, 10, {Edge::bottom}, true).makeMask({100, 40}, 2);
        QVERIFY(alphaAt(inverted, 100, 79) < 10);
        QVERIFY(alphaAt(inverted, 100, 0) > 245);
        // A hard edge with padding leaves a transparent band.
        RoundedRectangleMaskProvider padded{6, 4, {{Edge::leading, points(false, 8)}}, false};
        const QImage band = *padded.makeMask({100, 40}, 2);
        // The padding comes to 2·8 − 4 = 12 pixels, so column 11 is the last clear one and column
        // 12 is already fully opaque, with no ramp between them. Row 40 is half way up, far from
        // the corners.
        QCOMPARE(alphaAt(band, 11, 40), 0);
        QCOMPARE(alphaAt(band, 12, 40), 255);
    }

    void gradientPoints()
    {
        // Unit points count y downwards, unlike mask pixels: y 0 becomes 80 and y 1 becomes 0. The
        // gradient therefore runs from opaque at the top to clear at the bottom.
        const LinearGradientMaskProvider provider{{0.5, 0}, {0.5, 1}, 1, 0, false};
        const auto [p0, p1] = provider.gradientPoints({200, 80});
        QCOMPARE(p0, QPointF(100, 80));
        QCOMPARE(p1, QPointF(100, 0));
        const QImage mask = *provider.makeMask({100, 40}, 2);
        QCOMPARE(mask.size(), QSize(200, 80));
        QVERIFY(alphaAt(mask, 100, 79) > 250);
        QVERIFY(alphaAt(mask, 100, 0) < 5);
    }

    void maskScale_data()
    {
        QTest::addColumn<double>("backing");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("expected");
        QTest::newRow("half of 2") << 2.0 << 0.5 << 1.0;
        QTest::newRow("capped") << 2.0 << 3.0 << 2.0;
        // The plain product would be 2 · 0.05 = 0.1, which the lower limit raises to 0.25.
        QTest::newRow("floored") << 2.0 << 0.05 << 0.25;
        // NaN must count as a factor of 1, since it would otherwise spread into the mask's pixel
        // size.
        QTest::newRow("not a number") << 2.0 << std::nan("") << 2.0;
    }
    void maskScale()
    {
        QFETCH(double, backing);
        QFETCH(double, scale);
        QFETCH(double, expected);
        QCOMPARE(ProgressiveBlurMask::effectiveMaskScale(backing, scale), expected);
    }

    // The mask is drawn when the bounds or an input changed, and only then.
    void redrawsOnlyWhenDue()
    {
        ProgressiveBlurMask view;
        view.setProvider(RoundedRectangleMaskProvider::withFeatheredEdges(20, 10, {Edge::bottom}, false));
        QVERIFY(!view.redrawMaskIfNeeded());   // zero bounds: nothing yet
        // The failed attempt must not use up the pending redraw, or the mask would stay missing
        // once the view gets a size.
        QVERIFY(view.needsToRedrawMask());
        view.setSize({100, 40});
        QVERIFY(view.redrawMaskIfNeeded());    // no window: drawn for a backing scale of 2
        QCOMPARE(view.maskPixelSize(), QSize(200, 80));
        QVERIFY(!view.redrawMaskIfNeeded());

        // A new object with equal values: providers are compared by content, so setting the same
        // one again costs no redraw.
        view.setProvider(RoundedRectangleMaskProvider::withFeatheredEdges(20, 10, {Edge::bottom}, false));
        view.setMaskScale(1);
        QVERIFY(!view.redrawMaskIfNeeded());   // equal provider and scale
        view.setMaxBlurRadius(30);
        QVERIFY(!view.redrawMaskIfNeeded());   // the radius alone does not redraw
        // The radius must still reach the engine even though the mask stays as it is.
        QCOMPARE(view.engine().radius, 30.0);
        QVERIFY(!view.redrawMaskIfNeeded(1.0));   // another backing scale waits for the next due redraw
        view.setSize({100, 50});
        // The new height makes a redraw due, and only now does the backing scale of 1 take effect:
        // 100 by 50 points give as many pixels.
        QVERIFY(view.redrawMaskIfNeeded(1.0));
        QCOMPARE(view.maskPixelSize(), QSize(100, 50));
        view.setMaskScale(0.5);
        // 2 · 0.5 is again 1 pixel per point, so the size below is unchanged. The redraw is due
        // because an input changed, not because the pixel size did.
        QVERIFY(view.redrawMaskIfNeeded(2.0));
        QCOMPARE(view.maskPixelSize(), QSize(100, 50));
    }

    void qmlMapsBuildProviders()
    {
        // Goes through the variant form that QML passes, to show that edge names and numbers
        // arrive as the same provider that C++ builds directly.
        const auto provider = MaskProviders::fromVariant(BlurMasks::featheredEdges(20, 10, {"bottom", "leading", "trailing"}));
        QVERIFY(provider);
        QCOMPARE(std::get<RoundedRectangleMaskProvider>(*provider),
                 RoundedRectangleMaskProvider::withFeatheredEdges(20, 10, {Edge::bottom, Edge::leading, Edge::trailing}, false));
        // An empty value gives no provider at all, not a default one.
        QVERIFY(!MaskProviders::fromVariant({}));
    }
};

QTEST_MAIN(ProgressiveBlurTest)
#include "ProgressiveBlurTest.moc"
