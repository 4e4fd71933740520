#pragma once

#include "Orvane/Effects/MaskProviders.h"
#include "Orvane/Effects/PaintedItem.h"

#include <QImage>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The blur's radius and its current mask; an equal mask is not sent again.
struct VariableBlurEngine {
    bool hasFilter = true;
    double radius = 0;
    std::optional<QImage> currentMaskImage;
    int maskUpdates = 0;

    bool setRadius(double value);
    void setMaskImage(const QImage& image);
};

// Draws the mask of a progressive blur and keeps it in step with the item's size,
// the display's scale and the mask inputs. It is redrawn only when the bounds or
// an input changed; the mask scale is the backing scale times `maskScale`, capped
// at 2 and floored at 0.25. ProgressiveBlurEffect uses it as its mask texture.
//
//   ProgressiveBlurMask { maskProvider: BlurMasks.featheredEdges(20, 10, ["bottom", "leading", "trailing"]); maskScale: 1 }
class ProgressiveBlurMask : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap maskProvider READ maskProvider WRITE setMaskProvider NOTIFY maskProviderChanged)
    Q_PROPERTY(double maskScale READ maskScale WRITE setMaskScale NOTIFY maskScaleChanged)
    Q_PROPERTY(double maxBlurRadius READ maxBlurRadius WRITE setMaxBlurRadius NOTIFY maxBlurRadiusChanged)
    Q_PROPERTY(int maskRedrawCount READ maskRedrawCount NOTIFY maskRedrawn)
    Q_PROPERTY(QSize maskPixelSize READ maskPixelSize NOTIFY maskRedrawn)
public:
    explicit ProgressiveBlurMask(QQuickItem* parent = nullptr);

    QVariantMap maskProvider() const { return m_providerMap; }
    void setMaskProvider(const QVariantMap& provider);
    // For C++ callers.
    void setProvider(const std::optional<MaskProvider>& provider);
    double maskScale() const { return m_scale; }
    void setMaskScale(double scale);
    double maxBlurRadius() const { return m_engine.radius; }
    void setMaxBlurRadius(double radius);

    int maskRedrawCount() const { return m_redrawCount; }
    QSize maskPixelSize() const { return m_engine.currentMaskImage ? m_engine.currentMaskImage->size() : QSize(); }
    bool needsToRedrawMask() const { return m_needsToRedrawMask; }
    const VariableBlurEngine& engine() const { return m_engine; }
    VariableBlurEngine& engine() { return m_engine; }

    // Backing scale × scale, capped at 2 and floored at 0.25 (not a number: 2).
    static double effectiveMaskScale(double backingScale, double scale);
    // Redraws the mask when it is due; returns whether it did. `backingScale`
    // stands in for the window's (none: 2.0).
    bool redrawMaskIfNeeded(std::optional<double> backingScale = std::nullopt);

    void paint(QPainter* painter) override;

signals:
    void maskProviderChanged();
    void maskScaleChanged();
    void maxBlurRadiusChanged();
    void maskRedrawn();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    QVariantMap m_providerMap;
    std::optional<MaskProvider> m_provider;
    double m_scale = 1;
    VariableBlurEngine m_engine;
    QRectF m_lastFrame;
    bool m_needsToRedrawMask = true;
    int m_redrawCount = 0;
};

// Builds the mask maps of ProgressiveBlurMask in QML.
//   BlurMasks.linearGradient(Qt.point(0.5, 0), Qt.point(0.5, 1), 1, 0, true)
//   BlurMasks.roundedRectangle(20, 10, { top: BlurMasks.edge(false, 0), bottom: BlurMasks.edge(true, 0) }, false)
//   BlurMasks.featheredEdges(20, 10, ["bottom", "leading", "trailing"], false)
class BlurMasks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit BlurMasks(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE static QVariantMap linearGradient(QPointF startPoint, QPointF endPoint, double startOpacity,
                                                  double endOpacity, bool isSmooth = false);
    Q_INVOKABLE static QVariantMap edge(bool isFeathered, double padding = 0, const QString& unit = QStringLiteral("points"));
    Q_INVOKABLE static QVariantMap roundedRectangle(double cornerRadius, double blurRadius, const QVariantMap& edges,
                                                    bool invertAlpha = false);
    Q_INVOKABLE static QVariantMap featheredEdges(double cornerRadius, double blurRadius, const QStringList& edges,
                                                  bool invertAlpha = false);
};
