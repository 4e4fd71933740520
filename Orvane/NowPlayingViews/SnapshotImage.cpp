#include "Orvane/NowPlayingViews/SnapshotImage.h"

#include <QPainter>

SnapshotImage::SnapshotImage(QQuickItem* parent) : PaintedItem(parent) {}

void SnapshotImage::setImage(const QImage& image)
{
    if (image.cacheKey() == m_image.cacheKey()) return;
    m_image = image;
    emit imageChanged();
    emit pointSizeChanged();
    update();
}

void SnapshotImage::setImageScale(double scale)
{
    if (scale == m_scale) return;
    m_scale = scale;
    emit imageScaleChanged();
    emit pointSizeChanged();
    update();
}

QSizeF SnapshotImage::pointSize() const
{
    const double s = m_scale > 0 ? m_scale : 1;
    return QSizeF(m_image.width() / s, m_image.height() / s);
}

void SnapshotImage::paint(QPainter* painter)
{
    if (m_image.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = pointSize();
    // A constrained axis stretches the image to the frame; the other keeps its own size.
    const QSizeF drawn(width() > 0 ? width() : size.width(), height() > 0 ? height() : size.height());
    painter->drawImage(QRectF(QPointF(0, 0), drawn), m_image);
}
