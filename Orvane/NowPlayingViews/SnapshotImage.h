#pragma once

#include "Orvane/Effects/PaintedItem.h"

#include <QImage>
#include <QtQml/qqmlregistration.h>

// Draws one cached rendering at its own colours, top-leading, at `imageScale` pixels
// per point. SnapshotView.qml gives it the snapshot's size.
class SnapshotImage : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(double imageScale READ imageScale WRITE setImageScale NOTIFY imageScaleChanged)
    Q_PROPERTY(QSizeF pointSize READ pointSize NOTIFY pointSizeChanged)
public:
    explicit SnapshotImage(QQuickItem* parent = nullptr);
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    double imageScale() const { return m_scale; }
    void setImageScale(double scale);
    // The image's size in points (scale 1 when `imageScale` is not positive).
    QSizeF pointSize() const;
    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void imageScaleChanged();
    void pointSizeChanged();

private:
    QImage m_image;
    double m_scale = 1;
};
