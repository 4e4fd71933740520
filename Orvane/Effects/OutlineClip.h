#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// Clips its children to a rounded rectangle without a layer: the item's own clip
// node is given the outline's polygon, so the scene graph clips with one stencil
// shape and nothing is drawn offscreen; a child that changes redraws only itself.
// The edge is not smoothed: a layer mask over it still softens it where that is
// worth a layer. Children are laid out in this item's own coordinates.
//   OutlineClip { shape: Qt.rect(0, 0, 300, 180); bottomRadius: 24; Item { ... } }
class OutlineClip : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The shape in this item's coordinates, `bottomRadius` at its bottom corners and
    // `topRadius` at its top ones. Off: nothing is clipped.
    Q_PROPERTY(QRectF shape READ shape WRITE setShape NOTIFY shapeChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY bottomRadiusChanged)
    Q_PROPERTY(double topRadius READ topRadius WRITE setTopRadius NOTIFY topRadiusChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    explicit OutlineClip(QQuickItem* parent = nullptr);

    // The outline as a triangle strip: the left and right edge at each of a run of
    // heights, top to bottom, every point on the outline. Radii are clamped to the
    // shape: the bottom one to half the width and the height, the top one to what is
    // left. Each corner takes as many steps as keep the polygon within `tolerance`
    // of its arc.
    static QList<QPointF> outline(const QRectF& shape, double bottomRadius, double topRadius,
                                  double tolerance = 0.05);

    QRectF shape() const { return m_shape; }
    void setShape(const QRectF& shape);
    double bottomRadius() const { return m_bottomRadius; }
    void setBottomRadius(double radius);
    double topRadius() const { return m_topRadius; }
    void setTopRadius(double radius);
    bool active() const { return m_active; }
    void setActive(bool active);

    QRectF clipRect() const override;

signals:
    void shapeChanged();
    void bottomRadiusChanged();
    void topRadiusChanged();
    void activeChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QRectF m_shape;
    double m_bottomRadius = 0;
    double m_topRadius = 0;
    bool m_active = true;
};
