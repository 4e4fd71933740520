/*
 * Checks the triangle strip that OutlineClip::outline() builds for a rounded rectangle. The strip
 * holds pairs of a left and a right point, from the top row down. The test first places its points
 * on the ideal outline by distance(), then compares covers() with that distance over a grid
 * reaching 2 units past the shape. As the points sit on the arcs, the straight edges between them
 * can only cut inwards, so the tolerance applies on the inner side alone.
 */
#include "Orvane/Effects/OutlineClip.h"

#include <QLineF>
#include <QTest>

namespace {
// Signed distance from a rectangle whose top and bottom corners are rounded with
// their own radius: from the rectangle, or from the arc of the corner whose square
// holds the point.
double distance(const QRectF& s, double bottom, double top, QPointF p)
{
    double d = std::max({s.left() - p.x(), p.x() - s.right(), s.top() - p.y(), p.y() - s.bottom()});
    const struct { double r; bool right, lower; } corners[] = {
        {top, false, false}, {top, true, false}, {bottom, true, true}, {bottom, false, true}};
    for (const auto& c : corners) {
        const QPointF centre(c.right ? s.right() - c.r : s.left() + c.r, c.lower ? s.bottom() - c.r : s.top() + c.r);
        const bool beyondX = c.right ? p.x() > centre.x() : p.x() < centre.x();
        const bool beyondY = c.lower ? p.y() > centre.y() : p.y() < centre.y();
        // A radius of 0 is skipped, which leaves a square corner to the rectangle's distance. For
        // the open notch at (48, 180) the centre is (72, 156), 33.9 away, so the arc puts that
        // point 9.9 outside.
        if (c.r > 0 && beyondX && beyondY) d = std::max(d, QLineF(p, centre).length() - c.r);
    }
    return d;
}

// Whether a triangle strip of left and right edges, row by row from the top, covers `p`.
bool covers(const QList<QPointF>& strip, QPointF p)
{
    // Two rows make one band, and stepping by 2 reuses the lower row as the next band's upper one.
    for (qsizetype i = 0; i + 3 < strip.size(); i += 2) {
        const QPointF l0 = strip[i], r0 = strip[i + 1], l1 = strip[i + 2], r1 = strip[i + 3];
        if (p.y() < l0.y() - 1e-9 || p.y() > l1.y() + 1e-9) continue;
        // Edges are interpolated at the point's height: between rows 0 to 10 at y 0 and 2 to 8 at
        // y 4, a point at y 2 has f = 0.5 and must lie from 1 to 9. Rows at equal height would
        // divide by zero, so f stays 0 there.
        const double f = l1.y() > l0.y() ? (p.y() - l0.y()) / (l1.y() - l0.y()) : 0;
        const double left = l0.x() + (l1.x() - l0.x()) * f, right = r0.x() + (r1.x() - r0.x()) * f;
        if (p.x() >= left - 1e-9 && p.x() <= right + 1e-9) return true;
    }
    return false;
}
}

class OutlineClipTest : public QObject {
    Q_OBJECT
private slots:
    // The polygon keeps the shape up to the tolerance inside its arcs and nothing
    // outside it; each of its points lies on the outline.
    void polygonFollowsTheOutline_data()
    {
        QTest::addColumn<QRectF>("shape");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("drawnBottom");
        QTest::addColumn<double>("drawnTop");
        QTest::newRow("open notch: square top") << QRectF(48, 0, 400, 180) << 24.0 << 0.0 << 24.0 << 0.0;
        QTest::newRow("pill") << QRectF(60, 2.5, 74, 30) << 15.0 << 15.0 << 15.0 << 15.0;
        QTest::newRow("no rounding") << QRectF(10, 0, 120, 40) << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("radius over the height") << QRectF(0, 0, 200, 20) << 40.0 << 0.0 << 20.0 << 0.0;
        QTest::newRow("radius over half the width") << QRectF(0, 0, 30, 100) << 40.0 << 40.0 << 15.0 << 15.0;
    }
    void polygonFollowsTheOutline()
    {
        QFETCH(QRectF, shape);
        QFETCH(double, bottom);
        QFETCH(double, top);
        QFETCH(double, drawnBottom);
        QFETCH(double, drawnTop);
        // The largest gap allowed between an arc and its chord. At radius 24 it permits chords of
        // about 7.4 degrees, so a quarter circle needs 13 of them.
        const double tolerance = 0.05;
        const QList<QPointF> strip = OutlineClip::outline(shape, bottom, top, tolerance);
        QVERIFY(strip.size() >= 4 && strip.size() % 2 == 0);
        // Without arcs the top and bottom rows suffice, so extra points would be waste.
        if (drawnBottom == 0 && drawnTop == 0) QCOMPARE(strip.size(), 4);
        for (const QPointF p : strip)
            QVERIFY2(std::abs(distance(shape, drawnBottom, drawnTop, p)) < 1e-9,
                     qPrintable(QStringLiteral("%1,%2 off the outline").arg(p.x()).arg(p.y())));

        int cut = 0;
        for (double y = shape.top() - 2; y <= shape.bottom() + 2; y += 0.25) {
            for (double x = shape.left() - 2; x <= shape.right() + 2; x += 0.25) {
                const QPointF p(x, y);
                const double d = distance(shape, drawnBottom, drawnTop, p);
                if (d < -tolerance) QVERIFY2(covers(strip, p), qPrintable(QStringLiteral("%1,%2 inside").arg(x).arg(y)));
                if (d > 1e-9) {
                    QVERIFY2(!covers(strip, p), qPrintable(QStringLiteral("%1,%2 outside by %3").arg(x).arg(y).arg(d)));
                    ++cut;
                }
            }
        }
        // Fails if the grid never produced a point outside, as the check above would then have
        // proved nothing.
        QVERIFY(cut > 0);
    }
};

QTEST_GUILESS_MAIN(OutlineClipTest)
#include "OutlineClipTest.moc"
