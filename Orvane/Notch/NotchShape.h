#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

// The outline of the notch surface: a body with rounded bottom corners whose two
// top corners flare outward along the top edge, or a pill. The flares lie outside
// the body's rectangle, so the item keeps `flareMargin` free on each side: the
// body is the item's rectangle without those margins. Both radii are plain
// properties, so a Behavior or a ModelAnimation on them animates the outline;
// changing `style` switches it at once.
//
// The shape is drawn as coloured triangles with a soft edge one device pixel
// across, not painted into a picture: a notch that changes size every frame of a
// motion then paints, uploads and allocates nothing. (The software scene graph
// draws no triangles: there it is painted.)
class NotchShape : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Style style READ style WRITE setStyle NOTIFY styleChanged)
    Q_PROPERTY(double topCornerRadius READ topCornerRadius WRITE setTopCornerRadius NOTIFY topCornerRadiusChanged)
    Q_PROPERTY(double bottomCornerRadius READ bottomCornerRadius WRITE setBottomCornerRadius NOTIFY
                   bottomCornerRadiusChanged)
    // The pill style as a flag, for QML (whose enumerators must start in upper case).
    Q_PROPERTY(bool pill READ isPill WRITE setPill NOTIFY styleChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double flareMargin READ flareMargin CONSTANT)
public:
    enum class Style { notch, pill };
    Q_ENUM(Style)

    explicit NotchShape(QQuickItem* parent = nullptr);

    // The largest flare radius ever drawn, and so the room kept on each side.
    static constexpr double maximumFlare = 24;
    double flareMargin() const { return 2 * maximumFlare; }

    // The outline for the body rectangle `rect` (top edge at its minimum y).
    static QPainterPath path(Style style, double topCornerRadius, double bottomCornerRadius, const QRectF& rect);
    // The radii actually drawn for `rect`, after clamping.
    static double drawnBottomRadius(Style style, double bottomCornerRadius, const QRectF& rect);
    static double drawnTopRadius(Style style, double topCornerRadius, double bottomCornerRadius, const QRectF& rect);

    // The outline as its two sides at the same run of heights, top to bottom: each
    // row is one span of the shape (left x, right x at y). Arcs take as many rows
    // as keep their chords within `tolerance` of them.
    struct Row {
        double y, left, right;
    };
    static std::vector<Row> rows(Style style, double topCornerRadius, double bottomCornerRadius, const QRectF& rect,
                                 double tolerance);

    Style style() const { return m_style; }
    void setStyle(Style style);
    bool isPill() const { return m_style == Style::pill; }
    void setPill(bool pill) { setStyle(pill ? Style::pill : Style::notch); }
    double topCornerRadius() const { return m_topCornerRadius; }
    void setTopCornerRadius(double radius);
    double bottomCornerRadius() const { return m_bottomCornerRadius; }
    void setBottomCornerRadius(double radius);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    QRectF bodyRect() const;

signals:
    void styleChanged();
    void topCornerRadiusChanged();
    void bottomCornerRadiusChanged();
    void colorChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    // Positions in item units and premultiplied colours, three indices a triangle.
    struct Vertex {
        float x, y;
        std::uint8_t r, g, b, a;
    };
    struct Mesh {
        std::vector<Vertex> vertices;
        std::vector<std::uint16_t> indices;
    };
    Mesh mesh(double pixelRatio) const;
    QSGNode* paintedNode(QSGNode* oldNode, double pixelRatio);

    Style m_style = Style::notch;
    double m_topCornerRadius = 5;
    double m_bottomCornerRadius = 10;
    QColor m_color = Qt::black;
};
