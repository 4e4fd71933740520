#include "Orvane/NotchViews/NotchContrastOutlineShape.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// How far along each edge a corner's control points sit, as a share of its
// radius: above a circle's 0.552, so the curve eases into the edges.
constexpr double handle = 0.64;

// Adds a corner from `from` to `to` whose sharp point is `corner`.
void corner(QPainterPath& path, QPointF corner, QPointF from, QPointF to)
{
    path.cubicTo(from + (corner - from) * handle, to + (corner - to) * handle, to);
}
}

NotchContrastOutlineShape::NotchContrastOutlineShape(QQuickItem* parent)
    : PaintedItem(parent)
{
    setAntialiasing(true);
}

double NotchContrastOutlineShape::cornerRadius(Style style, const QRectF& rect, double radius)
{
    const double c = style == Style::pill ? std::min({radius, rect.width() / 2, rect.height() / 2})
                                          : std::min({radius, rect.width() / 2, rect.height()});
    return std::max(0.0, c);
}

QPainterPath NotchContrastOutlineShape::basePath(Style style, const QRectF& r, double radius)
{
    const double c = cornerRadius(style, r, radius);
    const double top = style == Style::pill ? c : 0;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(r.left() + top, r.top());
    path.lineTo(r.right() - top, r.top());
    if (top > 0) corner(path, r.topRight(), {r.right() - top, r.top()}, {r.right(), r.top() + top});
    path.lineTo(r.right(), r.bottom() - c);
    if (c > 0) corner(path, r.bottomRight(), {r.right(), r.bottom() - c}, {r.right() - c, r.bottom()});
    path.lineTo(r.left() + c, r.bottom());
    if (c > 0) corner(path, r.bottomLeft(), {r.left() + c, r.bottom()}, {r.left(), r.bottom() - c});
    path.lineTo(r.left(), r.top() + top);
    if (top > 0) corner(path, r.topLeft(), {r.left(), r.top() + top}, {r.left() + top, r.top()});
    path.closeSubpath();
    return path;
}

QPainterPath NotchContrastOutlineShape::path(Style style, const QRectF& rect, double bottomCornerRadius,
                                             double thickness)
{
    const double t = thickness > 0 ? thickness : 0;
    const double m = std::min(rect.width(), rect.height()) / 2;
    if (!(m > 0)) return {};
    const double d = std::min(t, m);
    if (!(d > 0)) return {};
    const QRectF outer = rect.adjusted(-d, -d, d, d);
    QPainterPath outerPath = basePath(style, outer, bottomCornerRadius + d);
    if (!(outer.width() > 0) || !(outer.height() > 0)) return outerPath;
    // The difference comes back with the rule its contours are meant for.
    return outerPath.subtracted(basePath(style, rect, bottomCornerRadius));
}

QString NotchContrastOutlineShape::styleName() const
{
    return m_style == Style::pill ? QStringLiteral("pill") : QStringLiteral("notch");
}

void NotchContrastOutlineShape::setStyleName(const QString& name)
{
    assign(m_style, name == QLatin1String("pill") ? Style::pill : Style::notch);
}

void NotchContrastOutlineShape::setBottomCornerRadius(double radius) { assign(m_radius, radius); }
void NotchContrastOutlineShape::setThickness(double thickness) { assign(m_thickness, thickness); }
void NotchContrastOutlineShape::setReach(double reach) { assign(m_reach, std::max(0.0, reach)); }
void NotchContrastOutlineShape::setColor(const QColor& color) { assign(m_color, color); }
void NotchContrastOutlineShape::setFillOpacity(double opacity) { assign(m_fillOpacity, opacity); }

template <typename T> void NotchContrastOutlineShape::assign(T& field, const T& value)
{
    if (field == value) return;
    field = value;
    emit shapeChanged();
    update();
}

void NotchContrastOutlineShape::paint(QPainter* painter)
{
    if (m_fillOpacity <= 0) return;
    const QRectF rect = boundingRect().adjusted(m_reach, m_reach, -m_reach, -m_reach);
    const QPainterPath band = path(m_style, rect, m_radius, m_thickness);
    if (band.isEmpty()) return;
    painter->setRenderHint(QPainter::Antialiasing);
    QColor solid = m_color;
    solid.setAlphaF(float(std::clamp(m_color.alphaF() * m_fillOpacity, 0.0, 1.0)));
    if (m_style == Style::pill) {
        painter->fillPath(band, solid);
        return;
    }
    // Strong along the bottom, gone towards the top edge of the screen.
    QColor clear = m_color;
    clear.setAlphaF(0);
    QLinearGradient gradient(QPointF(0, rect.bottom()), QPointF(0, rect.top()));
    gradient.setColorAt(0, solid);
    gradient.setColorAt(0.2, solid);
    gradient.setColorAt(0.8, clear);
    painter->fillPath(band, gradient);
}
