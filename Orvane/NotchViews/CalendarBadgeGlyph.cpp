#include "Orvane/NotchViews/CalendarBadgeGlyph.h"

#include "Orvane/UI/Styles/RoundedShape.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr double itemScale = 1.4;

struct Frame {
    double u;         // the point size
    QPointF centre;   // the glyph's centre
    QPointF badge;    // the badge's centre
    double badgeRadius;
};

Frame frame(double side)
{
    const double u = side / itemScale;
    const QPointF centre(side / 2, side / 2);
    return {u, centre, centre + QPointF(5.75 / 14 * u, 2.75 / 14 * u), 3.5 / 14 * u};
}
}

CalendarBadgeGlyph::CalendarBadgeGlyph(QQuickItem* parent) : PaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_pointSize * itemScale, m_pointSize * itemScale);
}

QPainterPath CalendarBadgeGlyph::calendarLayer(double size)
{
    const Frame f = frame(size);
    const double u = f.u;
    const QRectF outer(f.centre.x() - 0.5 * u, f.centre.y() - 0.42 * u, 0.86 * u, 0.8 * u);
    const double r = 0.16 * u;
    const double line = 0.09 * u;
    QPainterPath outline = RoundedShape::path(outer, {r, r, r, r});
    const QRectF inner = outer.adjusted(line, line + 0.16 * u, -line, -line);
    const double ri = std::max(r - line, 0.0);
    outline = outline.subtracted(RoundedShape::path(inner, {0, 0, ri, ri}));
    // Two rows of days.
    const double dot = 0.1 * u;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            QPainterPath d;
            d.addRect(QRectF(inner.left() + 0.08 * u + col * 0.2 * u, inner.top() + 0.08 * u + row * 0.19 * u, dot, dot));
            outline = outline.united(d);
        }
    // Room round the badge.
    QPainterPath room;
    room.addEllipse(f.badge, f.badgeRadius + 0.09 * u, f.badgeRadius + 0.09 * u);
    return outline.subtracted(room);
}

QPainterPath CalendarBadgeGlyph::badgeLayer(double size)
{
    const Frame f = frame(size);
    const double u = f.u;
    QPainterPath badge;
    badge.addEllipse(f.badge, f.badgeRadius, f.badgeRadius);
    // The hands, cut out of the face.
    const double hand = 0.055 * u;
    QPainterPath hands;
    hands.addRect(QRectF(f.badge.x() - hand / 2, f.badge.y() - 0.15 * u, hand, 0.15 * u + hand / 2));
    hands.addRect(QRectF(f.badge.x() - hand / 2, f.badge.y() - hand / 2, 0.11 * u + hand / 2, hand));
    return badge.subtracted(hands);
}

void CalendarBadgeGlyph::changed()
{
    setImplicitSize(m_pointSize * itemScale, m_pointSize * itemScale);
    emit glyphChanged();
    update();
}

void CalendarBadgeGlyph::setPointSize(double v)
{
    if (m_pointSize == v) return;
    m_pointSize = v;
    changed();
}
void CalendarBadgeGlyph::setBadgeColor(const QColor& v)
{
    if (m_badgeColor == v) return;
    m_badgeColor = v;
    changed();
}
void CalendarBadgeGlyph::setCalendarColor(const QColor& v)
{
    if (m_calendarColor == v) return;
    m_calendarColor = v;
    changed();
}

void CalendarBadgeGlyph::paint(QPainter* painter)
{
    const double side = std::min(width(), height());
    if (side <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->translate((width() - side) / 2, (height() - side) / 2);
    if (m_calendarColor.alpha() > 0) painter->fillPath(calendarLayer(side), m_calendarColor);
    if (m_badgeColor.alpha() > 0) painter->fillPath(badgeLayer(side), m_badgeColor);
}
