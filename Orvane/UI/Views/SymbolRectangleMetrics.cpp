/*
 * Answers the symbol tile's questions with stateless lookups: a scale to its fraction and back,
 * which content wins, and whether a symbol or bundled image exists for a name.
 */
#include "Orvane/UI/Views/SymbolRectangleMetrics.h"

#include "Orvane/Settings/SymbolImage.h"
#include "Orvane/UI/Views/LoopingVideoPlayback.h"

#include <QFile>

namespace {
// Indexed by ImageScale, so the order here must follow the enum from Mini to ExtraHuge.
constexpr double raws[] = {0.5, 0.55, 0.6, 0.65, 0.675, 0.725, 0.775};
}

double SymbolRectangleMetrics::rawValue(int scale)
{
    // A scale outside the enum falls back to Medium: 9 gives 0.6.
    return scale >= Mini && scale <= ExtraHuge ? raws[scale] : raws[Medium];
}

std::optional<SymbolRectangleMetrics::ImageScale> SymbolRectangleMetrics::imageScale(double raw)
{
    // The match is exact: 0.6 gives Medium while 0.61 gives nothing, so a caller must pass one of
    // the table's own values.
    for (int i = Mini; i <= ExtraHuge; ++i)
        if (raws[i] == raw) return ImageScale(i);
    return std::nullopt;
}

QVariant SymbolRectangleMetrics::imageScaleFromRaw(double raw)
{
    const auto scale = imageScale(raw);
    return scale ? QVariant(int(*scale)) : QVariant();
}

int SymbolRectangleMetrics::contentKind(const QString& text, const QString& imageName,
                                        const QString& internalSystemName, const QString& name)
{
    if (!text.isNull() && !text.isEmpty()) return TextContent;
    if (!imageName.isEmpty()) return ImageContent;
    if (!internalSystemName.isEmpty()) return PrivateSymbolContent;
    if (!name.isEmpty()) return SymbolContent;
    return NoContent;
}

QString SymbolRectangleMetrics::privateSymbolKey(const QString& name, double pointSize, QFont::Weight weight)
{
    return SymbolImages::cacheKey(name, pointSize, weight, 2, true);
}

bool SymbolRectangleMetrics::resolvesPrivateSymbol(const QString& name, double pointSize, const QString& weight)
{
    if (name.isEmpty()) return false;
    // symbolImage serves repeated asks from its cache and caches nothing for an unknown name.
    return SymbolImages::symbolImage(name, pointSize, SymbolImages::fontWeight(weight)).has_value();
}

QUrl SymbolRectangleMetrics::assetImageUrl(const QString& name)
{
    if (!LoopingVideoPlayback::isPlainName(name)) return {};
    const QString path = QStringLiteral(":/Orvane/Resources/images/") + name + QStringLiteral(".png");
    if (!QFile::exists(path)) return {};
    // QFile takes the ":/" form and QUrl the "qrc:/" one, so the scheme is put in front only after
    // the existence check.
    return QUrl(QStringLiteral("qrc") + path);
}
