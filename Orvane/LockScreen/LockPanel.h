#pragma once

#include "Orvane/Effects/DrawnGlyphs.h"

#include <QQuickView>
#include <QRegion>
#include <QSizeF>

// The window that carries the lock-screen widget layer: frameless, transparent,
// never focused, covering one screen. It shows the lock-screen view, told the
// size of the screen it covers through the view's `lockScreenSize`.
class LockPanel final : public QQuickView {
    Q_OBJECT
public:
    explicit LockPanel(const QSizeF& screenSize);
    ~LockPanel() override;

    static const QUrl viewUrl;
    // The covered screen's size in points, passed on to the view.
    void setLockScreenSize(const QSizeF& size);
    QSizeF lockScreenSize() const { return m_lockScreenSize; }

private:
    // What the layer draws: the glyphs of the widget strip and the now-playing card.
    QRegion drawnWidgets();

    QSizeF m_lockScreenSize;
    DrawnGlyphs m_stripGlyphs;
};
