#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Draws a looping video's newest frame, fitted into the item and centred (an
// image's PreserveAspectFit), and nothing while it has none. The frames come as
// pictures made off the main thread, so drawing them needs nothing of the media
// stack: no graphics context of its own, nothing for the scene graph to wait on.
//   LoopingVideoOutput { id: output; anchors.fill: parent }
//   LoopingVideoPlayback { videoOutput: output }
class LoopingVideoOutput : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY hasFrameChanged)
public:
    explicit LoopingVideoOutput(QQuickItem* parent = nullptr);

    // A null picture clears it.
    void setFrame(const QImage& frame);
    bool hasFrame() const { return !m_frame.isNull(); }

    // Where a picture of `size` stands in `bounds`, fitted and centred.
    static QRectF fitted(const QSizeF& size, const QRectF& bounds);

signals:
    void hasFrameChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    QImage m_frame;
    bool m_frameChanged = false;
};
