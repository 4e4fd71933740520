#include "Orvane/NowPlayingViews/CachedSymbolImage.h"

#include "Orvane/NowPlayingViews/SymbolImageCache.h"
#include "Orvane/Settings/ImageHelpers.h"
#include "Orvane/Settings/SymbolImage.h"

#include <QPainter>

CachedSymbolImage::CachedSymbolImage(QQuickItem* parent) : PaintedItem(parent)
{
    setImplicitSize(m_pointSize, m_pointSize);
}

void CachedSymbolImage::setName(const QString& name)
{
    if (name == m_name) return;
    m_name = name;
    resolve();
}

void CachedSymbolImage::setPointSize(double size)
{
    if (size == m_pointSize || !(size > 0)) return;
    m_pointSize = size;
    setImplicitSize(size, size);
    resolve();
}

void CachedSymbolImage::setWeight(const QString& weight)
{
    if (weight == m_weight) return;
    m_weight = weight;
    resolve();
}

void CachedSymbolImage::setColor(const QColor& color)
{
    if (color == m_color) return;
    m_color = color;
    retint();
    emit colorChanged();
}

void CachedSymbolImage::setCache(SymbolImageCache* cache)
{
    m_cache = cache;
    resolve();
}

void CachedSymbolImage::resolve()
{
    SymbolImageCache& cache = m_cache ? *m_cache : SymbolImageCache::shared();
    const QFont::Weight weight = SymbolImages::fontWeight(m_weight);
    m_template = cache.image(m_name, m_pointSize, weight);
    m_key = m_template.isNull() ? QString() : SymbolImageCache::key(m_name, m_pointSize, weight);
    retint();
    emit symbolChanged();
}

void CachedSymbolImage::retint()
{
    m_tinted = m_template.isNull() ? QImage() : ImageHelpers::tinted(m_template, m_color);
    if (!m_tinted.isNull()) m_tinted.setDevicePixelRatio(m_template.devicePixelRatio());
    update();
}

void CachedSymbolImage::paint(QPainter* painter)
{
    if (m_tinted.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size(m_pointSize, m_pointSize);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter->drawImage(target, m_tinted);
}
