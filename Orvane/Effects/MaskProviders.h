#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QVariantMap>

#include <map>
#include <optional>
#include <set>
#include <variant>

// Masks for the progressive blur: images whose alpha weights the blur (alpha 1
// asks for the full radius, 0 for none); their colour is black throughout.
// Geometry is in mask pixels with the origin at the bottom left, as the numbers
// of the mask rules are written; images are drawn with Qt's top-left origin.

struct LinearGradientMaskProvider {
    QPointF startPoint{0.5, 0};   // unit point, y from the top
    QPointF endPoint{0.5, 1};
    double startOpacity = 1;
    double endOpacity = 0;
    bool isSmooth = false;

    // The gradient's two points in mask pixels (bottom-left origin).
    std::pair<QPointF, QPointF> gradientPoints(QSize pixels) const;
    std::optional<QImage> makeMask(const QSizeF& rect, double scale) const;
    bool operator==(const LinearGradientMaskProvider&) const = default;
};

struct RoundedRectangleMaskProvider {
    enum class Edge { top, leading, bottom, trailing };
    struct EdgeConfiguration {
        struct PaddingUnit {
            enum class Kind { points, percentage };
            Kind kind = Kind::points;
            double value = 0;
            bool operator==(const PaddingUnit&) const = default;
        };
        bool isFeathered = false;
        PaddingUnit padding;
        bool operator==(const EdgeConfiguration&) const = default;
    };
    struct Geometry {
        QRectF shapeExtent;
        QRectF crop;
        bool operator==(const Geometry&) const = default;
    };

    double cornerRadius = 0;
    double blurRadius = 0;
    std::map<Edge, EdgeConfiguration> edgeConfigurations;
    bool invertAlpha = false;

    // Feathered edges with no padding; the others stay hard.
    static RoundedRectangleMaskProvider withFeatheredEdges(double cornerRadius, double blurRadius,
                                                           const std::set<Edge>& featheredEdges, bool invertAlpha);

    Geometry maskGeometry(QSize pixels, double scale) const;
    std::optional<QImage> makeMask(const QSizeF& rect, double scale) const;
    bool operator==(const RoundedRectangleMaskProvider&) const = default;
};

using MaskProvider = std::variant<LinearGradientMaskProvider, RoundedRectangleMaskProvider>;

namespace MaskProviders {
// Pixel size of a mask: the ceiling of scale × points per side, at least 1.
QSize pixelSize(const QSizeF& rect, double scale);
std::optional<QImage> makeMask(const MaskProvider& provider, const QSizeF& rect, double scale);
// From the maps QML builds with the ProgressiveBlur helpers; nullopt for a map
// of no known kind.
std::optional<MaskProvider> fromVariant(const QVariantMap& map);
// Alpha becomes 1 − alpha; colour stays black.
QImage invertedAlpha(const QImage& mask);
// A Gaussian-like blur of the alpha channel (three box passes) with standard deviation `sigma`.
QImage blurredAlpha(const QImage& image, double sigma);
}
