#include "Orvane/Effects/TriangleShape.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace {
// An arc of `radius` tangent to the line from the current point towards `corner`
// and to the line from `corner` towards `next`; a straight line to the corner
// when there is no room for a curve.
void addTangentArc(QPainterPath& path, QPointF corner, QPointF next, double radius)
{
    const QPointF from = path.currentPosition();
    const QPointF a = from - corner, b = next - corner;
    const double la = std::hypot(a.x(), a.y()), lb = std::hypot(b.x(), b.y());
    if (radius <= 0 || la == 0 || lb == 0) {
        path.lineTo(corner);
        return;
    }
    const QPointF ua = a / la, ub = b / lb;
    const double cosTheta = std::clamp(ua.x() * ub.x() + ua.y() * ub.y(), -1.0, 1.0);
    const double theta = std::acos(cosTheta);
    if (theta < 1e-9 || std::abs(theta - std::numbers::pi) < 1e-9) {
        path.lineTo(corner);
        return;
    }
    const double tangentDistance = radius / std::tan(theta / 2);
    const QPointF t1 = corner + ua * tangentDistance;
    const QPointF t2 = corner + ub * tangentDistance;
    QPointF bisector = ua + ub;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = corner + bisector * (radius / std::sin(theta / 2));
    path.lineTo(t1);
    // Qt's angles run counter-clockwise with y pointing up.
    const double start = std::atan2(-(t1.y() - centre.y()), t1.x() - centre.x()) * 180 / std::numbers::pi;
    const double end = std::atan2(-(t2.y() - centre.y()), t2.x() - centre.x()) * 180 / std::numbers::pi;
    double sweep = end - start;
    while (sweep > 180) sweep -= 360;
    while (sweep < -180) sweep += 360;
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), start, sweep);
}
}

TriangleShape::TriangleShape(QQuickItem* parent)
    : PaintedItem(parent)
{
    setAntialiasing(true);
}

QPainterPath TriangleShape::path(const QSizeF& size, double r)
{
    const double w = size.width(), h = size.height(), midX = w / 2;
    QPainterPath path;
    path.moveTo(midX, h);
    addTangentArc(path, {w, h}, {midX, 0}, r);
    addTangentArc(path, {midX, 0}, {0, h}, r);
    addTangentArc(path, {0, h}, {w, h}, r);
    return path;
}

void TriangleShape::setCornerRadius(double radius)
{
    if (m_cornerRadius == radius) return;
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    update();
}

void TriangleShape::setColor(const QColor& color)
{
    if (m_color == color) return;
    m_color = color;
    emit colorChanged();
    update();
}

void TriangleShape::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path(size(), m_cornerRadius), m_color);
}
