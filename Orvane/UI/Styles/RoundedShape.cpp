#include "Orvane/UI/Styles/RoundedShape.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

RoundedShape::RoundedShape(QQuickItem* parent) : PaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &RoundedShape::shapeChanged, this, [this] { update(); });
}

template <typename T> void RoundedShape::assign(T& field, const T& value)
{
    if (field == value) return;
    field = value;
    emit shapeChanged();
}

void RoundedShape::setRadius(double radius) { assign(m_radius, radius); }
void RoundedShape::setTopLeftRadius(double r) { assign(m_topLeft, r); }
void RoundedShape::setTopRightRadius(double r) { assign(m_topRight, r); }
void RoundedShape::setBottomLeftRadius(double r) { assign(m_bottomLeft, r); }
void RoundedShape::setBottomRightRadius(double r) { assign(m_bottomRight, r); }
void RoundedShape::setInset(double inset) { assign(m_inset, inset); }
void RoundedShape::setFillColor(const QColor& color) { assign(m_fill, color); }
void RoundedShape::setGradient(bool gradient) { assign(m_gradient, gradient); }
void RoundedShape::setTopColor(const QColor& color) { assign(m_top, color); }
void RoundedShape::setBottomColor(const QColor& color) { assign(m_bottom, color); }
void RoundedShape::setStrokeWidth(double width) { assign(m_strokeWidth, width); }
void RoundedShape::setStrokeColor(const QColor& color) { assign(m_strokeColor, color); }
void RoundedShape::setStrokePlacement(StrokePlacement placement) { assign(m_placement, placement); }

RoundedShape::Radii RoundedShape::resolvedRadii() const
{
    auto pick = [this](double r) { return r >= 0 ? r : m_radius; };
    return {pick(m_topLeft), pick(m_topRight), pick(m_bottomRight), pick(m_bottomLeft)};
}

QPainterPath RoundedShape::path(const QRectF& rect, Radii radii)
{
    QPainterPath path;
    if (rect.width() <= 0 || rect.height() <= 0) return path;
    const double limit = std::min(rect.width(), rect.height()) / 2;
    // A continuous corner begins about 1.28 radii from the corner and bends with
    // control points pulled further in than a circle's 0.55, which keeps the
    // curvature from jumping where the edge meets the bend.
    constexpr double reach = 1.28195;
    constexpr double pull = 0.64;
    auto extent = [&](double r) { return std::clamp(r * reach, 0.0, limit); };
    const double tl = extent(radii.topLeft), tr = extent(radii.topRight);
    const double br = extent(radii.bottomRight), bl = extent(radii.bottomLeft);
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    auto corner = [&](QPointF from, QPointF apex, QPointF to) {
        path.cubicTo(from + (apex - from) * pull, to + (apex - to) * pull, to);
    };
    path.moveTo(l + tl, t);
    path.lineTo(r - tr, t);
    corner({r - tr, t}, {r, t}, {r, t + tr});
    path.lineTo(r, b - br);
    corner({r, b - br}, {r, b}, {r - br, b});
    path.lineTo(l + bl, b);
    corner({l + bl, b}, {l, b}, {l, b - bl});
    path.lineTo(l, t + tl);
    corner({l, t + tl}, {l, t}, {l + tl, t});
    path.closeSubpath();
    return path;
}

void RoundedShape::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(0, 0, width(), height()).adjusted(m_inset, m_inset, -m_inset, -m_inset);
    const Radii radii = resolvedRadii();
    const QPainterPath shape = path(outline, radii);
    if (m_gradient) {
        QLinearGradient gradient(outline.topLeft(), outline.bottomLeft());
        gradient.setColorAt(0, m_top);
        gradient.setColorAt(1, m_bottom);
        painter->fillPath(shape, gradient);
    } else if (m_fill.alpha() > 0) {
        painter->fillPath(shape, m_fill);
    }
    if (m_strokeWidth <= 0 || m_strokeColor.alpha() == 0) return;
    QPen pen(m_strokeColor, m_strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    if (m_placement == Centred) {
        painter->drawPath(shape);
        return;
    }
    // An inner stroke follows the outline inset by half the line, radii shrunk alike.
    const double h = m_strokeWidth / 2;
    auto less = [h](double r) { return std::max(0.0, r - h); };
    painter->drawPath(path(outline.adjusted(h, h, -h, -h),
                           {less(radii.topLeft), less(radii.topRight), less(radii.bottomRight), less(radii.bottomLeft)}));
}

bool RoundedShape::contains(const QPointF& point) const
{
    const QRectF outline = QRectF(0, 0, width(), height()).adjusted(m_inset, m_inset, -m_inset, -m_inset);
    return path(outline, resolvedRadii()).contains(point);
}
