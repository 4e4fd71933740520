#include "Orvane/Effects/MaskProviders.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

using Edge = RoundedRectangleMaskProvider::Edge;

QSize MaskProviders::pixelSize(const QSizeF& rect, double scale)
{
    const int w = std::max(1, int(std::ceil(scale * rect.width())));
    const int h = std::max(1, int(std::ceil(scale * rect.height())));
    return {w, h};
}

std::pair<QPointF, QPointF> LinearGradientMaskProvider::gradientPoints(QSize pixels) const
{
    const double w = pixels.width(), h = pixels.height();
    return {QPointF(startPoint.x() * w, (1 - startPoint.y()) * h), QPointF(endPoint.x() * w, (1 - endPoint.y()) * h)};
}

std::optional<QImage> LinearGradientMaskProvider::makeMask(const QSizeF& rect, double scale) const
{
    const QSize pixels = MaskProviders::pixelSize(rect, scale);
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull()) return std::nullopt;
    mask.fill(Qt::transparent);
    const auto [p0, p1] = gradientPoints(pixels);
    // To Qt's top-left origin.
    QLinearGradient gradient(QPointF(p0.x(), pixels.height() - p0.y()), QPointF(p1.x(), pixels.height() - p1.y()));
    auto black = [](double alpha) { return QColor::fromRgbF(0, 0, 0, float(std::clamp(alpha, 0.0, 1.0))); };
    if (isSmooth) {
        // The eased gradient: smoothstep between the two alphas.
        for (int i = 0; i <= 16; ++i) {
            const double t = i / 16.0;
            const double s = t * t * (3 - 2 * t);
            gradient.setColorAt(t, black(startOpacity + (endOpacity - startOpacity) * s));
        }
    } else {
        gradient.setColorAt(0, black(startOpacity));
        gradient.setColorAt(1, black(endOpacity));
    }
    QPainter painter(&mask);
    painter.fillRect(mask.rect(), gradient);
    return mask;
}

RoundedRectangleMaskProvider RoundedRectangleMaskProvider::withFeatheredEdges(double cornerRadius, double blurRadius,
                                                                             const std::set<Edge>& featheredEdges,
                                                                             bool invertAlpha)
{
    RoundedRectangleMaskProvider provider{cornerRadius, blurRadius, {}, invertAlpha};
    for (Edge edge : {Edge::top, Edge::bottom, Edge::leading, Edge::trailing})
        if (featheredEdges.count(edge)) provider.edgeConfigurations[edge] = {true, {}};
    return provider;
}

RoundedRectangleMaskProvider::Geometry RoundedRectangleMaskProvider::maskGeometry(QSize pixels, double scale) const
{
    const double sb = std::max(0.0, scale * blurRadius);
    const double W = pixels.width(), H = pixels.height();
    const QRectF inner(sb, sb, W - 2 * sb, H - 2 * sb);
    // How far a hard edge of the shape reaches past the inner rectangle (the corner
    // radius in points, as stored).
    const double E = sb + std::max(sb, cornerRadius);
    auto config = [&](Edge edge) {
        const auto it = edgeConfigurations.find(edge);
        return it == edgeConfigurations.end() ? EdgeConfiguration{} : it->second;
    };
    auto feathered = [&](Edge edge) { return config(edge).isFeathered; };
    auto padding = [&](Edge edge) {
        const auto unit = config(edge).padding;
        double pixelsOfPadding;
        if (unit.kind == EdgeConfiguration::PaddingUnit::Kind::points) {
            pixelsOfPadding = scale * unit.value;
        } else {
            // A percentage of the mask's height for the top and bottom, of its width for the sides.
            const bool vertical = edge == Edge::top || edge == Edge::bottom;
            pixelsOfPadding = unit.value / 100.0 * (vertical ? H : W);
        }
        return std::max(0.0, pixelsOfPadding - sb / 2);
    };
    const double pL = padding(Edge::leading), pT = padding(Edge::trailing);
    const double pTop = padding(Edge::top), pB = padding(Edge::bottom);
    const bool fL = feathered(Edge::leading), fT = feathered(Edge::trailing);
    const bool fTop = feathered(Edge::top), fB = feathered(Edge::bottom);

    Geometry g;
    double x = fL ? inner.x() + pL : inner.x() - E;
    double y = fB ? inner.y() + pB : inner.y() - E;
    double w = inner.width() + (fL ? -pL : E) + (fT ? -pT : E);
    double h = inner.height() + (fTop ? -pTop : E) + (fB ? -pB : E);
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    g.shapeExtent = QRectF(x, y, w, h);
    g.crop = QRectF(fL ? 0 : pL, fB ? 0 : pB, W - (fL ? 0 : pL) - (fT ? 0 : pT), H - (fTop ? 0 : pTop) - (fB ? 0 : pB));
    return g;
}

