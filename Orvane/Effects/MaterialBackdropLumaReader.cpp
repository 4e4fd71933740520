/*
 * Feeds the luminance measured behind a QML item into a MaterialLuminanceAggregator. The sampler
 * is created when the component completes, and its reports go straight to whatever aggregator is
 * set at that moment. Changes to size, window position or sampling settings pass through
 * applySamplingConfiguration, which hands the existing sampler a full new configuration. The
 * aggregator keys samples by this item's address, so the entry is removed whenever it stops being
 * valid.
 */
#include "Orvane/Effects/MaterialBackdropLumaReader.h"

#include <QQuickWindow>
#include <QThread>

MaterialBackdropLumaReader::MaterialBackdropLumaReader(QQuickItem* parent)
    : QQuickItem(parent)
{
}

MaterialBackdropLumaReader::~MaterialBackdropLumaReader()
{
    Q_ASSERT(thread() == QThread::currentThread());
    // The aggregator keeps only a raw pointer as key, so the entry has to go before this address
    // can be reused by another object.
    if (auto* aggregator = target()) aggregator->remove(this);
}

MaterialLuminanceAggregator* MaterialBackdropLumaReader::target() const
{
    // Null when no aggregator is set, when it has been destroyed, or when the object is of another
    // type; callers test for it each time.
    return qobject_cast<MaterialLuminanceAggregator*>(m_aggregator.data());
}

void MaterialBackdropLumaReader::componentComplete()
{
    // The base call comes first: it makes isComponentComplete() true, which the setters rely on.
    QQuickItem::componentComplete();
    installSampler();
}

void MaterialBackdropLumaReader::installSampler()
{
    m_sampler = Platform::current().get<BackdropLuminance>().makeSampler();
    emit samplerChanged();
    if (!m_sampler) return;   // nothing to sample with: this reader never reports
    connect(m_sampler.get(), &BackdropSampler::didChangeLuma, this, [this](double luminance) {
        if (auto* aggregator = target()) aggregator->update(this, float(luminance));
    });
    connect(m_sampler.get(), &BackdropSampler::didSampleProtectedLuma, this, [this](bool isProtected) {
        // Protected content's brightness is not to be used.
        if (isProtected)
            if (auto* aggregator = target()) aggregator->remove(this);
    });
    // The signals are connected before this call, so a report raised while configuring is not
    // lost. It also applies settings stored before completion.
    applySamplingConfiguration();
}

void MaterialBackdropLumaReader::applySamplingConfiguration()
{
    if (!m_sampler) return;
    // In global coordinates when in a window: an item at (10, 20) in a window whose content starts
    // at (300, 100) gives a region at (310, 120).
    const QRectF region = window() ? QRectF(mapToGlobal(QPointF(0, 0)), size()) : QRectF(QPointF(0, 0), size());
    m_sampler->configure({region, m_lumaUpdateRate, m_allowsFilteredLuma});
}

void MaterialBackdropLumaReader::setAggregator(QObject* aggregator)
{
    if (m_aggregator == aggregator) return;
    // The sample reaches the new aggregator with the next report.
    if (auto* old = target()) old->remove(this);
    m_aggregator = aggregator;
    emit aggregatorChanged();
}

void MaterialBackdropLumaReader::setAllowsFilteredLuma(bool allows)
{
    if (m_allowsFilteredLuma == allows) return;
    m_allowsFilteredLuma = allows;
    emit samplingChanged();
    if (isComponentComplete()) applySamplingConfiguration();
}

void MaterialBackdropLumaReader::setLumaUpdateRate(double rate)
{
    if (m_lumaUpdateRate == rate) return;
    m_lumaUpdateRate = rate;
    emit samplingChanged();
    if (isComponentComplete()) applySamplingConfiguration();
}

void MaterialBackdropLumaReader::setResampleGeneration(quint64 generation)
{
    if (m_resampleGeneration == generation) return;
    m_resampleGeneration = generation;
    emit resampleGenerationChanged();
    if (!isComponentComplete()) return;
    // The old sample goes first, or it would count towards the minimum until the new sampler
    // reports.
    if (auto* aggregator = target()) aggregator->remove(this);
    if (m_sampler) m_sampler->disconnect(this);
    m_sampler.reset();
    installSampler();
}

void MaterialBackdropLumaReader::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (isComponentComplete()) applySamplingConfiguration();
}

void MaterialBackdropLumaReader::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange) return;
    // Cuts the ties to the previous window, whose moves would otherwise keep reconfiguring the
    // sampler.
    disconnect(m_windowX);
    disconnect(m_windowY);
    if (value.window) {
        // The sampled region is on the screen: it follows the window as it moves.
        m_windowX = connect(value.window, &QWindow::xChanged, this, [this] { applySamplingConfiguration(); });
        m_windowY = connect(value.window, &QWindow::yChanged, this, [this] { applySamplingConfiguration(); });
    }
    if (isComponentComplete()) applySamplingConfiguration();
}
