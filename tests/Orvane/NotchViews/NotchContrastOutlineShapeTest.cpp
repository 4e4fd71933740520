/*
 * Checks the outline around a notch or pill as a painter path: a band that starts at the
 * rectangle's edge and reaches outward by its thickness. The tests measure it by its bounding
 * rectangle and by points placed just inside or just outside an edge. The band comes from path(),
 * while cornerRadius() and basePath() are called directly to check how the radius is limited.
 */
#include "Orvane/NotchViews/NotchContrastOutlineShape.h"

#include <QTest>

using Style = NotchContrastOutlineShape::Style;
Q_DECLARE_METATYPE(Style)

class NotchContrastOutlineShapeTest : public QObject {
    Q_OBJECT
private slots:
    void bandAroundTheNotch()
    {
        const QRectF notch(0, 0, 200, 32);
        const QPainterPath band = NotchContrastOutlineShape::path(Style::notch, notch, 10, 1.5);
        // The band adds 1.5 on each side: 200 + 3 = 203 and 32 + 3 = 35.
        QCOMPARE(band.boundingRect(), QRectF(-1.5, -1.5, 203, 35));
        // 11.5 is the notch's radius of 10 plus the thickness; the outer rectangle has room for
        // it, so it comes back uncut.
        QCOMPARE(NotchContrastOutlineShape::cornerRadius(Style::notch, band.boundingRect(), 11.5), 11.5);
        // Never over the notch itself; 1.5 wide along the sides, the top and the bottom.
        QVERIFY(!band.contains(QPointF(100, 16)));
        QVERIFY(!band.contains(QPointF(0.5, 16)));
        QVERIFY(band.contains(QPointF(-0.75, 16)));
        QVERIFY(band.contains(QPointF(200.75, 16)));
        QVERIFY(band.contains(QPointF(100, 32.75)));
        QVERIFY(band.contains(QPointF(100, -0.75)));
        QVERIFY(!band.contains(QPointF(100, 33.6)));
        // Square top corners, rounded bottom ones.
        QVERIFY(band.contains(QPointF(-1.4, -1.4)));
        // Only 0.1 from the outer rectangle's corner on both axes, so a rounded corner leaves the
        // point out where a square one would hold it.
        QVERIFY(!band.contains(QPointF(-1.4, 33.4)));
    }

    void emptyWithoutRoomOrThickness_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("thickness");
        QTest::newRow("no thickness") << QRectF(0, 0, 200, 32) << 0.0;
        QTest::newRow("negative thickness") << QRectF(0, 0, 200, 32) << -2.0;
        QTest::newRow("no height") << QRectF(0, 0, 200, 0) << 1.5;
        QTest::newRow("no width") << QRectF(0, 0, 0, 32) << 1.5;
    }
    void emptyWithoutRoomOrThickness()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, thickness);
        for (Style style : {Style::notch, Style::pill})
            QVERIFY(NotchContrastOutlineShape::path(style, rect, 10, thickness).isEmpty());
    }

    void bandNeverWiderThanHalfTheShorterSide()
    {
        // Half of the shorter side is 1, which cuts the requested 1.5: the bounds grow by 1 on
        // each side, to 202 by 4.
        const QPainterPath band = NotchContrastOutlineShape::path(Style::notch, QRectF(0, 0, 200, 2), 10, 1.5);
        QCOMPARE(band.boundingRect(), QRectF(-1, -1, 202, 4));
    }

    // A notch rounds only its bottom corners, so one corner may take the full height; a pill has
    // two corners on each side, and each gets half. Both styles are held to half the width. At 200
    // by 32, a radius of 50 becomes 32 for the notch and 16 for the pill.
    void cornerRadiusIsHeldPerStyle_data()
    {
        QTest::addColumn<Style>("style");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("corner");
        QTest::newRow("notch, within") << Style::notch << QRectF(0, 0, 200, 32) << 10.0 << 10.0;
        QTest::newRow("notch, held to the height") << Style::notch << QRectF(0, 0, 200, 32) << 50.0 << 32.0;
        QTest::newRow("notch, held to half the width") << Style::notch << QRectF(0, 0, 40, 100) << 50.0 << 20.0;
        QTest::newRow("pill, held to half the height") << Style::pill << QRectF(0, 0, 200, 32) << 50.0 << 16.0;
        QTest::newRow("pill, held to half the width") << Style::pill << QRectF(0, 0, 20, 100) << 50.0 << 10.0;
    }
    void cornerRadiusIsHeldPerStyle()
    {
        QFETCH(Style, style);
        QFETCH(QRectF, rect);
        QFETCH(double, radius);
        QFETCH(double, corner);
        QCOMPARE(NotchContrastOutlineShape::cornerRadius(style, rect, radius), corner);
        // The outline stays inside its rectangle whatever the radius.
        QCOMPARE(NotchContrastOutlineShape::basePath(style, rect, radius).boundingRect(), rect);
    }

    void pillRoundsAllFourCorners()
    {
        // 16 is half of 32, the largest radius a pill of this height allows.
        const QPainterPath band = NotchContrastOutlineShape::path(Style::pill, QRectF(0, 0, 200, 32), 16, 1.5);
        QCOMPARE(band.boundingRect(), QRectF(-1.5, -1.5, 203, 35));
        // The notch's band holds this same point at its square top corner; the pill's rounded one
        // leaves it out.
        QVERIFY(!band.contains(QPointF(-1.4, -1.4)));
        QVERIFY(!band.contains(QPointF(-1.4, 33.4)));
        QVERIFY(band.contains(QPointF(100, -0.75)));
    }

    void growingTheRadiusKeepsTheBandWidth()
    {
        for (double radius : {10.0, 20.0}) {
            const QPainterPath band = NotchContrastOutlineShape::path(Style::notch, QRectF(0, 0, 200, 64), radius, 1.5);
            // At y = 10 the side is straight for both radii, since the larger rounding starts 20
            // above the bottom, at y = 44. The three points lie around the band's edges at x =
            // -1.5 and x = 0.
            QVERIFY(band.contains(QPointF(-0.75, 10)));
            QVERIFY(!band.contains(QPointF(-1.6, 10)));
            QVERIFY(!band.contains(QPointF(0.1, 10)));
            // Midway along the bottom, clear of both corners, the band spans 64 to 65.5.
            QVERIFY(band.contains(QPointF(100, 64.75)));
            QVERIFY(!band.contains(QPointF(100, 65.6)));
        }
    }
};

QTEST_MAIN(NotchContrastOutlineShapeTest)
#include "NotchContrastOutlineShapeTest.moc"
