/*
 * Ties an item's place on the screen to a sampler it owns and an aggregator it merely points to.
 * Properties may be set in any order while QML builds the item, because they are just stored until
 * componentComplete creates the sampler. After that, a new rate, filter setting, size or window
 * reconfigures the same sampler, while a new resampleGeneration replaces it. One reader
 * contributes at most one sample, since the item itself is the key.
 */
#pragma once

#include "Orvane/Effects/MaterialLuminanceAggregator.h"
#include "Platform/BackdropLuminance/BackdropLuminance.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

// An invisible item that samples the backdrop behind its frame and hands the
// samples to an aggregator. A new `resampleGeneration` drops its sample and its
// sampler and starts over with a fresh one.
//
//   MaterialBackdropLumaReader { anchors.fill: parent; aggregator: notch.backdropLuminanceAggregator
//                                lumaUpdateRate: 0.25; resampleGeneration: notch.backdropLumaGeneration }
class MaterialBackdropLumaReader : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* aggregator READ aggregator WRITE setAggregator NOTIFY aggregatorChanged)
    Q_PROPERTY(bool allowsFilteredLuma READ allowsFilteredLuma WRITE setAllowsFilteredLuma NOTIFY samplingChanged)
    Q_PROPERTY(double lumaUpdateRate READ lumaUpdateRate WRITE setLumaUpdateRate NOTIFY samplingChanged)
    Q_PROPERTY(quint64 resampleGeneration READ resampleGeneration WRITE setResampleGeneration NOTIFY resampleGenerationChanged)
    Q_PROPERTY(bool isSampling READ isSampling NOTIFY samplerChanged)
public:
    explicit MaterialBackdropLumaReader(QQuickItem* parent = nullptr);
    ~MaterialBackdropLumaReader() override;

    QObject* aggregator() const { return m_aggregator; }
    void setAggregator(QObject* aggregator);
    bool allowsFilteredLuma() const { return m_allowsFilteredLuma; }
    void setAllowsFilteredLuma(bool allows);
    double lumaUpdateRate() const { return m_lumaUpdateRate; }
    void setLumaUpdateRate(double rate);
    quint64 resampleGeneration() const { return m_resampleGeneration; }
    void setResampleGeneration(quint64 generation);
    // False before completion, and afterwards if the platform supplied no sampler.
    bool isSampling() const { return m_sampler != nullptr; }
    BackdropSampler* sampler() const { return m_sampler.get(); }

    void componentComplete() override;

signals:
    void aggregatorChanged();
    void samplingChanged();
    void resampleGenerationChanged();
    void samplerChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void installSampler();
    void applySamplingConfiguration();
    MaterialLuminanceAggregator* target() const;

    // Weak, so the aggregator may be destroyed before the reader; the pointer then reads as null.
    QPointer<QObject> m_aggregator;
    bool m_allowsFilteredLuma = false;
    double m_lumaUpdateRate = 0.25;
    // Compared for inequality alone, so any different number, even a lower one, triggers the
    // restart.
    quint64 m_resampleGeneration = 0;
    std::unique_ptr<BackdropSampler> m_sampler;
    // Kept so that itemChange can drop exactly these two connections when the item changes window.
    QMetaObject::Connection m_windowX, m_windowY;
};
