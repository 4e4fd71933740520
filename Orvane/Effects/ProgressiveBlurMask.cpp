#include "Orvane/Effects/ProgressiveBlurMask.h"

#include <QPainter>
#include <QQuickWindow>

#include <cmath>

bool VariableBlurEngine::setRadius(double value)
{
    if (radius == value) return false;
    radius = value;
    return true;
}

void VariableBlurEngine::setMaskImage(const QImage& image)
{
    if (currentMaskImage && *currentMaskImage == image) return;
    currentMaskImage = image;
    ++maskUpdates;
}

ProgressiveBlurMask::ProgressiveBlurMask(QQuickItem* parent)
    : PaintedItem(parent)
{
    setAntialiasing(false);
}

void ProgressiveBlurMask::setMaskProvider(const QVariantMap& provider)
{
    if (m_providerMap == provider) return;
    m_providerMap = provider;
    emit maskProviderChanged();
    setProvider(MaskProviders::fromVariant(provider));
}

void ProgressiveBlurMask::setProvider(const std::optional<MaskProvider>& provider)
{
    if (m_provider == provider) return;
    m_provider = provider;
    m_needsToRedrawMask = true;
    polish();
}

void ProgressiveBlurMask::setMaskScale(double scale)
{
    if (m_scale == scale) return;
    m_scale = scale;
    m_needsToRedrawMask = true;
    emit maskScaleChanged();
    polish();
}

void ProgressiveBlurMask::setMaxBlurRadius(double radius)
{
    // A new radius goes to the blur alone; the mask stays as drawn.
    if (!m_engine.setRadius(radius)) return;
    emit maxBlurRadiusChanged();
}

double ProgressiveBlurMask::effectiveMaskScale(double backingScale, double scale)
{
    const double product = backingScale * scale;
    if (std::isnan(product)) return 2.0;
    return std::max(0.25, std::min(2.0, product));
}

bool ProgressiveBlurMask::redrawMaskIfNeeded(std::optional<double> backingScale)
{
    if (!m_engine.hasFilter) return false;
    const QRectF bounds = boundingRect();
    if (bounds == QRectF()) return false;
    if (!m_needsToRedrawMask && m_lastFrame == bounds) return false;
    const double backing = backingScale ? *backingScale : (window() ? window()->effectiveDevicePixelRatio() : 2.0);
    const double scale = effectiveMaskScale(backing, m_scale);
    if (m_provider) {
        // A provider that gives no image leaves the previous mask in place.
        if (auto image = MaskProviders::makeMask(*m_provider, bounds.size(), scale)) m_engine.setMaskImage(*image);
    }
    m_needsToRedrawMask = false;
    m_lastFrame = bounds;
    ++m_redrawCount;
    emit maskRedrawn();
    update();
    return true;
}

void ProgressiveBlurMask::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    PaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) polish();
}

void ProgressiveBlurMask::updatePolish()
{
    redrawMaskIfNeeded();
}

void ProgressiveBlurMask::paint(QPainter* painter)
{
    if (!m_engine.currentMaskImage) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), *m_engine.currentMaskImage);
}

QVariantMap BlurMasks::linearGradient(QPointF startPoint, QPointF endPoint, double startOpacity, double endOpacity,
                                      bool isSmooth)
{
    return {{QStringLiteral("kind"), QStringLiteral("linearGradient")}, {QStringLiteral("startPoint"), startPoint},
            {QStringLiteral("endPoint"), endPoint}, {QStringLiteral("startOpacity"), startOpacity},
            {QStringLiteral("endOpacity"), endOpacity}, {QStringLiteral("isSmooth"), isSmooth}};
}

QVariantMap BlurMasks::edge(bool isFeathered, double padding, const QString& unit)
{
    return {{QStringLiteral("isFeathered"), isFeathered}, {QStringLiteral("padding"), padding},
            {QStringLiteral("paddingUnit"), unit}};
}

QVariantMap BlurMasks::roundedRectangle(double cornerRadius, double blurRadius, const QVariantMap& edges, bool invertAlpha)
{
    return {{QStringLiteral("kind"), QStringLiteral("roundedRectangle")}, {QStringLiteral("cornerRadius"), cornerRadius},
            {QStringLiteral("blurRadius"), blurRadius}, {QStringLiteral("edges"), edges},
            {QStringLiteral("invertAlpha"), invertAlpha}};
}

QVariantMap BlurMasks::featheredEdges(double cornerRadius, double blurRadius, const QStringList& edges, bool invertAlpha)
{
    QVariantMap map;
    for (const QString& name : edges) map.insert(name, edge(true, 0));
    return roundedRectangle(cornerRadius, blurRadius, map, invertAlpha);
}
