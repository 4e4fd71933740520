#include "Orvane/UI/Styles/RoundedShape.h"

#include <QLineF>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>
#include <cstring>

RoundedShape::RoundedShape(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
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

namespace {
constexpr double kSamePoint = 1e-4;

// The outline as a polygon, its curves flattened at the device's resolution so they
// stay smooth on a dense screen. The outline is convex, so is the polygon.
std::vector<QPointF> flattened(const QPainterPath& outline, double pixelRatio)
{
    const QPolygonF device = outline.toFillPolygon(QTransform::fromScale(pixelRatio, pixelRatio));
    std::vector<QPointF> points;
    points.reserve(size_t(device.size()));
    for (const QPointF& p : device) {
        const QPointF point = p / pixelRatio;
        if (!points.empty() && QLineF(points.back(), point).length() < kSamePoint) continue;
        points.push_back(point);
    }
    while (points.size() > 1 && QLineF(points.back(), points.front()).length() < kSamePoint) points.pop_back();
    return points;
}

// For each point, the way out of the shape, lengthened at a bend so that moving
// every point by d along it moves both edges beside it by d.
std::vector<QPointF> outwards(const std::vector<QPointF>& points)
{
    const size_t n = points.size();
    double doubleArea = 0;
    for (size_t i = 0; i < n; ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[(i + 1) % n];
        doubleArea += a.x() * b.y() - b.x() * a.y();
    }
    const double side = doubleArea >= 0 ? 1 : -1;
    auto normal = [side](const QPointF& from, const QPointF& to) {
        const QPointF d = to - from;
        const double length = std::hypot(d.x(), d.y());
        return length > 0 ? QPointF(d.y(), -d.x()) * (side / length) : QPointF();
    };
    std::vector<QPointF> result(n);
    for (size_t i = 0; i < n; ++i) {
        const QPointF before = normal(points[(i + n - 1) % n], points[i]);
        const QPointF after = normal(points[i], points[(i + 1) % n]);
        QPointF mean = before + after;
        const double length = std::hypot(mean.x(), mean.y());
        mean = length > 1e-9 ? mean / length : after;
        const double cosine = QPointF::dotProduct(mean, after);
        // A sharp corner of a square outline needs 1.41; the cap only matters for spikes.
        result[i] = mean * (cosine > 0.25 ? 1 / cosine : 4.0);
    }
    return result;
}

struct Premultiplied {
    double r = 0, g = 0, b = 0, a = 0;
};

Premultiplied premultiplied(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const double a = rgb.alphaF();
    return {rgb.redF() * a, rgb.greenF() * a, rgb.blueF() * a, a};
}

std::uint8_t channel(double value) { return std::uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }
}

RoundedShape::Mesh RoundedShape::mesh(double pixelRatio) const
{
    Mesh result;
    const QRectF outline = QRectF(0, 0, width(), height()).adjusted(m_inset, m_inset, -m_inset, -m_inset);
    const bool fills = m_gradient || m_fill.alpha() > 0;
    const bool strokes = m_strokeWidth > 0 && m_strokeColor.alpha() > 0;
    if (outline.width() <= 0 || outline.height() <= 0 || (!fills && !strokes)) return result;
    if (!(pixelRatio > 0)) pixelRatio = 1;
    const std::vector<QPointF> points = flattened(path(outline, resolvedRadii()), pixelRatio);
    if (points.size() < 3) return result;
    const std::vector<QPointF> out = outwards(points);
    const size_t n = points.size();
    // Half the soft edge: one device pixel across, centred on the true edge.
    const double soft = antialiasing() ? 0.5 / pixelRatio : 0;

    auto vertex = [&](const QPointF& p, const Premultiplied& c, double coverage) {
        result.vertices.push_back({float(p.x()), float(p.y()), channel(c.r * coverage), channel(c.g * coverage),
                                   channel(c.b * coverage), channel(c.a * coverage)});
    };
    // The outline moved out by `distance` (in by a negative one); returns its first vertex.
    auto ring = [&](double distance, const auto& colourAt, double coverage) {
        const auto first = std::uint16_t(result.vertices.size());
        for (size_t i = 0; i < n; ++i) {
            const QPointF p = points[i] + out[i] * distance;
            vertex(p, colourAt(p), coverage);
        }
        return first;
    };
    auto band = [&](std::uint16_t a, std::uint16_t b) {
        for (size_t i = 0; i < n; ++i) {
            const auto j = (i + 1) % n;
            result.indices.insert(result.indices.end(), {std::uint16_t(a + i), std::uint16_t(a + j), std::uint16_t(b + i),
                                                         std::uint16_t(b + i), std::uint16_t(a + j), std::uint16_t(b + j)});
        }
    };
    // Indices are 16 bits; an outline never comes near this many points.
    if (n * 6 + 1 > 65535) return result;

    if (fills) {
        const Premultiplied flat = premultiplied(m_fill);
        const Premultiplied top = premultiplied(m_top);
        const Premultiplied bottom = premultiplied(m_bottom);
        auto fillAt = [&](const QPointF& p) {
            if (!m_gradient) return flat;
            const double t = std::clamp((p.y() - outline.top()) / outline.height(), 0.0, 1.0);
            return Premultiplied{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                                 top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
        };
        // A shape thinner than a device pixel (a hairline rule) keeps its middle.
        const double shortSide = std::min(outline.width(), outline.height());
        const std::uint16_t inner = ring(-std::min(soft, shortSide / 2), fillAt, 1);
        if (soft > 0) band(inner, ring(soft, fillAt, 0));
        QPointF centre;
        for (const QPointF& p : points) centre += p;
        centre /= double(n);
        const auto middle = std::uint16_t(result.vertices.size());
        vertex(centre, fillAt(centre), 1);
        for (size_t i = 0; i < n; ++i)
            result.indices.insert(result.indices.end(),
                                  {middle, std::uint16_t(inner + i), std::uint16_t(inner + (i + 1) % n)});
    }

    if (strokes) {
        const Premultiplied colour = premultiplied(m_strokeColor);
        auto strokeAt = [&colour](const QPointF&) { return colour; };
        const double half = m_strokeWidth / 2;
        // An inner line lies between the outline and the outline moved in by its width.
        const double centreLine = m_placement == Centred ? 0 : -half;
        if (soft > 0) {
            // Across the line the colour rises over the soft edge, holds, and falls: a
            // line thinner than a device pixel has no hold, and its peak is lowered to
            // keep the line's weight.
            const double solid = std::max(half - soft, 0.0);
            const double devicePixels = m_strokeWidth / (2 * soft);
            const double coverage = devicePixels >= 1 ? 1 : 2 * devicePixels / (devicePixels + 1);
            const std::uint16_t outer = ring(centreLine + half + soft, strokeAt, 0);
            const std::uint16_t solidOuter = ring(centreLine + solid, strokeAt, coverage);
            std::uint16_t solidInner = solidOuter;
            band(outer, solidOuter);
            if (solid > 0) {
                solidInner = ring(centreLine - solid, strokeAt, coverage);
                band(solidOuter, solidInner);
            }
            band(solidInner, ring(centreLine - half - soft, strokeAt, 0));
        } else {
            band(ring(centreLine + half, strokeAt, 1), ring(centreLine - half, strokeAt, 1));
        }
    }
    return result;
}

QSGNode* RoundedShape::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    const Mesh shape = mesh(window() ? window()->effectiveDevicePixelRatio() : 1);
    if (shape.indices.empty()) {
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<QSGGeometryNode*>(oldNode);
    if (!node) {
        node = new QSGGeometryNode;
        auto* geometry =
            new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0, QSGGeometry::UnsignedShortType);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    static_assert(sizeof(Vertex) == sizeof(QSGGeometry::ColoredPoint2D));
    QSGGeometry* geometry = node->geometry();
    geometry->allocate(int(shape.vertices.size()), int(shape.indices.size()));
    std::memcpy(geometry->vertexData(), shape.vertices.data(), shape.vertices.size() * sizeof(Vertex));
    std::memcpy(geometry->indexDataAsUShort(), shape.indices.data(), shape.indices.size() * sizeof(std::uint16_t));
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

void RoundedShape::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) update();
}

void RoundedShape::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // The curves are flattened and the soft edge sized in device pixels.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange || change == ItemAntialiasingHasChanged)
        update();
}

bool RoundedShape::contains(const QPointF& point) const
{
    const QRectF outline = QRectF(0, 0, width(), height()).adjusted(m_inset, m_inset, -m_inset, -m_inset);
    return path(outline, resolvedRadii()).contains(point);
}
