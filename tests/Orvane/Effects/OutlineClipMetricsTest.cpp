/*
 * Checks the nested, rotated boxes that OutlineClipMetrics::levels() returns to imitate a rounded
 * rectangle by clipping. A level is placed relative to the one before it, so absolute() first
 * chains them into transforms to the clip's coordinates. The main test then walks a grid of points
 * and compares two independent answers: distance() to the ideal outline, and membership in the
 * intersection of the boxes. A second test covers the cases where nothing is to be clipped.
 */
#include "Orvane/Effects/OutlineClipMetrics.h"

#include <QTest>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace {
// Each level's transform to the clip's coordinates, outermost first.
QList<QTransform> absolute(const QVariantList& levels)
{
    QList<QTransform> out;
    QTransform current;
    for (const QVariant& v : levels) {
        const QVariantMap m = v.toMap();
        QTransform local;
        local.translate(m.value("x").toDouble(), m.value("y").toDouble());
        local.rotate(m.value("rotation").toDouble());
        // Qt maps points as row vectors, so the left factor acts first: a point goes through its
        // own level, then through the parents. Swapped, an offset would count along the clip's
        // axes instead of the rotated parent's.
        current = local * current;
        out.append(current);
    }
    return out;
}

// Signed distance from a rectangle whose top and bottom corners are rounded with
// their own radius: from the rectangle, or from the arc of the corner whose square
// holds the point.
double distance(const QRectF& s, double bottom, double top, QPointF p)
{
    // Negative inside, zero on an edge. The arcs below can only raise it: at the pill's corner
    // point (60, 2.5) this is 0, but the arc's centre (75, 17.5) is 21.2 away, which gives 21.2 -
    // 15 = 6.2, outside.
    double d = std::max({s.left() - p.x(), p.x() - s.right(), s.top() - p.y(), p.y() - s.bottom()});
    const struct { double r; bool right, lower; } corners[] = {
        {top, false, false}, {top, true, false}, {bottom, true, true}, {bottom, false, true}};
    for (const auto& c : corners) {
        const QPointF centre(c.right ? s.right() - c.r : s.left() + c.r, c.lower ? s.bottom() - c.r : s.top() + c.r);
        const bool beyondX = c.right ? p.x() > centre.x() : p.x() < centre.x();
        const bool beyondY = c.lower ? p.y() > centre.y() : p.y() < centre.y();
        if (c.r > 0 && beyondX && beyondY) d = std::max(d, QLineF(p, centre).length() - c.r);
    }
    return d;
}
}

class OutlineClipMetricsTest : public QObject {
    Q_OBJECT
private slots:
    // The boxes keep all of the shape and cut away what lies outside it, up to the
    // polygon's step at its largest corner.
    void boxesFollowTheOutline_data()
    {
        QTest::addColumn<QRectF>("shape");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("drawnBottom");
        QTest::addColumn<double>("drawnTop");
        QTest::newRow("open notch: square top") << QRectF(48, 0, 400, 180) << 24.0 << 0.0 << 24.0 << 0.0;
        QTest::newRow("pill") << QRectF(60, 2.5, 74, 30) << 15.0 << 15.0 << 15.0 << 15.0;
        QTest::newRow("no rounding") << QRectF(10, 0, 120, 40) << 0.0 << 0.0 << 0.0 << 0.0;
        // Radii that do not fit must shrink: here 40 becomes the full height of 20, since the
        // square top takes none of it, and in the next row half the width of 30.
        QTest::newRow("radius over the height") << QRectF(0, 0, 200, 20) << 40.0 << 0.0 << 20.0 << 0.0;
        QTest::newRow("radius over half the width") << QRectF(0, 0, 30, 100) << 40.0 << 40.0 << 15.0 << 15.0;
    }
    void boxesFollowTheOutline()
    {
        QFETCH(QRectF, shape);
        QFETCH(double, bottom);
        QFETCH(double, top);
        QFETCH(double, drawnBottom);
        QFETCH(double, drawnTop);
        const QVariantList levels = OutlineClipMetrics::levels(shape, bottom, top, QSizeF(500, 300), true);
        QCOMPARE(levels.size(), OutlineClipMetrics::turns + 2);
        // The three points below do not lie on one line, so an affine map that leaves them in
        // place is the identity.
        const QList<QTransform> toClip = absolute(levels);

        // The content is back in the clip's coordinates.
        for (const QPointF p : {QPointF(0, 0), QPointF(500, 300), QPointF(123.5, 77.25)})
            QVERIFY(QLineF(toClip.last().map(p), p).length() < 1e-9);
        QCOMPARE(levels.last().toMap().value("width").toDouble(), 500.0);

        const double step = 45.0 / (OutlineClipMetrics::turns + 1) * std::numbers::pi / 180;
        // Neighbouring sides touch the arc two steps apart, so they meet at radius / cos(step)
        // from its centre. With 3 turns and radius 24, for example, the step is 11.25 degrees and
        // the slack about 0.47.
        const double slack = std::max(drawnBottom, drawnTop) * (1 / std::cos(step) - 1) + 1e-9;
        struct Box { QTransform fromClip; double width, height; };
        QList<Box> boxes;
        for (int k = 0; k <= OutlineClipMetrics::turns; ++k) {
            const QVariantMap m = levels[k].toMap();
            boxes.append({toClip[k].inverted(), m.value("width").toDouble(), m.value("height").toDouble()});
        }
        // Nested clips show only their intersection, hence one miss is enough. A box is tested in
        // its own coordinates, where it starts at 0, 0 whatever its rotation.
        const auto kept = [&](QPointF p) {
            for (const Box& box : boxes) {
                const QPointF local = box.fromClip.map(p);
                if (local.x() < -1e-9 || local.y() < -1e-9 || local.x() > box.width + 1e-9 || local.y() > box.height + 1e-9)
                    return false;
            }
            return true;
        };
        int cut = 0;
        for (double y = shape.top() - 2; y <= shape.bottom() + 2; y += 0.25) {
            for (double x = shape.left() - 2; x <= shape.right() + 2; x += 0.25) {
                const QPointF p(x, y);
                const double d = distance(shape, drawnBottom, drawnTop, p);
                if (d < -1e-9) QVERIFY2(kept(p), qPrintable(QStringLiteral("%1,%2 inside").arg(x).arg(y)));
                // Points between the outline and the slack are not judged: the polygon may cover
                // them or not.
                if (d > slack) {
                    QVERIFY2(!kept(p), qPrintable(QStringLiteral("%1,%2 outside by %3").arg(x).arg(y).arg(d)));
                    ++cut;
                }
            }
        }
        QVERIFY(cut > 0);
    }

    // Off, or with nothing to clip to, every level is the content's own place.
    void offLeavesTheContentAlone()
    {
        const QSizeF size(320, 200);
        // First switched off with a usable shape, then switched on with a shape of zero width.
        for (const auto& levels : {OutlineClipMetrics::levels(QRectF(10, 0, 100, 50), 12, 0, size, false),
                                   OutlineClipMetrics::levels(QRectF(10, 0, 0, 50), 12, 0, size, true)}) {
            QCOMPARE(levels.size(), OutlineClipMetrics::turns + 2);
            for (const QVariant& v : levels)
                QCOMPARE(v.toMap(), (QVariantMap{{"x", 0.0}, {"y", 0.0}, {"width", 320.0}, {"height", 200.0},
                                                  {"rotation", 0.0}}));
        }
    }
};

QTEST_GUILESS_MAIN(OutlineClipMetricsTest)
#include "OutlineClipMetricsTest.moc"
