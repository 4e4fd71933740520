#include "Orvane/Notch/NotchShape.h"

#include <QPainter>

#include <algorithm>

NotchShape::NotchShape(QQuickItem* parent)
    : PaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

double NotchShape::drawnBottomRadius(Style style, double bottom, const QRectF& r)
{
    if (style == Style::pill) return std::max(0.0, std::min(bottom, r.height() / 2));
    return std::max(0.0, std::min({bottom, r.width() / 2, r.height()}));
}

double NotchShape::drawnTopRadius(Style style, double top, double bottom, const QRectF& r)
{
    if (style == Style::pill) return 0;
    const double room = r.height() - drawnBottomRadius(style, bottom, r);
    return std::max(0.0, std::min(top, std::max(0.0, std::min(maximumFlare, room))));
}

QPainterPath NotchShape::path(Style style, double topCornerRadius, double bottomCornerRadius, const QRectF& r)
{
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    if (r.isEmpty()) return outline;
    const double b = drawnBottomRadius(style, bottomCornerRadius, r);
    if (style == Style::pill) {
        outline.addRoundedRect(r, b, b);
        return outline;
    }
    const double t = drawnTopRadius(style, topCornerRadius, bottomCornerRadius, r);

    // Body: square top corners, rounded bottom ones.
    outline.moveTo(r.left(), r.top());
    outline.lineTo(r.right(), r.top());
    outline.lineTo(r.right(), r.bottom() - b);
    outline.arcTo(QRectF(r.right() - 2 * b, r.bottom() - 2 * b, 2 * b, 2 * b), 0, -90);
    outline.lineTo(r.left() + b, r.bottom());
    outline.arcTo(QRectF(r.left(), r.bottom() - 2 * b, 2 * b, 2 * b), 270, -90);
    outline.closeSubpath();
    if (t <= 0) return outline;

    // Flares: the concave piece between the top edge, the body's side and a
    // quarter circle of radius t, one on each side.
    outline.moveTo(r.left() - t, r.top());
    outline.lineTo(r.left(), r.top());
    outline.lineTo(r.left(), r.top() + t);
    outline.arcTo(QRectF(r.left() - 2 * t, r.top(), 2 * t, 2 * t), 0, 90);
    outline.closeSubpath();

    outline.moveTo(r.right() + t, r.top());
    outline.lineTo(r.right(), r.top());
    outline.lineTo(r.right(), r.top() + t);
    outline.arcTo(QRectF(r.right(), r.top(), 2 * t, 2 * t), 180, -90);
    outline.closeSubpath();
    return outline;
}

void NotchShape::setStyle(Style style)
{
    if (style == m_style) return;
    m_style = style;
    emit styleChanged();
    update();
}

void NotchShape::setTopCornerRadius(double radius)
{
    if (radius == m_topCornerRadius) return;
    m_topCornerRadius = radius;
    emit topCornerRadiusChanged();
    update();
}

void NotchShape::setBottomCornerRadius(double radius)
{
    if (radius == m_bottomCornerRadius) return;
    m_bottomCornerRadius = radius;
    emit bottomCornerRadiusChanged();
    update();
}

void NotchShape::setColor(const QColor& color)
{
    if (color == m_color) return;
    m_color = color;
    emit colorChanged();
    update();
}

QRectF NotchShape::bodyRect() const
{
    const double margin = flareMargin();
    return QRectF(margin, 0, std::max(0.0, width() - 2 * margin), height());
}

void NotchShape::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path(m_style, m_topCornerRadius, m_bottomCornerRadius, bodyRect()), m_color);
}
