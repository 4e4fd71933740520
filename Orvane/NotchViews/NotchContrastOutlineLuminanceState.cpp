#include "Orvane/NotchViews/NotchContrastOutlineLuminanceState.h"

NotchContrastOutlineLuminanceState::~NotchContrastOutlineLuminanceState()
{
    if (m_aggregator) m_aggregator->removeObserver(this);
}

void NotchContrastOutlineLuminanceState::attach(QObject* object)
{
    auto* aggregator = qobject_cast<MaterialLuminanceAggregator*>(object);
    if (!aggregator || aggregator == m_aggregator) return;
    if (m_aggregator) m_aggregator->removeObserver(this);
    m_aggregator = aggregator;
    aggregator->addObserver(this);
    setLuminance(aggregator->luminance());
}

void NotchContrastOutlineLuminanceState::detach()
{
    if (m_aggregator) m_aggregator->removeObserver(this);
    m_aggregator = nullptr;
    setLuminance(std::nullopt);
}

void NotchContrastOutlineLuminanceState::setLuminance(std::optional<float> luminance)
{
    if (luminance == m_luminance) return;
    m_luminance = luminance;
    emit luminanceChanged();
}

QVariant NotchContrastOutlineLuminanceState::luminanceValue() const
{
    return m_luminance ? QVariant(double(*m_luminance)) : QVariant();
}
