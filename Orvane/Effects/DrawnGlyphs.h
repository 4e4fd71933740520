#pragma once

#include <QByteArray>
#include <QRegion>

class QQuickItem;

// The pixels that the texts and symbols under an item cover, for a window shaped
// to what it draws (DrawnShape) whose content is loose glyphs with nothing behind
// them: each visible text and symbol is drawn again as the scene draws it (its
// font, alignment, transforms, opacity and the clips above it) into a mask, and
// the pixels at least half opaque are kept. Other items add nothing. The region is
// drawn again only when something it depends on changed.
class DrawnGlyphs {
public:
    // In the coordinates of the item's window, within `bounds`.
    QRegion region(QQuickItem* root, const QRect& bounds);

private:
    QByteArray m_key;
    QRegion m_region;
};