std::optional<QImage> RoundedRectangleMaskProvider::makeMask(const QSizeF& rect, double scale) const
{
    const double sb = std::max(0.0, scale * blurRadius);
    const QSize pixels = MaskProviders::pixelSize(rect, scale);
    const double radius = std::max(1.0f, float(scale * cornerRadius));
    const Geometry geometry = maskGeometry(pixels, scale);
    const double sigma = float(sb / 2);

    // The shape reaches past the mask on hard edges; draw it on a larger canvas so
    // the blur sees it whole, then keep the part under the mask.
    const int margin = int(std::ceil(std::max({geometry.shapeExtent.right() - pixels.width(), -geometry.shapeExtent.left(),
                                               geometry.shapeExtent.top() + geometry.shapeExtent.height() - pixels.height(),
                                               -geometry.shapeExtent.top(), 0.0})
                                     + 3 * sigma + 2));
    QImage canvas(pixels + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return std::nullopt;
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF s = geometry.shapeExtent;
        const QRectF topLeft(s.x() + margin, pixels.height() - (s.y() + s.height()) + margin, s.width(), s.height());
        QPainterPath path;
        path.addRoundedRect(topLeft, radius, radius);
        painter.fillPath(path, Qt::black);
    }
    QImage blurred = MaskProviders::blurredAlpha(canvas, sigma);
    QImage mask = blurred.copy(margin, margin, pixels.width(), pixels.height());
    // Hard edges cut in by their padding: outside the crop the mask is empty.
    {
        QPainter painter(&mask);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        const QRectF c = geometry.crop;
        QImage keep(pixels, QImage::Format_ARGB32_Premultiplied);
        keep.fill(Qt::transparent);
        QPainter k(&keep);
        k.fillRect(QRectF(c.x(), pixels.height() - (c.y() + c.height()), c.width(), c.height()), Qt::black);
        k.end();
        painter.drawImage(0, 0, keep);
    }
    if (invertAlpha) mask = MaskProviders::invertedAlpha(mask);
    return mask;
}

QImage MaskProviders::invertedAlpha(const QImage& source)
{
    QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) row[x] = qRgba(0, 0, 0, 255 - qAlpha(row[x]));
    }
    return out;
}

namespace {
void boxPass(std::vector<float>& data, std::vector<float>& scratch, int w, int h, int r, bool horizontal)
{
    if (r <= 0) return;
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const float norm = 1.0f / float(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> float& {
            i = std::clamp(i, 0, length - 1);
            return horizontal ? data[size_t(line) * w + i] : data[size_t(i) * w + line];
        };
        // Outside the image counts as empty, so a shape near the border fades out there.
        auto value = [&](int i) -> float { return (i < 0 || i >= length) ? 0.0f : at(i); };
        float sum = 0;
        for (int i = -r; i <= r; ++i) sum += value(i);
        for (int i = 0; i < length; ++i) {
            scratch[size_t(i)] = sum * norm;
            sum += value(i + r + 1) - value(i - r);
        }
        for (int i = 0; i < length; ++i) at(i) = scratch[size_t(i)];
    }
}
}

QImage MaskProviders::blurredAlpha(const QImage& image, double sigma)
{
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (sigma <= 0.01) return source;
    const int w = source.width(), h = source.height();
    std::vector<float> alpha(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = qAlpha(row[x]) / 255.0f;
    }
    // Three box passes of this width give a Gaussian of the asked deviation.
    const int r = std::max(0, int(std::lround((std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) - 1.0) / 2.0)));
    std::vector<float> scratch(size_t(std::max(w, h)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(alpha, scratch, w, h, r, true);
        boxPass(alpha, scratch, w, h, r, false);
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(alpha[size_t(y) * w + x] * 255)), 0, 255));
    }
    return out;
}

std::optional<QImage> MaskProviders::makeMask(const MaskProvider& provider, const QSizeF& rect, double scale)
{
    return std::visit([&](const auto& p) { return p.makeMask(rect, scale); }, provider);
}

std::optional<MaskProvider> MaskProviders::fromVariant(const QVariantMap& map)
{
    const QString kind = map.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("linearGradient")) {
        LinearGradientMaskProvider p;
        p.startPoint = map.value(QStringLiteral("startPoint"), p.startPoint).toPointF();
        p.endPoint = map.value(QStringLiteral("endPoint"), p.endPoint).toPointF();
        p.startOpacity = map.value(QStringLiteral("startOpacity"), p.startOpacity).toDouble();
        p.endOpacity = map.value(QStringLiteral("endOpacity"), p.endOpacity).toDouble();
        p.isSmooth = map.value(QStringLiteral("isSmooth")).toBool();
        return p;
    }
    if (kind == QLatin1String("roundedRectangle")) {
        RoundedRectangleMaskProvider p;
        p.cornerRadius = map.value(QStringLiteral("cornerRadius")).toDouble();
        p.blurRadius = map.value(QStringLiteral("blurRadius")).toDouble();
        p.invertAlpha = map.value(QStringLiteral("invertAlpha")).toBool();
        const QVariantMap edges = map.value(QStringLiteral("edges")).toMap();
        const std::pair<const char*, Edge> names[] = {
            {"top", Edge::top}, {"leading", Edge::leading}, {"bottom", Edge::bottom}, {"trailing", Edge::trailing}};
        for (const auto& [name, edge] : names) {
            if (!edges.contains(QLatin1String(name))) continue;
            const QVariantMap e = edges.value(QLatin1String(name)).toMap();
            RoundedRectangleMaskProvider::EdgeConfiguration config;
            config.isFeathered = e.value(QStringLiteral("isFeathered")).toBool();
            config.padding.value = e.value(QStringLiteral("padding")).toDouble();
            if (e.value(QStringLiteral("paddingUnit")).toString() == QLatin1String("percentage"))
                config.padding.kind = RoundedRectangleMaskProvider::EdgeConfiguration::PaddingUnit::Kind::percentage;
            p.edgeConfigurations[edge] = config;
        }
        return p;
    }
    return std::nullopt;
}
