#include "Orvane/Notch/NotchShape.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

NotchShape::NotchShape(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setAntialiasing(true);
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

namespace {
// The steps that keep a quarter arc's chords within `tolerance` of it.
int quarterSteps(double radius, double tolerance)
{
    if (radius <= 0) return 0;
    if (radius <= tolerance) return 1;
    const double perStep = 2 * std::acos(1 - tolerance / radius);
    return std::clamp(int(std::ceil(std::numbers::pi / 2 / perStep)), 1, 64);
}
}

std::vector<NotchShape::Row> NotchShape::rows(Style style, double topCornerRadius, double bottomCornerRadius,
                                              const QRectF& r, double tolerance)
{
    std::vector<Row> result;
    if (r.width() <= 0 || r.height() <= 0) return result;
    // The outline is mirrored about the body's centre.
    const double mirror = r.left() + r.right();
    const auto add = [&](double y, double left) {
        if (!result.empty() && std::abs(result.back().y - y) < 1e-9) {
            result.back().left = std::min(result.back().left, left);
            result.back().right = mirror - result.back().left;
            return;
        }
        result.push_back({y, left, mirror - left});
    };
    // A quarter arc of radii (rx, ry) from angle 0 to a right angle: `at` maps the angle to a row.
    const auto arc = [&](double rx, double ry, const auto& at) {
        const int steps = quarterSteps(std::max(rx, ry), tolerance);
        for (int i = 0; i <= steps; ++i) at(std::numbers::pi / 2 * i / steps);
    };
    if (style == Style::pill) {
        // A rounded rectangle whose corner radii are held to half of each side.
        const double b = drawnBottomRadius(style, bottomCornerRadius, r);
        const double rx = std::min(b, r.width() / 2), ry = std::min(b, r.height() / 2);
        if (rx <= 0 || ry <= 0) {
            add(r.top(), r.left());
            add(r.bottom(), r.left());
            return result;
        }
        arc(rx, ry, [&](double a) { add(r.top() + ry - ry * std::cos(a), r.left() + rx - rx * std::sin(a)); });
        arc(rx, ry, [&](double a) { add(r.bottom() - ry + ry * std::sin(a), r.left() + rx - rx * std::cos(a)); });
        return result;
    }
    const double b = drawnBottomRadius(style, bottomCornerRadius, r);
    const double t = drawnTopRadius(style, topCornerRadius, bottomCornerRadius, r);
    // The flare: from its tip on the top edge down a quarter circle to the body's side.
    if (t > 0) arc(t, t, [&](double a) { add(r.top() + t - t * std::cos(a), r.left() - t + t * std::sin(a)); });
    else add(r.top(), r.left());
    if (b > 0) arc(b, b, [&](double a) { add(r.bottom() - b + b * std::sin(a), r.left() + b - b * std::cos(a)); });
    else add(r.bottom(), r.left());
    return result;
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

NotchShape::Mesh NotchShape::mesh(double pixelRatio) const
{
    Mesh result;
    if (!(pixelRatio > 0)) pixelRatio = 1;
    const QRectF body = bodyRect();
    if (m_color.alpha() == 0) return result;
    const std::vector<Row> spans = rows(m_style, m_topCornerRadius, m_bottomCornerRadius, body, 0.1 / pixelRatio);
    if (spans.size() < 2) return result;

    // The outline as one polygon: the top edge, down the right side, back up the left.
    const size_t n = spans.size();
    std::vector<QPointF> points;
    points.reserve(2 * n);
    for (const Row& row : spans) points.emplace_back(row.right, row.y);
    for (size_t k = n; k-- > 0;) points.emplace_back(spans[k].left, spans[k].y);
    const size_t count = points.size();
    // Indices are 16 bits; an outline never comes near this many points.
    if (4 * count + 1 > 65535) return result;
    const auto right = [](size_t k) { return k; };
    const auto left = [n](size_t k) { return 2 * n - 1 - k; };

    // For each point, the way out of the shape, lengthened at a bend so that moving
    // every point by d along it moves both edges beside it by d.
    std::vector<QPointF> out(count);
    const auto normal = [](const QPointF& from, const QPointF& to) {
        const QPointF d = to - from;
        const double length = std::hypot(d.x(), d.y());
        // Clockwise on screen (y down): the outside is to the left of the way along.
        return length > 1e-9 ? QPointF(d.y(), -d.x()) / length : QPointF();
    };
    for (size_t i = 0; i < count; ++i) {
        const QPointF before = normal(points[(i + count - 1) % count], points[i]);
        const QPointF after = normal(points[i], points[(i + 1) % count]);
        QPointF mean = before + after;
        const double length = std::hypot(mean.x(), mean.y());
        mean = length > 1e-9 ? mean / length : (after.isNull() ? before : after);
        const QPointF edge = after.isNull() ? before : after;
        const double cosine = QPointF::dotProduct(mean, edge);
        out[i] = mean * (cosine > 0.25 ? 1 / cosine : 4.0);
    }

    const QColor rgb = m_color.toRgb();
    const double alpha = rgb.alphaF();
    const auto channel = [](double value) { return std::uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    const auto vertex = [&](const QPointF& p, double coverage) {
        const double a = alpha * coverage;
        result.vertices.push_back(
            {float(p.x()), float(p.y()), channel(rgb.redF() * a), channel(rgb.greenF() * a), channel(rgb.blueF() * a),
             channel(a)});
    };
    // Half the soft edge: one device pixel across, centred on the true edge. A
    // shape narrower than that keeps its middle.
    const double soft = antialiasing() ? std::min(0.5 / pixelRatio, std::min(body.width(), body.height()) / 2) : 0;
    for (size_t i = 0; i < count; ++i) vertex(points[i] - out[i] * soft, 1);
    // Inside: one quad between each pair of rows.
    for (size_t k = 0; k + 1 < n; ++k) {
        const auto l0 = std::uint16_t(left(k)), r0 = std::uint16_t(right(k));
        const auto l1 = std::uint16_t(left(k + 1)), r1 = std::uint16_t(right(k + 1));
        result.indices.insert(result.indices.end(), {l0, r0, r1, l0, r1, l1});
    }
    if (soft > 0) {
        // The soft edge: a band from full colour just inside to clear just outside.
        for (size_t i = 0; i < count; ++i) vertex(points[i] + out[i] * soft, 0);
        for (size_t i = 0; i < count; ++i) {
            const auto a = std::uint16_t(i), b = std::uint16_t((i + 1) % count);
            const auto c = std::uint16_t(count + i), d = std::uint16_t(count + (i + 1) % count);
            result.indices.insert(result.indices.end(), {a, b, c, c, b, d});
        }
    }
    return result;
}

QSGNode* NotchShape::paintedNode(QSGNode* oldNode, double pixelRatio)
{
    const QSize pixels(int(std::ceil(width() * pixelRatio)), int(std::ceil(height() * pixelRatio)));
    if (pixels.isEmpty() || m_color.alpha() == 0) {
        delete oldNode;
        return nullptr;
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, antialiasing());
        painter.scale(pixelRatio, pixelRatio);
        painter.fillPath(path(m_style, m_topCornerRadius, m_bottomCornerRadius, bodyRect()), m_color);
    }
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
    }
    node->setTexture(window()->createTextureFromImage(image));
    node->setRect(QRectF(0, 0, width(), height()));
    return node;
}

QSGNode* NotchShape::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    const double pixelRatio = window() ? window()->effectiveDevicePixelRatio() : 1;
    if (window() && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        return paintedNode(oldNode, pixelRatio);

    const Mesh shape = mesh(pixelRatio);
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

void NotchShape::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) update();
}

void NotchShape::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // The arcs are flattened and the soft edge sized in device pixels.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange || change == ItemAntialiasingHasChanged)
        update();
}
