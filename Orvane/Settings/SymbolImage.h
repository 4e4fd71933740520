#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>

#include <optional>

// The system's symbol names ("speaker.wave.2.fill") drawn with icons of the
// Adwaita icon theme. The names are looked up only through our map
// (Resources/symbols.json: name -> "<context>/<icon>", "orvane/<icon>" for our own
// drawings under Resources/symbols/); a name never becomes a path.
class SymbolMap {
public:
    // `json` is the map, `iconRoot` the theme's scalable folder.
    SymbolMap(const QByteArray& json, QString iconRoot);
    static const SymbolMap& shared();
    static QString defaultIconRoot();

    bool contains(const QString& name) const { return m_icons.contains(name); }
    // The SVG file drawn for a name; nullopt for a name the map lacks.
    std::optional<QString> iconFile(const QString& name) const;
    QStringList names() const { return m_icons.keys(); }

private:
    QHash<QString, QString> m_icons;
    QString m_iconRoot;
};

namespace SymbolImages {

// Declarative weight names ("ultraLight" ... "black") to font weights; any
// other name is regular.
QFont::Weight fontWeight(const QString& weight);

// "name|16.0|400|2|true": numbers in their shortest form, whole ones with ".0".
QString cacheKey(const QString& name, double pointSize, QFont::Weight weight, int scale, bool isTemplate);

// The symbol as a template image (alpha only, drawn in `color`), `pointSize`
// points at `scale` device pixels per point; cached. Nullopt, and nothing
// cached, for a name the map lacks or whose icon cannot be drawn.
std::optional<QImage> symbolImage(const QString& name, double pointSize, QFont::Weight weight = QFont::Normal,
                                  int scale = 2, const QColor& color = Qt::white, const SymbolMap& map = SymbolMap::shared());
// The symbol drawn afresh, bypassing the cache above, for callers that keep
// their own; nullopt as for symbolImage.
std::optional<QImage> drawSymbol(const QString& name, double pointSize, int scale = 2,
                                 const QColor& color = Qt::white, const SymbolMap& map = SymbolMap::shared());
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
