#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

// The rounded outline every style and card draws with: four corner radii, each
// corner one continuous curve (it starts further along the edge than a circular
// arc and eases into it), filled with a colour or a top-to-bottom gradient and
// stroked with a line that lies inside the outline or on it.
//
//   RoundedShape { anchors.fill: parent; radius: 9; fillColor: "white" }
//   RoundedShape { topLeftRadius: 4.5; bottomRightRadius: 5.5; gradient: true
//                  topColor: accent; bottomColor: "transparent" }
//   // a centred stroke reaches half its width past the outline: grow the item and inset the outline
//   RoundedShape { anchors.fill: parent; anchors.margins: -0.5; inset: 0.5; radius: 9
//                  strokeWidth: 1; strokeColor: border; strokePlacement: RoundedShape.Centred }
//
// A negative corner radius (the default) means `radius`.
//
// The shape is drawn as coloured triangles with a half-pixel soft edge, not painted
// into a picture: a window full of cards and controls then holds no picture and no
// texture per shape, and all of them draw in a few batches.
class RoundedShape : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY shapeChanged)
    Q_PROPERTY(double topLeftRadius MEMBER m_topLeft WRITE setTopLeftRadius NOTIFY shapeChanged)
    Q_PROPERTY(double topRightRadius MEMBER m_topRight WRITE setTopRightRadius NOTIFY shapeChanged)
    Q_PROPERTY(double bottomLeftRadius MEMBER m_bottomLeft WRITE setBottomLeftRadius NOTIFY shapeChanged)
    Q_PROPERTY(double bottomRightRadius MEMBER m_bottomRight WRITE setBottomRightRadius NOTIFY shapeChanged)
    Q_PROPERTY(double inset MEMBER m_inset WRITE setInset NOTIFY shapeChanged)
    Q_PROPERTY(QColor fillColor MEMBER m_fill WRITE setFillColor NOTIFY shapeChanged)
    Q_PROPERTY(bool gradient MEMBER m_gradient WRITE setGradient NOTIFY shapeChanged)
    Q_PROPERTY(QColor topColor MEMBER m_top WRITE setTopColor NOTIFY shapeChanged)
    Q_PROPERTY(QColor bottomColor MEMBER m_bottom WRITE setBottomColor NOTIFY shapeChanged)
    Q_PROPERTY(double strokeWidth MEMBER m_strokeWidth WRITE setStrokeWidth NOTIFY shapeChanged)
    Q_PROPERTY(QColor strokeColor MEMBER m_strokeColor WRITE setStrokeColor NOTIFY shapeChanged)
    Q_PROPERTY(StrokePlacement strokePlacement MEMBER m_placement WRITE setStrokePlacement NOTIFY shapeChanged)
public:
    enum StrokePlacement { Inner, Centred };
    Q_ENUM(StrokePlacement)

    struct Radii {
        double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    };

    explicit RoundedShape(QQuickItem* parent = nullptr);

    double radius() const { return m_radius; }
    void setRadius(double radius);
    void setTopLeftRadius(double r);
    void setTopRightRadius(double r);
    void setBottomLeftRadius(double r);
    void setBottomRightRadius(double r);
    void setInset(double inset);
    void setFillColor(const QColor& color);
    void setGradient(bool gradient);
    void setTopColor(const QColor& color);
    void setBottomColor(const QColor& color);
    void setStrokeWidth(double width);
    void setStrokeColor(const QColor& color);
    void setStrokePlacement(StrokePlacement placement);

    // The radii in effect, each corner's own or `radius`.
    Radii resolvedRadii() const;
    // The outline of `rect` with continuous corners; each radius is held to half
    // the shorter side and to 0 from below.
    static QPainterPath path(const QRectF& rect, Radii radii);

    // Inside the outline: a shape used as a containment mask takes clicks and
    // hover only within its rounded corners.
    bool contains(const QPointF& point) const override;

signals:
    void shapeChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    // What the shape draws: positions in item units and premultiplied colours,
    // three indices a triangle, fill before stroke. `pixelRatio` is device pixels
    // per unit; with `antialiasing` the edges soften over one device pixel.
    struct Vertex {
        float x, y;
        std::uint8_t r, g, b, a;
    };
    struct Mesh {
        std::vector<Vertex> vertices;
        std::vector<std::uint16_t> indices;
    };
    Mesh mesh(double pixelRatio) const;

    template <typename T> void assign(T& field, const T& value);

    double m_radius = 0;
    double m_topLeft = -1, m_topRight = -1, m_bottomLeft = -1, m_bottomRight = -1;
    double m_inset = 0;
    QColor m_fill = Qt::transparent;
    bool m_gradient = false;
    QColor m_top = Qt::transparent;
    QColor m_bottom = Qt::transparent;
    double m_strokeWidth = 0;
    QColor m_strokeColor = Qt::transparent;
    StrokePlacement m_placement = Inner;
};
