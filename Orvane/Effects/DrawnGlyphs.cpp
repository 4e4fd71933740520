#include "Orvane/Effects/DrawnGlyphs.h"

#include "Orvane/Settings/SymbolImage.h"

#include <QDataStream>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QQuickItem>

#include <algorithm>
#include <optional>

namespace {

// One text or symbol as the scene draws it.
struct Glyphs {
    QQuickItem* item = nullptr;
    bool isText = false;
    QTransform toWindow;
    double opacity = 1;
    std::optional<QPainterPath> clip;   // window coordinates
};

bool isText(const QQuickItem* item) { return item->inherits("QQuickText"); }

// Our SymbolImage: an image that names its symbol and size.
bool isSymbol(const QQuickItem* item)
{
    const QMetaObject* meta = item->metaObject();
    return item->inherits("QQuickImage") && meta->indexOfProperty("name") >= 0 && meta->indexOfProperty("pointSize") >= 0;
}

void collect(QQuickItem* item, double opacity, const std::optional<QPainterPath>& clip, QList<Glyphs>& out)
{
    if (!item->isVisible()) return;
    opacity *= item->opacity();
    if (opacity <= 0) return;
    bool invertible = false;
    const QTransform toWindow = item->itemTransform(nullptr, &invertible);
    if (!invertible) return;
    std::optional<QPainterPath> inner = clip;
    if (item->clip()) {
        QPainterPath own;
        own.addPolygon(toWindow.map(QRectF(0, 0, item->width(), item->height())));
        inner = clip ? clip->intersected(own) : own;
    }
    const bool text = isText(item);
    if (text || isSymbol(item)) out.append({item, text, toWindow, opacity, inner});
    for (QQuickItem* child : item->childItems()) collect(child, opacity, inner, out);
}

// What a glyph item's drawing depends on; equal keys draw equal masks.
void appendKey(QDataStream& key, const Glyphs& g)
{
    const QQuickItem* item = g.item;
    key << quintptr(item) << g.isText << item->width() << item->height() << g.opacity;
    const QTransform& t = g.toWindow;
    key << t.m11() << t.m12() << t.m13() << t.m21() << t.m22() << t.m23() << t.m31() << t.m32() << t.m33();
    key << (g.clip ? g.clip->boundingRect() : QRectF());
    if (g.isText) {
        key << item->property("text").toString() << item->property("font").value<QFont>().toString()
            << item->property("horizontalAlignment").toInt() << item->property("verticalAlignment").toInt()
            << item->property("color").value<QColor>().alpha();
    } else {
        key << item->property("name").toString() << item->property("pointSize").toDouble()
            << item->property("weight").toString() << item->property("color").value<QColor>().alpha();
    }
}

void draw(QPainter& painter, const Glyphs& g)
{
    QQuickItem* item = g.item;
    const QRectF box(0, 0, item->width(), item->height());
    if (g.isText) {
        const QString text = item->property("text").toString();
        if (text.isEmpty()) return;
        painter.setOpacity(g.opacity * item->property("color").value<QColor>().alphaF());
        painter.setFont(item->property("font").value<QFont>());
        painter.setPen(Qt::black);
        const int alignment = item->property("horizontalAlignment").toInt() | item->property("verticalAlignment").toInt();
        painter.drawText(box, alignment, text);
        return;
    }
    const QString name = item->property("name").toString();
    if (name.isEmpty() || box.isEmpty()) return;
    const QImage symbol = SymbolImages::imageOrFallback(name, item->property("pointSize").toDouble(),
                                                        SymbolImages::fontWeight(item->property("weight").toString()),
                                                        1, Qt::black);
    if (symbol.isNull()) return;
    // Fitted into the item, keeping its square.
    const double side = std::min(box.width(), box.height());
    painter.setOpacity(g.opacity * item->property("color").value<QColor>().alphaF());
    painter.drawImage(QRectF((box.width() - side) / 2, (box.height() - side) / 2, side, side), symbol);
}

// The mask's pixels at least half opaque, as one-pixel-high runs in row order.
QRegion opaquePixels(const QImage& mask)
{
    QList<QRect> runs;
    for (int y = 0; y < mask.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        int x = 0;
        while (x < mask.width()) {
            while (x < mask.width() && qAlpha(line[x]) < 128) ++x;
            const int start = x;
            while (x < mask.width() && qAlpha(line[x]) >= 128) ++x;
            if (x > start) runs.append(QRect(start, y, x - start, 1));
        }
    }
    QRegion region;
    if (!runs.isEmpty()) region.setRects(runs.constData(), int(runs.size()));
    return region;
}

}

QRegion DrawnGlyphs::region(QQuickItem* root, const QRect& bounds)
{
    QList<Glyphs> glyphs;
    if (root) {
        double opacity = 1;
        for (QQuickItem* above = root->parentItem(); above; above = above->parentItem()) opacity *= above->opacity();
        collect(root, opacity, std::nullopt, glyphs);
    }
    QByteArray key;
    {
        QDataStream stream(&key, QIODevice::WriteOnly);
        stream << bounds;
        for (const Glyphs& g : std::as_const(glyphs)) appendKey(stream, g);
    }
    if (key == m_key) return m_region;
    m_key = key;

    QRectF reach;
    for (const Glyphs& g : std::as_const(glyphs)) {
        QRectF drawn = g.toWindow.mapRect(QRectF(0, 0, g.item->width(), g.item->height()));
        if (g.clip) drawn &= g.clip->boundingRect();
        reach |= drawn;
    }
    // A glyph may reach a little past its item's box (italics, a wide letter's overhang).
    const QRect area = reach.adjusted(-2, -2, 2, 2).toAlignedRect() & bounds;
    if (area.isEmpty()) {
        m_region = {};
        return m_region;
    }
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        const QTransform toMask = QTransform::fromTranslate(-area.x(), -area.y());
        for (const Glyphs& g : std::as_const(glyphs)) {
            painter.setClipping(false);
            painter.setTransform(toMask);
            if (g.clip) painter.setClipPath(*g.clip);
            painter.setTransform(g.toWindow * toMask);
            draw(painter, g);
        }
    }
    m_region = opaquePixels(mask).translated(area.topLeft());
    return m_region;
}
