#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>

#include <optional>

// One glyph a symbol is drawn with: a character of a packaged icon font, one of
// our own drawings under Resources/symbols/, or a numbered circle we draw.
struct SymbolGlyph {
    enum class Kind { font, drawing, numberedCircle };
    Kind kind = Kind::font;
    QString file;             // the font file, or the drawing
    char32_t codepoint = 0;   // font glyphs
    int number = 0;           // numbered circles
    bool filled = false;      // numbered circles: numeral cut out of a disc, else a ring around it
    bool onDisc = false;      // font glyphs and drawings: cut out of a disc ("material/videocam+disc")

    bool operator==(const SymbolGlyph& other) const = default;
};

// The system's symbol names ("speaker.wave.2.fill") drawn with glyphs of the
// Material icon fonts that Debian packages. The names are looked up only through
// our map (Resources/symbols.json: name -> "<source>/<glyph>", where the source is
// "material" (Google's Material Icons), "mdi" (the community Material Design
// Icons) or "orvane" for our own drawings, and "+disc" cuts the glyph out of a
// disc for the ".circle.fill" names a font lacks); a name never becomes a path.
// "<n>.circle" and "<n>.circle.fill" (0 to 50) are drawn without a map entry.
class SymbolMap {
public:
    // A packaged icon font: its file and its glyph names.
    struct FontSource {
        QString fontFile;
        QHash<QString, char32_t> codepoints;
    };

    SymbolMap(const QByteArray& json, QHash<QString, FontSource> fonts);
    static const SymbolMap& shared();
    // The fonts of the installed packages, by the source names of the map.
    static QHash<QString, FontSource> packagedFonts();
    // Glyph names of a font package's stylesheet variables ("name": f0a1).
    static QHash<QString, char32_t> readCodepoints(const QByteArray& stylesheet);

    bool contains(const QString& name) const { return glyph(name).has_value(); }
    // What a name is drawn with; nullopt for a name the map lacks or whose glyph
    // its font does not have.
    std::optional<SymbolGlyph> glyph(const QString& name) const;
    QStringList names() const { return m_glyphs.keys(); }

private:
    QHash<QString, SymbolGlyph> m_glyphs;
};

namespace SymbolImages {

// Declarative weight names ("ultraLight" ... "black") to font weights; any
// other name is regular.
QFont::Weight fontWeight(const QString& weight);

// "name|16.0|400|2|true": numbers in their shortest form, whole ones with ".0".
QString cacheKey(const QString& name, double pointSize, QFont::Weight weight, int scale, bool isTemplate);

// The symbol as a template image (alpha only, drawn in `color`), `pointSize`
// points at `scale` device pixels per point, its strokes as heavy as `weight`;
// cached. Nullopt, and nothing cached, for a name the map lacks or whose glyph
// cannot be drawn.
std::optional<QImage> symbolImage(const QString& name, double pointSize, QFont::Weight weight = QFont::Normal,
                                  int scale = 2, const QColor& color = Qt::white, const SymbolMap& map = SymbolMap::shared());
// Empties the cache above, once the views that asked for most of it are gone (a
// closed window); the symbols still shown are drawn again when next asked for.
void dropCachedImages();
// The symbol drawn afresh, bypassing the cache above, for callers that keep
// their own; nullopt as for symbolImage.
std::optional<QImage> drawSymbol(const QString& name, double pointSize, int scale = 2,
                                 const QColor& color = Qt::white, const SymbolMap& map = SymbolMap::shared(),
                                 QFont::Weight weight = QFont::Normal);
// The symbol, or the neutral glyph for a name without one (logged once per name).
QImage imageOrFallback(const QString& name, double pointSize, QFont::Weight weight, int scale, const QColor& color,
                       const SymbolMap& map = SymbolMap::shared());
// For native menus: the symbol in the menu's text colour.
QIcon icon(const QString& name, double pointSize = 16, const QColor& color = QColor());

}

// image://symbol/<name>?size=<points>&weight=<weight>&color=<colour>&scale=<pixels per point>
class SymbolImageProvider final : public QQuickImageProvider {
public:
    SymbolImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
