#pragma once

#include "Orvane/Effects/PaintedItem.h"

#include <QColor>
#include <QPainterPath>
#include <QtQml/qqmlregistration.h>

// A triangle pointing up, apex at the top centre, base along the bottom edge,
// with every corner rounded by `cornerRadius`. The radius is not interpolated.
//   TriangleShape { width: 20; height: 10; cornerRadius: 2; color: "white" }
class TriangleShape : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit TriangleShape(QQuickItem* parent = nullptr);

    // The outline in a w × h rectangle at the origin (y down). It starts and ends
    // at the middle of the bottom edge, without an explicit close.
    static QPainterPath path(const QSizeF& size, double cornerRadius);

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void paint(QPainter* painter) override;

signals:
    void cornerRadiusChanged();
    void colorChanged();

private:
    double m_cornerRadius = 0;
    QColor m_color = Qt::black;
};
