#include "Orvane/NowPlayingViews/CachedSymbolImage.h"
#include "Orvane/NowPlayingViews/MediaPlayerRules.h"
#include "Orvane/NowPlayingViews/SymbolImageCache.h"
#include "Orvane/Settings/SymbolImage.h"

#include <QTest>

class SymbolImageCacheTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SymbolMap> m_map;

private slots:
    void initTestCase()
    {
        // A filled square in the middle: a shape whose pixels can be told from the background.
        m_map = std::make_unique<SymbolMap>(R"({"moon.fill":"material/stop","headphones":"material/stop"})",
                                            SymbolMap::packagedFonts());
        QVERIFY(m_map->contains("headphones"));
    }

    void keysAreThePlayersKeys()
    {
        QCOMPARE(SymbolImageCache::key("moon.fill", 16, QFont::DemiBold),
                 MediaPlayerRules::focusSymbolCacheKey("moon.fill"));
        QCOMPARE(SymbolImageCache::key("headphones", 18, QFont::Medium),
                 MediaPlayerRules::outputSymbolCacheKey("headphones", false));
        QCOMPARE(SymbolImageCache::key("headphones", 14, QFont::Medium), QStringLiteral("headphones|14.0|500.0|2|true"));
    }

    void imagesAreBuiltOncePerKey()
    {
        SymbolImageCache cache(m_map.get());
        const QImage first = cache.image("moon.fill", 16, QFont::DemiBold);
        QCOMPARE(first.size(), QSize(32, 32));
        QVERIFY(cache.contains("moon.fill|16.0|600.0|2|true"));
        QCOMPARE(cache.image("moon.fill", 16, QFont::DemiBold).cacheKey(), first.cacheKey());
        QCOMPARE(cache.builds(), 1);
        // Another size or weight is another entry.
        cache.image("moon.fill", 14, QFont::DemiBold);
        cache.image("moon.fill", 16, QFont::Medium);
        QCOMPARE(cache.builds(), 3);
        // A name the map lacks gives the neutral glyph, which is not kept.
        const QImage glyph = cache.image("no.such.symbol", 16, QFont::DemiBold);
        QVERIFY(!glyph.isNull());
        QVERIFY(!cache.contains(SymbolImageCache::key("no.such.symbol", 16, QFont::DemiBold)));
        QCOMPARE(cache.builds(), 3);
        QVERIFY(cache.image("", 16, QFont::DemiBold).isNull());
    }

    void entriesGoWhenTheCacheIsFull()
    {
        SymbolImageCache cache(m_map.get(), 32 * 32);   // room for one 16-point image
        cache.image("moon.fill", 16, QFont::DemiBold);
        cache.image("headphones", 16, QFont::DemiBold);
        QVERIFY(!cache.contains(SymbolImageCache::key("moon.fill", 16, QFont::DemiBold)));
        cache.image("moon.fill", 16, QFont::DemiBold);
        QCOMPARE(cache.builds(), 3);
    }

    void viewsShareOneImageInTheirOwnColours()
    {
        SymbolImageCache cache(m_map.get());
        CachedSymbolImage red, blue;
        for (auto* view : {&red, &blue}) {
            view->setCache(&cache);
            view->setPointSize(18);
            view->setWeight("medium");
            view->setName("headphones");
        }
        red.setColor(Qt::red);
        blue.setColor(Qt::blue);
        QCOMPARE(cache.builds(), 1);
        QCOMPARE(red.cacheKey(), MediaPlayerRules::outputSymbolCacheKey("headphones", false));
        QCOMPARE(red.shownImage().pixelColor(18, 18).rgba(), QColor(Qt::red).rgba());
        QCOMPARE(blue.shownImage().pixelColor(18, 18).rgba(), QColor(Qt::blue).rgba());
        QCOMPARE(red.shownImage().pixelColor(2, 18).alpha(), 0);
        // A rename to nothing shows nothing.
        red.setName("");
        QVERIFY(red.shownImage().isNull());
        QVERIFY(red.cacheKey().isEmpty());
    }
};

QTEST_MAIN(SymbolImageCacheTest)
#include "SymbolImageCacheTest.moc"
