/*
 * Passes pictures to the scene graph: setFrame() stores one and marks it changed, and
 * updatePaintNode() makes a texture of it only while that mark is set, so a resize just moves the
 * rectangle. Qt holds the item's thread during updatePaintNode(), so the stored picture needs no
 * lock.
 */
#include "Orvane/UI/Views/LoopingVideoOutput.h"

#include <QQuickWindow>
#include <QSGImageNode>

LoopingVideoOutput::LoopingVideoOutput(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void LoopingVideoOutput::setFrame(const QImage& frame)
{
    const bool had = hasFrame();
    m_frame = frame;
    m_frameChanged = true;
    update();
    if (had != hasFrame()) emit hasFrameChanged();
}

QRectF LoopingVideoOutput::fitted(const QSizeF& size, const QRectF& bounds)
{
    if (size.isEmpty() || bounds.isEmpty()) return {};
    // A 1920x1080 picture in 400x400 bounds becomes 400x225, set 87.5 down.
    const QSizeF scaled = size.scaled(bounds.size(), Qt::KeepAspectRatio);
    return QRectF(bounds.x() + (bounds.width() - scaled.width()) / 2,
                  bounds.y() + (bounds.height() - scaled.height()) / 2, scaled.width(), scaled.height());
}

QSGNode* LoopingVideoOutput::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(oldNode);
    const QRectF rect = fitted(m_frame.size(), boundingRect());
    if (m_frame.isNull() || rect.isEmpty()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A new node has no texture, even when an earlier node already showed this picture.
        m_frameChanged = true;
    }
    if (m_frameChanged) {
        // The node frees the picture it showed before.
        node->setTexture(window()->createTextureFromImage(m_frame));
        m_frameChanged = false;
    }
    node->setRect(rect);
    return node;
}
