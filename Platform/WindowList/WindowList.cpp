#include "Platform/WindowList/WindowList.h"

#include <QPainter>

std::unique_ptr<WindowList> WindowList::create(Platform::Mode)
{
    // Natively the simulated list stays empty: nothing there draws the desktop picture.
    return std::make_unique<SimulatedWindowList>();
}

QList<QVariantMap> SimulatedWindowList::onScreenWindows() const
{
    QList<QVariantMap> entries = m_raw;
    for (const Window& w : m_windows) {
        entries.append(QVariantMap{
            {ownerNameKey, w.owner},
            {nameKey, w.name},
            {layerKey, w.layer},
            {numberKey, w.id},
            {boundsKey, QVariantMap{{"X", w.bounds.x()}, {"Y", w.bounds.y()}, {"Width", w.bounds.width()},
                                    {"Height", w.bounds.height()}}},
        });
    }
    return entries;
}

QImage SimulatedWindowList::capture(quint32 windowID, const QRectF& rect) const
{
    for (const Window& w : m_windows) {
        if (w.id != windowID) continue;
        const QRectF part = rect.intersected(w.bounds);
        if (w.picture.isNull() || part.isEmpty()) return {};
        QImage image(part.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(w.bounds.topLeft() - part.topLeft());
        painter.drawImage(QRectF(QPointF(0, 0), w.bounds.size()), w.picture);
        return image;
    }
    return {};
}
