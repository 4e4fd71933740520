#pragma once

#include "Orvane/Effects/PaintedItem.h"

#include <QColor>
#include <QPainterPath>
#include <QtQml/qqmlregistration.h>

// A band of `thickness` points lying just outside a rectangle: square top
// corners and rounded bottom ones ("notch") or rounded ends ("pill"). It never
// covers the rectangle. The rectangle is the item inset by `reach` on every side,
// so the band has room to be drawn; `reach` should be at least the thickness.
//
//   NotchContrastOutlineShape { x: -reach; y: -reach; width: w + 2 * reach; height: h + 2 * reach
//                               reach: 4; style: "notch"; bottomCornerRadius: 10; thickness: 1.5
//                               color: "white"; fillOpacity: 0.1 }
//
// A "notch" band is filled with the colour fading out towards the top edge; a
// "pill" band with the colour alone.
class NotchContrastOutlineShape : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString style READ styleName WRITE setStyleName NOTIFY shapeChanged)
    Q_PROPERTY(double bottomCornerRadius READ bottomCornerRadius WRITE setBottomCornerRadius NOTIFY shapeChanged)
    Q_PROPERTY(double thickness READ thickness WRITE setThickness NOTIFY shapeChanged)
    Q_PROPERTY(double reach READ reach WRITE setReach NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    Q_PROPERTY(double fillOpacity READ fillOpacity WRITE setFillOpacity NOTIFY shapeChanged)
public:
    enum class Style { notch, pill };

    explicit NotchContrastOutlineShape(QQuickItem* parent = nullptr);

    // The corner radius the base outline of `rect` uses for `radius`.
    static double cornerRadius(Style style, const QRectF& rect, double radius);
    // The outline of `rect` with continuous corners: all four for a pill, the
    // bottom two for a notch.
    static QPainterPath basePath(Style style, const QRectF& rect, double radius);
    // The band around `rect` (empty when there is no room or no thickness).
    static QPainterPath path(Style style, const QRectF& rect, double bottomCornerRadius, double thickness);

    Style style() const { return m_style; }
    QString styleName() const;
    void setStyleName(const QString& name);
    double bottomCornerRadius() const { return m_radius; }
    void setBottomCornerRadius(double radius);
    double thickness() const { return m_thickness; }
    void setThickness(double thickness);
    double reach() const { return m_reach; }
    void setReach(double reach);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double fillOpacity() const { return m_fillOpacity; }
    void setFillOpacity(double opacity);

    void paint(QPainter* painter) override;

signals:
    void shapeChanged();

private:
    template <typename T> void assign(T& field, const T& value);

    Style m_style = Style::notch;
    double m_radius = 0;
    double m_thickness = 0;
    double m_reach = 4;
    QColor m_color = Qt::white;
    double m_fillOpacity = 0;
};
