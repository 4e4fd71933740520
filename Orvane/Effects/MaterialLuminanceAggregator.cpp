/*
 * Keeps the latest sample per sampler and reduces them to their minimum. Each change to the
 * samples ends in publish, which compares the new minimum with the value last sent and pushes it
 * to the observers synchronously if it differs enough.
 */
#include "Orvane/Effects/MaterialLuminanceAggregator.h"

#include <algorithm>
#include <cmath>

void MaterialLuminanceAggregator::update(const QObject* sampler, float luminance)
{
    // A stored NaN could make the threshold comparison in publish false every time, freezing the
    // published value.
    if (!std::isfinite(luminance)) {
        remove(sampler);
        return;
    }
    m_samples.insert(sampler, std::clamp(luminance, 0.0f, 1.0f));
    publish();
}

void MaterialLuminanceAggregator::remove(const QObject* sampler)
{
    if (!m_samples.remove(sampler)) return;
    publish();
}

void MaterialLuminanceAggregator::removeAllSamples()
{
    if (m_samples.isEmpty()) return;
    m_samples.clear();
    publish();
}

std::optional<float> MaterialLuminanceAggregator::sample(const QObject* sampler) const
{
    const auto it = m_samples.constFind(sampler);
    if (it == m_samples.cend()) return std::nullopt;
    return *it;
}

void MaterialLuminanceAggregator::publish()
{
    std::optional<float> candidate;
    for (float value : std::as_const(m_samples)) candidate = candidate ? std::min(*candidate, value) : value;

    bool changed;
    // Measured against the published value, so slow drift adds up: with 0.500 published, 0.503 is
    // held back but 0.506 goes out.
    if (!candidate && !m_luminance) changed = false;
    else if (!candidate || !m_luminance) changed = true;
    else changed = std::abs(*candidate - *m_luminance) >= threshold;
    if (!changed) return;   // the published value stays until the minimum moves far enough

    // Stored before the push, so an observer that calls luminance() meanwhile reads the new value.
    m_luminance = candidate;
    // A snapshot, so observers that go away during the push do not disturb it.
    const QList<QPointer<QObject>> snapshot = m_observers;
    for (const QPointer<QObject>& observer : snapshot) {
        // An observer destroyed by an earlier one's reaction reads as null here.
        if (!observer) continue;
        if (auto* target = qobject_cast<MaterialBackdropObserver*>(observer.data())) target->setLuminance(m_luminance);
    }
}

void MaterialLuminanceAggregator::addObserver(QObject* observer)
{
    // Destroyed observers leave null entries, cleared here so the list does not grow.
    m_observers.removeAll(nullptr);
    if (observer && !m_observers.contains(observer)) m_observers.append(observer);
}

void MaterialLuminanceAggregator::removeObserver(QObject* observer)
{
    m_observers.removeAll(observer);
    m_observers.removeAll(nullptr);
}

QList<QObject*> MaterialLuminanceAggregator::observers() const
{
    QList<QObject*> live;
    for (const QPointer<QObject>& observer : m_observers)
        if (observer) live.append(observer.data());
    return live;
}
