/*
 * Turns symbol names into square, coloured images, for icons and for a Qt Quick image provider. A
 * SymbolMap resolves a name to a SymbolGlyph, and render() draws it from a font outline, an SVG
 * drawing or a numbered circle, optionally cut out of a disc. symbolImage() puts a cache in front
 * of that drawing, and imageOrFallback() adds a neutral glyph for names that yield nothing. The
 * image cache and the outline store live for the process, each behind its own mutex. The two locks
 * are not held together, and the cache lock is released while a glyph is drawn.
 */
#include "Orvane/Settings/SymbolImage.h"

#include "Orvane/Settings/ImageHelpers.h"

#include <QCache>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <memory>
#include <mutex>

Q_LOGGING_CATEGORY(lcSymbols, "com.pruvelkaston.Orvane.SymbolImage")

namespace {

// A file that cannot be opened gives the same empty array as an empty file; for the symbol table
// that ends as a JSON warning and a map without entries.
QByteArray readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Gives the fewest digits that read back as the same double, but keeps whole numbers recognisable
// as doubles: 16 becomes "16.0", while 16.5 is left as it is.
QString shortestNumber(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Text with an exponent already reads as a double, and the finite check keeps ".0" off "inf"
    // and "nan".
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

// Views ask for the same few symbols again and again; the cache holds them by
// key so a re-render does not redraw the glyph.
struct Cache {
    std::mutex mutex;
    // The limit is 4194304 pixels. The largest side sideFor() allows is 512 * 4 = 2048, and 2048 *
    // 2048 is exactly that limit, so even the largest image can be stored, though it pushes out
    // all others. Raising the clamps there without raising this would leave the biggest images
    // uncached.
    QCache<QString, QImage> images{4 * 1024 * 1024};   // cost: pixels
    // Names already warned about, whether unmapped or undrawable, so that repeated renders log
    // once per name. It is guarded by the same mutex as the images.
    QSet<QString> reportedMissing;
};
Cache& cache()
{
    static Cache* instance = new Cache;   // lives for the process
    return *instance;
}

// An icon font opened once: its file is mapped rather than read, so that only the
// tables and glyphs looked at take memory, and those as pages of the file.
struct OpenFont {
    // Declared before the font so that it is destroyed after it: the font is loaded from this
    // file's mapping, which goes away with the QFile.
    QFile file;
    QRawFont font;
    explicit OpenFont(const QString& path, double size)
        : file(path)
    {
        uchar* data = file.open(QIODevice::ReadOnly) ? file.map(0, file.size()) : nullptr;
        if (!data) {
            qCInfo(lcSymbols) << "The icon font" << path << "could not be opened:" << file.errorString();
            return;
        }
        // fromRawData makes no copy, so these bytes are valid only as long as the file stays
        // mapped. On the early return above, the font stays invalid, which outline() checks for.
        font.loadFromData(QByteArray::fromRawData(reinterpret_cast<const char*>(data), file.size()), size,
                          QFont::PreferNoHinting);
    }
};

// Glyph outlines of the icon fonts, read once per glyph at a fixed size and
// scaled when drawn; each font is opened once.
struct Outlines {
    // The size glyphs are read at, not the size drawn: renderFontGlyph() scales the path, so one
    // stored outline serves all image sizes.
    static constexpr double designSize = 240;
    struct Outline {
        QPainterPath path;
        QRectF box;   // the glyph's em box, in the path's units
    };
    std::mutex mutex;
    QHash<QString, std::shared_ptr<OpenFont>> fonts;
    QHash<QPair<QString, char32_t>, Outline> outlines;
};
Outlines& outlines()
{
    static Outlines* instance = new Outlines;   // lives for the process
    return *instance;
}

// Looks up or reads one glyph's outline, holding the lock throughout so that two threads do not
// open the same font or share a QRawFont at once. The result is a copy, usable after the lock is
// gone. Glyphs that are not found are not stored and are looked up again next time.
std::optional<Outlines::Outline> outline(const QString& fontFile, char32_t codepoint)
{
    auto& o = outlines();
    std::lock_guard lock(o.mutex);
    const auto key = qMakePair(fontFile, codepoint);
    if (const auto it = o.outlines.constFind(key); it != o.outlines.cend()) return *it;
    // operator[] inserts an empty pointer on first use, which the next line fills. A font that
    // failed to open stays in the table too, so it is not tried again in this process.
    auto& opened = o.fonts[fontFile];
    if (!opened) opened = std::make_shared<OpenFont>(fontFile, Outlines::designSize);
    const QRawFont* font = &opened->font;
    if (!font->isValid() || !font->supportsCharacter(codepoint)) return std::nullopt;
    const QString text = QString::fromUcs4(&codepoint, 1);
    const QList<quint32> indexes = font->glyphIndexesForString(text);
    if (indexes.size() != 1) return std::nullopt;
    const QList<QPointF> advances = font->advancesForGlyphIndexes(indexes);
    // Icon fonts set every glyph in one square: its advance wide, from the ascent to the descent.
    const double width = advances.isEmpty() ? font->averageCharWidth() : advances.first().x();
    const double height = font->ascent() + font->descent();
    // The longer dimension becomes the side and the glyph is centred along the shorter one. With
    // width 200, ascent 200 and descent 40, the side is 240 and the box starts at x = -20, y =
    // -200; y is negative above the baseline.
    const double side = std::max(width, height);
    Outlines::Outline result{font->pathForGlyph(indexes.first()),
                             QRectF((width - side) / 2, -font->ascent() - (side - height) / 2, side, side)};
    o.outlines.insert(key, result);
    return result;
}

// Pixel side of the square image, rounded up so that a fractional size loses nothing: 12.5 points
// at scale 1 gives 13. The clamps keep it between 1 and 2048, which also bounds the memory a
// single request can take.
int sideFor(double pointSize, int scale)
{
    const double side = std::ceil(std::clamp(pointSize, 1.0, 512.0) * std::clamp(scale, 1, 4));
    return int(side);
}

QImage blankImage(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Heavier weights widen each outline by a stroke around it, lighter ones take a
// stroke away: about a twelfth of the em between ultra light and black.
double weightStroke(QFont::Weight weight, int side)
{
    // Signed pixels to move the outline: normal (400) gives 0, bold (700) at side 48 gives 300 /
    // 600 * 48 / 12 = 2, and light (300) gives about -0.67.
    return (double(int(weight)) - double(int(QFont::Normal))) / 600.0 * side / 12.0;
}

void fillWeighted(QPainter& painter, const QPainterPath& path, QFont::Weight weight, int side, const QColor& color)
{
    painter.fillPath(path, color);
    const double stroke = weightStroke(weight, side);
    if (std::abs(stroke) < 0.05) return;
    // The pen is centred on the outline, so half its width falls outside the shape and half
    // inside. Twice the stroke is therefore needed to move the edge by the stroke itself.
    QPen pen(color, 2 * std::abs(stroke), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.save();
    // DestinationOut erases what the pen covers, which trims the inside edge of the fill just
    // painted. The save and restore around it return the painter to its former mode for the
    // caller's next drawing.
    if (stroke < 0) painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.strokePath(path, pen);
    painter.restore();
}

QImage renderFontGlyph(const SymbolGlyph& glyph, int side, QFont::Weight weight, const QColor& color)
{
    const auto shape = outline(glyph.file, glyph.codepoint);
    if (!shape) return {};
    QImage image = blankImage(side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt applies the last added step first: the box corner moves to the origin, then everything is
    // scaled. With a 240-unit box starting at x = -20 and side 48, x = 100 lands at (100 + 20) *
    // 0.2 = 24, the middle.
    QTransform toImage;
    toImage.scale(side / shape->box.width(), side / shape->box.height());
    toImage.translate(-shape->box.x(), -shape->box.y());
    // The path is mapped before it is stroked, so the weight's stroke is measured in image pixels
    // and is not scaled a second time.
    fillWeighted(painter, toImage.map(shape->path), weight, side, color);
    return image;
}

QImage renderDrawing(const QString& file, int side, const QColor& color)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) return {};
    QImage glyph = blankImage(side);
    {
        QPainter painter(&glyph);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
    }
    // Drawings are in one colour; only their shape is kept.
    return ImageHelpers::tinted(glyph, color);
}

// A disc with the numeral cut out of it, or a ring around the numeral, on the
// icon fonts' grid (a 20-unit circle in a 24-unit square).
QImage renderNumberedCircle(const SymbolGlyph& glyph, int side, QFont::Weight weight, const QColor& color)
{
    QImage image = blankImage(side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double unit = side / 24.0;
    // At side 48 a unit is 2 pixels, so the disc is 40 pixels wide with a margin of 4 on each
    // side.
    const QRectF disc(2 * unit, 2 * unit, 20 * unit, 20 * unit);

    QFont font = qGuiApp ? QGuiApplication::font() : QFont();
    font.setWeight(QFont::Bold);
    // Two digits get a smaller size so that they fit the circle: at side 48, "7" is set at 26
    // pixels and "12" at 21. The max keeps the size valid for tiny images.
    font.setPixelSize(std::max(1, int(std::lround((glyph.number >= 10 ? 10.5 : 13) * unit))));
    QPainterPath numeral;
    numeral.addText(0, 0, font, QString::number(glyph.number));
    // Centring uses the bounds of the drawn shape rather than the text's advance and line height,
    // so the numeral sits in the middle whatever spacing the application font has.
    const QRectF bounds = numeral.boundingRect();
    numeral.translate(disc.center() - bounds.center());

    if (glyph.filled) {
        QPainterPath body;
        body.addEllipse(disc);
        fillWeighted(painter, body, weight, side, color);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        // DestinationOut looks only at the source's alpha, so opaque black clears the numeral
        // fully whatever colour the disc has.
        painter.fillPath(numeral, Qt::black);
    } else {
        // The ring follows the weight: at side 48 it is 4 pixels for normal and 4 + 2 * 2 = 8 for
        // bold. For thin the sum is 0, and the max keeps a 1-pixel line. Insetting by half the
        // ring below keeps its outer edge on the disc's edge.
        const double ring = std::max(1.0, 2 * unit + 2 * weightStroke(weight, side));
        painter.setPen(QPen(color, ring));
        painter.drawEllipse(disc.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
        fillWeighted(painter, numeral, weight, side, color);
    }
    return image;
}

// Declared ahead because renderOnDisc() and render() call each other.
QImage render(const SymbolGlyph& glyph, int side, QFont::Weight weight, const QColor& color);

// The glyph cut out of a disc of the fonts' circle size, at three fifths of it.
QImage renderOnDisc(SymbolGlyph glyph, int side, QFont::Weight weight, const QColor& color)
{
    // Cleared on this function's own copy; otherwise render() would come straight back here
    // without end.
    glyph.onDisc = false;
    const int inner = std::max(1, int(std::lround(side * 0.5)));
    // The inner glyph is drawn at normal weight, so the requested weight changes the disc alone.
    // Black serves as an opaque mask for the DestinationOut below. At side 48 the cutout is 24
    // pixels wide and placed at 12, 12.
    const QImage cutout = render(glyph, inner, QFont::Normal, Qt::black);
    if (cutout.isNull()) return {};
    QImage image = blankImage(side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double unit = side / 24.0;
    QPainterPath disc;
    disc.addEllipse(QRectF(2 * unit, 2 * unit, 20 * unit, 20 * unit));
    fillWeighted(painter, disc, weight, side, color);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.drawImage(QPointF((side - inner) / 2.0, (side - inner) / 2.0), cutout);
    return image;
}

// Chooses the drawing routine; a null image means the glyph could not be drawn. SVG drawings take
// no weight, except through the disc when they are set on one.
QImage render(const SymbolGlyph& glyph, int side, QFont::Weight weight, const QColor& color)
{
    if (glyph.onDisc) return renderOnDisc(glyph, side, weight, color);
    switch (glyph.kind) {
    case SymbolGlyph::Kind::font: return renderFontGlyph(glyph, side, weight, color);
    case SymbolGlyph::Kind::drawing: return renderDrawing(glyph.file, side, color);
    case SymbolGlyph::Kind::numberedCircle: return renderNumberedCircle(glyph, side, weight, color);
    }
    return {};
}

// Recognises numbered circles without a table entry, from 0 to 50: "12.circle.fill" gives a filled
// 12, while "07.circle" and "51.circle" give nothing.
std::optional<SymbolGlyph> numberedCircle(const QString& name)
{
    static const QRegularExpression form(QStringLiteral("^(0|[1-9][0-9]?)\\.circle(\\.fill)?$"));
    const auto match = form.match(name);
    if (!match.hasMatch()) return std::nullopt;
    const int number = match.captured(1).toInt();
    if (number > 50) return std::nullopt;
    SymbolGlyph glyph;
    glyph.kind = SymbolGlyph::Kind::numberedCircle;
    glyph.number = number;
    glyph.filled = !match.captured(2).isEmpty();
    return glyph;
}

}

// map

SymbolMap::SymbolMap(const QByteArray& json, QHash<QString, FontSource> fonts)
{
    // Map values name a glyph of a source ("material/volume_up"); anything else in
    // the table, or a glyph its font lacks, is refused rather than resolved.
    static const QRegularExpression glyphName(QStringLiteral("^([a-z]+)/([a-z0-9_-]+)(\\+disc)?$"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject()) qCWarning(lcSymbols) << "symbol map is not a JSON object:" << error.errorString();
    const QJsonObject table = doc.object();
    for (auto it = table.begin(); it != table.end(); ++it) {
        const auto match = glyphName.match(it.value().toString());
        if (!match.hasMatch()) {
            qCWarning(lcSymbols) << "symbol map entry refused:" << it.key();
            continue;
        }
        const QString source = match.captured(1);
        const QString name = match.captured(2);
        SymbolGlyph glyph;
        if (source == QLatin1String("orvane")) {
            glyph.kind = SymbolGlyph::Kind::drawing;
            glyph.file = QStringLiteral(":/Orvane/Resources/symbols/%1.svg").arg(name);
        } else if (const auto font = fonts.constFind(source);
                   font != fonts.cend() && font->codepoints.contains(name)) {
            glyph.file = font->fontFile;
            glyph.codepoint = font->codepoints.value(name);
        } else {
            qCWarning(lcSymbols) << "symbol map entry names a glyph no installed font has:" << it.key()
                                 << it.value().toString();
            continue;
        }
        glyph.onDisc = !match.captured(3).isEmpty();
        m_glyphs.insert(it.key(), glyph);
    }
}

const SymbolMap& SymbolMap::shared()
{
    static const SymbolMap* map
        = new SymbolMap(readResource(QStringLiteral(":/Orvane/Resources/symbols.json")), packagedFonts());
    return *map;
}

// A font is offered only if both its file and its stylesheet are there, since the stylesheet
// supplies the codepoints for the names. Map entries that use a left-out source are then refused
// one by one in the constructor.
QHash<QString, SymbolMap::FontSource> SymbolMap::packagedFonts()
{
    struct Package {
        const char* source;
        const char* font;
        const char* stylesheet;
    };
    // fonts-material-design-icons-iconfont and fonts-materialdesignicons-webfont.
    static const Package packages[] = {
        {"material", "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
         "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"},
        {"mdi", "/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf",
         "/usr/share/fonts-materialdesignicons-webfont/scss/_variables.scss"},
    };
    QHash<QString, FontSource> fonts;
    for (const Package& package : packages) {
        QFile stylesheet(QString::fromLatin1(package.stylesheet));
        if (!QFile::exists(QString::fromLatin1(package.font)) || !stylesheet.open(QIODevice::ReadOnly)) {
            qCWarning(lcSymbols) << "icon font" << package.source << "is not installed:" << package.font;
            continue;
        }
        fonts.insert(QString::fromLatin1(package.source),
                     FontSource{QString::fromLatin1(package.font), readCodepoints(stylesheet.readAll())});
    }
    return fonts;
}

QHash<QString, char32_t> SymbolMap::readCodepoints(const QByteArray& stylesheet)
{
    // Matches entries such as "volume_up": e050. The closing word boundary rejects longer runs of
    // digits instead of taking their first six.
    static const QRegularExpression entry(QStringLiteral("\"([a-z0-9_-]+)\"\\s*:\\s*([0-9a-fA-F]{4,6})\\b"));
    QHash<QString, char32_t> codepoints;
    auto it = entry.globalMatch(QString::fromUtf8(stylesheet));
    while (it.hasNext()) {
        const auto match = it.next();
        bool ok = false;
        const uint codepoint = match.captured(2).toUInt(&ok, 16);
        // Six hex digits can reach FFFFFF, beyond the last Unicode codepoint, so the range is
        // checked too. A name that appears twice keeps its last value.
        if (ok && codepoint > 0 && codepoint <= 0x10FFFF) codepoints.insert(match.captured(1), char32_t(codepoint));
    }
    return codepoints;
}

// The table is asked first, so an entry there can replace a built-in numbered circle of the same
// name.
std::optional<SymbolGlyph> SymbolMap::glyph(const QString& name) const
{
    if (const auto it = m_glyphs.constFind(name); it != m_glyphs.cend()) return *it;
    return numberedCircle(name);
}

// images

namespace SymbolImages {

// Names are matched with their exact case; an unknown or empty one gives the normal weight.
QFont::Weight fontWeight(const QString& weight)
{
    static const QHash<QString, QFont::Weight> weights{
        {QStringLiteral("ultraLight"), QFont::ExtraLight}, {QStringLiteral("thin"), QFont::Thin},
        {QStringLiteral("light"), QFont::Light},           {QStringLiteral("regular"), QFont::Normal},
        {QStringLiteral("medium"), QFont::Medium},         {QStringLiteral("semibold"), QFont::DemiBold},
        {QStringLiteral("bold"), QFont::Bold},             {QStringLiteral("heavy"), QFont::ExtraBold},
        {QStringLiteral("black"), QFont::Black},
    };
    return weights.value(weight, QFont::Normal);
}

// For example "name|16.0|400.0|2|true". The arguments go into a single arg() call, so a "%1"
// inside a name is not taken for a placeholder, as it could be with chained calls.
QString cacheKey(const QString& name, double pointSize, QFont::Weight weight, int scale, bool isTemplate)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(name, shortestNumber(pointSize), shortestNumber(double(int(weight))), QString::number(scale),
             isTemplate ? QStringLiteral("true") : QStringLiteral("false"));
}

std::optional<QImage> symbolImage(const QString& name, double pointSize, QFont::Weight weight, int scale,
                                  const QColor& color, const SymbolMap& map)
{
    if (!map.contains(name)) return std::nullopt;
    // Tests bring maps of their own; the map is part of the key.
    const QString key = cacheKey(name, pointSize, weight, scale, true) + QLatin1Char('|')
        + color.name(QColor::HexArgb) + QLatin1Char('|') + QString::number(quintptr(&map), 16);
    auto& c = cache();
    {
        std::lock_guard lock(c.mutex);
        // The copy is made while the lock is held, so a later eviction of the cached image does
        // not affect the caller.
        if (const QImage* hit = c.images.object(key)) return *hit;
    }
    // Drawn without the lock, which drawSymbol() takes itself when it has to report a failure; the
    // mutex is not recursive. Two threads may therefore draw the same image, and the later insert
    // replaces the earlier one.
    const auto image = drawSymbol(name, pointSize, scale, color, map, weight);
    if (!image) return std::nullopt;
    const int side = sideFor(pointSize, scale);
    std::lock_guard lock(c.mutex);
    c.images.insert(key, new QImage(*image), side * side);
    return image;
}

// Drops the images but keeps the list of reported names, so warnings are not repeated. Images
// already handed out stay valid, as they are separate QImage objects.
void dropCachedImages()
{
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    c.images.clear();
}

std::optional<QImage> drawSymbol(const QString& name, double pointSize, int scale, const QColor& color,
                                 const SymbolMap& map, QFont::Weight weight)
{
    const auto glyph = map.glyph(name);
    if (!glyph) return std::nullopt;
    QImage image = render(*glyph, sideFor(pointSize, scale), weight, color);
    if (image.isNull()) {
        auto& c = cache();
        std::lock_guard lock(c.mutex);
        if (!c.reportedMissing.contains(name)) {
            c.reportedMissing.insert(name);
            qCWarning(lcSymbols) << "glyph for symbol" << name << "cannot be drawn from" << glyph->file;
        }
        return std::nullopt;
    }
    // Lets Qt treat the extra pixels as density: 16 points at scale 2 is a 32-pixel image that
    // lays out as 16.
    image.setDevicePixelRatio(scale);
    return image;
}

QImage imageOrFallback(const QString& name, double pointSize, QFont::Weight weight, int scale, const QColor& color,
                       const SymbolMap& map)
{
    if (auto image = symbolImage(name, pointSize, weight, scale, color, map)) return *image;
    auto& c = cache();
    {
        std::lock_guard lock(c.mutex);
        // A mapped name that failed to draw has already been reported by drawSymbol(), so only
        // unmapped names are logged here.
        if (!map.contains(name) && !c.reportedMissing.contains(name)) {
            c.reportedMissing.insert(name);
            qCWarning(lcSymbols) << "no glyph mapped for symbol" << name << "- drawing the neutral glyph";
        }
    }
    // The fallback bypasses the cache and is drawn anew on each such call, after the lock is
    // released.
    QImage glyph = renderDrawing(QStringLiteral(":/Orvane/Resources/symbol-fallback.svg"), sideFor(pointSize, scale), color);
    glyph.setDevicePixelRatio(scale);
    return glyph;
}

QIcon icon(const QString& name, double pointSize, const QColor& color)
{
    // Without a valid colour the palette's text colour is read once, at this call; an icon already
    // made does not follow later palette changes.
    const QColor ink = color.isValid() ? color
        : (qGuiApp ? QGuiApplication::palette().color(QPalette::WindowText) : QColor(Qt::black));
    QIcon result;
    for (int scale : {1, 2}) {
        const auto image = symbolImage(name, pointSize, QFont::Normal, scale, ink);
        // If either scale fails the whole icon is empty, rather than one that works at a single
        // density.
        if (!image) return {};
        result.addPixmap(QPixmap::fromImage(*image));
    }
    return result;
}

}

// provider

SymbolImageProvider::SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

// Serves ids such as "name?size=16&weight=bold&scale=2&color=%23ff0000", with a default for each
// parameter that is missing or unreadable. Qt Quick may call this from a loader thread, so the
// shared state it reaches must stay behind its locks.
QImage SymbolImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const qsizetype question = id.indexOf(QLatin1Char('?'));
    // Without a question mark the index is -1, for which left() returns the whole id. Decoding
    // after the split lets a name hold an encoded question mark.
    const QString name = QUrl::fromPercentEncoding(id.left(question).toUtf8());
    const QUrlQuery query(question >= 0 ? id.mid(question + 1) : QString());

    bool ok = false;
    double pointSize = query.queryItemValue(QStringLiteral("size")).toDouble(&ok);
    if (!ok || !(pointSize > 0)) pointSize = 16;
    int scale = query.queryItemValue(QStringLiteral("scale")).toInt(&ok);
    if (!ok) scale = 2;
    scale = std::clamp(scale, 1, 4);
    const QFont::Weight weight = SymbolImages::fontWeight(query.queryItemValue(QStringLiteral("weight")));
    QColor color = QColor::fromString(query.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded));
    if (!color.isValid()) color = Qt::white;
    // A requested size in pixels (the Image's sourceSize) overrides the points.
    if (requestedSize.isValid() && requestedSize.width() > 0) pointSize = double(requestedSize.width()) / scale;

    QImage image = SymbolImages::imageOrFallback(name, pointSize, weight, scale, color);
    image.setDevicePixelRatio(1);   // the Image item sizes it; the pixels are already at scale
    if (size) *size = image.size();
    return image;
}
