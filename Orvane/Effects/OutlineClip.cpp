#include "Orvane/Effects/OutlineClip.h"

#include <QSGClipNode>
#include <QSGGeometry>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// The steps that keep a quarter arc's chords within `tolerance` of it.
int stepsFor(double radius, double tolerance)
{
    if (radius <= 0) return 0;
    if (radius <= tolerance) return 1;
    const double perStep = std::acos(1 - tolerance / radius);
    return std::clamp(int(std::ceil(std::numbers::pi / 4 / perStep)), 1, 64);
}
}

OutlineClip::OutlineClip(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setClip(m_active);
}

QList<QPointF> OutlineClip::outline(const QRectF& shape, double bottomRadius, double topRadius, double tolerance)
{
    const QRectF s = shape.normalized();
    const double b = std::max(0.0, std::min({bottomRadius, s.width() / 2, s.height()}));
    const double t = std::max(0.0, std::min({topRadius, s.width() / 2, s.height() - b}));
    const int topSteps = stepsFor(t, tolerance);
    const int bottomSteps = stepsFor(b, tolerance);
    QList<QPointF> strip;
    strip.reserve(2 * (topSteps + bottomSteps + 2));
    const auto row = [&](double y, double inset) {
        strip.append(QPointF(s.left() + inset, y));
        strip.append(QPointF(s.right() - inset, y));
    };
    for (int i = 0; i <= topSteps; ++i) {
        const double a = topSteps ? std::numbers::pi / 2 * i / topSteps : std::numbers::pi / 2;
        row(s.top() + t - t * std::cos(a), t - t * std::sin(a));
    }
    for (int i = 0; i <= bottomSteps; ++i) {
        const double a = bottomSteps ? std::numbers::pi / 2 * i / bottomSteps : 0;
        row(s.bottom() - b + b * std::sin(a), b - b * std::cos(a));
    }
    return strip;
}

void OutlineClip::setShape(const QRectF& shape)
{
    if (shape == m_shape) return;
    m_shape = shape;
    update();
    emit shapeChanged();
}

void OutlineClip::setBottomRadius(double radius)
{
    if (radius == m_bottomRadius) return;
    m_bottomRadius = radius;
    update();
    emit bottomRadiusChanged();
}

void OutlineClip::setTopRadius(double radius)
{
    if (radius == m_topRadius) return;
    m_topRadius = radius;
    update();
    emit topRadiusChanged();
}

void OutlineClip::setActive(bool active)
{
    if (active == m_active) return;
    m_active = active;
    setClip(active);
    update();
    emit activeChanged();
}

QRectF OutlineClip::clipRect() const
{
    return m_shape.isEmpty() ? QQuickItem::clipRect() : m_shape.normalized();
}

void OutlineClip::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Qt refits the clip node to clipRect() when the size changes; the outline goes back on after it.
    update();
}

QSGNode* OutlineClip::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data)
{
    // A clipping item's transform node holds its clip node, fitted to clipRect() and
    // redrawn into the stencil buffer once it is no longer a rectangle. Its rectangle
    // is replaced by the outline here; without that node the clip stays the
    // shape's rectangle.
    QSGNode* first = data && data->transformNode ? data->transformNode->firstChild() : nullptr;
    if (!m_active || m_shape.isEmpty() || !first || first->type() != QSGNode::ClipNodeType) return old;
    auto* clip = static_cast<QSGClipNode*>(first);
    QSGGeometry* geometry = clip->geometry();
    if (!geometry || geometry->attributeCount() != 1 || geometry->sizeOfVertex() != int(sizeof(QSGGeometry::Point2D)))
        return old;
    const QList<QPointF> strip = outline(m_shape, m_bottomRadius, m_topRadius);
    geometry->allocate(int(strip.size()));
    geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    QSGGeometry::Point2D* v = geometry->vertexDataAsPoint2D();
    for (const QPointF& p : strip) (v++)->set(float(p.x()), float(p.y()));
    clip->setIsRectangular(strip.size() == 4);   // no rounding: the scissor serves
    clip->setClipRect(m_shape.normalized());
    clip->markDirty(QSGNode::DirtyGeometry);
    return old;
}
