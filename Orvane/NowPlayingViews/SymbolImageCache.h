#pragma once

#include <QCache>
#include <QFont>
#include <QImage>
#include <QString>

class SymbolMap;

// The player's symbol images (the waveform slot's Focus symbol, the strip's
// output-device icon) as template images, built once per
// "name|size|weight|2|true" key and kept until the cache needs the room.
// Main thread only: the views resolve their image when a property changes.
class SymbolImageCache {
public:
    explicit SymbolImageCache(const SymbolMap* map = nullptr, qsizetype maxPixels = 1024 * 1024);
    static SymbolImageCache& shared();

    // The key a symbol is kept under: symbol scale 2 (medium), template.
    static QString key(const QString& name, double pointSize, QFont::Weight weight);

    // The white template image of the symbol, from the cache when it holds the
    // key. A name the symbol map lacks gives the neutral glyph, which is not
    // kept; an empty name gives a null image.
    QImage image(const QString& name, double pointSize, QFont::Weight weight);

    bool contains(const QString& key) const { return m_images.contains(key); }
    // How many images were drawn into the cache so far.
    int builds() const { return m_builds; }
    void clear() { m_images.clear(); }

private:
    const SymbolMap* m_map;
    QCache<QString, QImage> m_images;
    int m_builds = 0;
};
