#include "Orvane/Settings/SymbolImage.h"

#include "Orvane/Settings/ImageHelpers.h"

#include <QCache>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <mutex>

Q_LOGGING_CATEGORY(lcSymbols, "com.pruvelkaston.Orvane.SymbolImage")

namespace {

QByteArray readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QString shortestNumber(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

// Views ask for the same few symbols again and again; the cache holds them by
// key so a re-render does not redraw the SVG.
struct Cache {
    std::mutex mutex;
    QCache<QString, QImage> images{4 * 1024 * 1024};   // cost: pixels
    QSet<QString> reportedMissing;
};
Cache& cache()
{
    static Cache* instance = new Cache;   // lives for the process
    return *instance;
}

QImage render(const QString& file, int side, const QColor& color)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) return {};
    QImage glyph(side, side, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    {
        QPainter painter(&glyph);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
    }
    // Symbolic icons are drawn in one grey; only their shape is kept.
    return ImageHelpers::tinted(glyph, color);
}

int sideFor(double pointSize, int scale)
{
    const double side = std::ceil(std::clamp(pointSize, 1.0, 512.0) * std::clamp(scale, 1, 4));
    return int(side);
}

}

// map

SymbolMap::SymbolMap(const QByteArray& json, QString iconRoot) : m_iconRoot(std::move(iconRoot))
{
    // Map values name an icon of the theme ("status/audio-volume-medium"); anything
    // else in the table is refused rather than resolved.
    static const QRegularExpression iconName(QStringLiteral("^[a-z]+/[a-z0-9+-]+$"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject()) qCWarning(lcSymbols) << "symbol map is not a JSON object:" << error.errorString();
    const QJsonObject table = doc.object();
    for (auto it = table.begin(); it != table.end(); ++it) {
        const QString icon = it.value().toString();
        if (!iconName.match(icon).hasMatch()) {
            qCWarning(lcSymbols) << "symbol map entry refused:" << it.key();
            continue;
        }
        m_icons.insert(it.key(), icon);
    }
}

const SymbolMap& SymbolMap::shared()
{
    static const SymbolMap* map
        = new SymbolMap(readResource(QStringLiteral(":/Orvane/Resources/symbols.json")), defaultIconRoot());
    return *map;
}

QString SymbolMap::defaultIconRoot() { return QStringLiteral("/usr/share/icons/Adwaita/scalable"); }

std::optional<QString> SymbolMap::iconFile(const QString& name) const
{
    const auto it = m_icons.constFind(name);
    if (it == m_icons.cend()) return std::nullopt;
    // "orvane/<icon>" names one of the application's own drawings.
    static const QString own = QStringLiteral("orvane/");
    if (it->startsWith(own))
        return QStringLiteral(":/Orvane/Resources/symbols/%1.svg").arg(it->mid(own.size()));
    return QDir(m_iconRoot).filePath(*it + QStringLiteral("-symbolic.svg"));
}

// images

namespace SymbolImages {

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

QString cacheKey(const QString& name, double pointSize, QFont::Weight weight, int scale, bool isTemplate)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(name, shortestNumber(pointSize), shortestNumber(double(int(weight))), QString::number(scale),
             isTemplate ? QStringLiteral("true") : QStringLiteral("false"));
}

std::optional<QImage> symbolImage(const QString& name, double pointSize, QFont::Weight weight, int scale,
                                  const QColor& color, const SymbolMap& map)
{
    const auto file = map.iconFile(name);
    if (!file) return std::nullopt;
    // The theme has one weight; the weight still keys the cache so a later
    // weighted set can slot in without changing callers.
    const QString key = cacheKey(name, pointSize, weight, scale, true) + QLatin1Char('|') + color.name(QColor::HexArgb);
    auto& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (const QImage* hit = c.images.object(key)) return *hit;
    }
    const auto image = drawSymbol(name, pointSize, scale, color, map);
    if (!image) return std::nullopt;
    const int side = sideFor(pointSize, scale);
    std::lock_guard lock(c.mutex);
    c.images.insert(key, new QImage(*image), side * side);
    return image;
}

std::optional<QImage> drawSymbol(const QString& name, double pointSize, int scale, const QColor& color,
                                 const SymbolMap& map)
{
    const auto file = map.iconFile(name);
    if (!file) return std::nullopt;
    QImage image = render(*file, sideFor(pointSize, scale), color);
    if (image.isNull()) {
        auto& c = cache();
        std::lock_guard lock(c.mutex);
        if (!c.reportedMissing.contains(name)) {
            c.reportedMissing.insert(name);
            qCWarning(lcSymbols) << "icon for symbol" << name << "cannot be drawn; is adwaita-icon-theme installed?";
        }
        return std::nullopt;
    }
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
        if (!map.contains(name) && !c.reportedMissing.contains(name)) {
            c.reportedMissing.insert(name);
            qCWarning(lcSymbols) << "no icon mapped for symbol" << name << "- drawing the neutral glyph";
        }
    }
    QImage glyph = render(QStringLiteral(":/Orvane/Resources/symbol-fallback.svg"), sideFor(pointSize, scale), color);
    glyph.setDevicePixelRatio(scale);
    return glyph;
}

QIcon icon(const QString& name, double pointSize, const QColor& color)
{
    const QColor ink = color.isValid() ? color
        : (qGuiApp ? QGuiApplication::palette().color(QPalette::WindowText) : QColor(Qt::black));
    QIcon result;
    for (int scale : {1, 2}) {
        const auto image = symbolImage(name, pointSize, QFont::Normal, scale, ink);
        if (!image) return {};
        result.addPixmap(QPixmap::fromImage(*image));
    }
    return result;
}

}

// provider

SymbolImageProvider::SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const qsizetype question = id.indexOf(QLatin1Char('?'));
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
