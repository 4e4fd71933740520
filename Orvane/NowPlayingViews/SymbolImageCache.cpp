#include "Orvane/NowPlayingViews/SymbolImageCache.h"

#include "Orvane/Settings/SymbolImage.h"

#include <QCoreApplication>
#include <QThread>

namespace {
constexpr int symbolScale = 2;   // the symbol configuration's medium scale
}

SymbolImageCache::SymbolImageCache(const SymbolMap* map, qsizetype maxPixels) : m_map(map), m_images(maxPixels) {}

SymbolImageCache& SymbolImageCache::shared()
{
    static SymbolImageCache* instance = new SymbolImageCache;   // lives for the process
    return *instance;
}

QString SymbolImageCache::key(const QString& name, double pointSize, QFont::Weight weight)
{
    return SymbolImages::cacheKey(name, pointSize, weight, symbolScale, true);
}

QImage SymbolImageCache::image(const QString& name, double pointSize, QFont::Weight weight)
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    if (name.isEmpty()) return {};
    const SymbolMap& map = m_map ? *m_map : SymbolMap::shared();
    const QString k = key(name, pointSize, weight);
    if (const QImage* hit = m_images.object(k)) return *hit;
    // Drawn at two pixels per point, sharp on high-density screens too.
    if (auto drawn = SymbolImages::drawSymbol(name, pointSize, symbolScale, Qt::white, map, weight)) {
        ++m_builds;
        const qsizetype cost = std::max<qsizetype>(1, qsizetype(drawn->width()) * drawn->height());
        m_images.insert(k, new QImage(*drawn), cost);
        return *drawn;
    }
    return SymbolImages::imageOrFallback(name, pointSize, weight, symbolScale, Qt::white, map);
}
