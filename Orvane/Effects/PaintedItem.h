#pragma once

#include <QQuickPaintedItem>

// A painted item that is a texture source only through its layer, like any other
// item. Qt lets a painted item's own texture be read only on the thread of the
// scene graph's context, which the threaded render loop's render thread is not:
// an effect that sampled it there would get nothing and draw nothing. Effects
// render such an item into a texture of their own instead, as for a Rectangle.
class PaintedItem : public QQuickPaintedItem {
    Q_OBJECT
public:
    using QQuickPaintedItem::QQuickPaintedItem;

    bool isTextureProvider() const override { return QQuickItem::isTextureProvider(); }
    QSGTextureProvider* textureProvider() const override { return QQuickItem::textureProvider(); }
};
