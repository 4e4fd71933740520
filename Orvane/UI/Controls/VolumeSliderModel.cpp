#include "Orvane/UI/Controls/VolumeSliderModel.h"

#include "Orvane/Effects/Motion.h"
#include "Runtime/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace {
// Taps and outside changes glide the fill with this spring.
QVariantMap glide() { return Motion::spring(0.15, 1.0); }
}

VolumeSliderModel::VolumeSliderModel(QObject* parent) : QObject(parent) {}

VolumeSliderModel::VolumeSliderModel(Scheduler& scheduler, QObject* parent) : QObject(parent), m_scheduler(&scheduler)
{
}

Scheduler& VolumeSliderModel::scheduler() const { return m_scheduler ? *m_scheduler : Scheduler::main(); }

double VolumeSliderModel::progressOf(double x) const
{
    const double span = m_upper - m_lower;
    if (span == 0) return 0;
    const double p = (x - m_lower) / span;
    return std::isfinite(p) ? p : 0;
}

double VolumeSliderModel::liveValue() const
{
    double v = m_lower + fillProgress() * (m_upper - m_lower);
    // Nothing that is not a number may reach the owner's value.
    if (!std::isfinite(v)) v = std::isfinite(m_value) ? m_value : m_lower;
    return std::max(std::min(v, m_upper), m_lower);
}

void VolumeSliderModel::appear()
{
    if (m_appeared) return;
    m_appeared = true;
    const double held = std::max(std::min(m_value, m_upper), m_lower);
    setFill(progressOf(held), 0, false);
}

void VolumeSliderModel::setValue(double value)
{
    if (value == m_value || (std::isnan(value) && std::isnan(m_value))) return;
    m_value = value;
    emit valueChanged();
    // While a drag runs, outside changes are not shown: its end overwrites them.
    if (m_appeared && !m_isActive) setFill(progressOf(m_value), m_temp, true);
    shownMayHaveChanged();
}

void VolumeSliderModel::setLower(double lower)
{
    if (lower == m_lower) return;
    m_lower = lower;
    emit rangeChanged();
    if (m_appeared) setFill(progressOf(m_value), m_temp, false);
    shownMayHaveChanged();
}

void VolumeSliderModel::setUpper(double upper)
{
    if (upper == m_upper) return;
    m_upper = upper;
    emit rangeChanged();
    if (m_appeared) setFill(progressOf(m_value), m_temp, false);
    shownMayHaveChanged();
}

void VolumeSliderModel::setTrackWidth(double width)
{
    // A track that is not laid out, or not a number wide, counts as absent.
    const double w = std::isfinite(width) && width > 0 ? width : 0;
    if (w == m_trackWidth) return;
    m_trackWidth = w;
    emit trackWidthChanged();
}

void VolumeSliderModel::setFill(double real, double temp, bool animated)
{
    if (!std::isfinite(real)) real = m_real;
    if (!std::isfinite(temp)) temp = 0;
    m_fillMotion = animated ? glide() : Motion::none();
    m_real = real;
    m_temp = temp;
    emit fillChanged();
    shownMayHaveChanged();
}

void VolumeSliderModel::setActive(bool active)
{
    if (active == m_isActive) return;
    m_isActive = active;
    emit isActiveChanged();
    shownMayHaveChanged();
    if (!active) {
        writeLive();
        m_lastDragUpdate.reset();
    }
    emit editingChanged(active);
}

void VolumeSliderModel::writeLive() { emit write(liveValue()); }

void VolumeSliderModel::shownMayHaveChanged()
{
    const double shown = shownValue();
    if (shown == m_lastShown) return;
    m_lastShown = shown;
    emit shownValueChanged();
}

void VolumeSliderModel::step(bool up)
{
    const double stepSize = 0.1 * (m_upper - m_lower);
    const double next = up ? std::min(m_value + stepSize, m_upper) : std::max(m_value - stepSize, m_lower);
    emit write(next);
    emit reported(m_value);   // as the owner now holds it
    setFill(progressOf(m_value), 0, true);
    emit editingChanged(false);
}

void VolumeSliderModel::tapTrack(double x)
{
    if (m_trackWidth <= 0 || !std::isfinite(x)) return;
    setFill(x / m_trackWidth, 0, true);
    writeLive();
    emit reported(m_value);
    emit editingChanged(false);
}

void VolumeSliderModel::beginDrag() { setActive(true); }

void VolumeSliderModel::changeDrag(double translation)
{
    if (!m_isActive || m_trackWidth <= 0 || !std::isfinite(translation)) return;
    setFill(m_real, translation / m_trackWidth, false);
    const double live = liveValue();
    const double now = scheduler().now();
    // Rate-limited by the time of the last report, not by a timer: nothing is sent late.
    if (m_lastDragUpdate && now - *m_lastDragUpdate < dragUpdateInterval) return;
    m_lastDragUpdate = now;
    emit reported(live);
}

void VolumeSliderModel::endDrag()
{
    if (!m_isActive) return;
    setFill(std::max(std::min(fillProgress(), 1.0), 0.0), 0, false);
    setActive(false);
}

void VolumeSliderModel::disappear()
{
    if (!m_isActive && m_temp == 0) return;
    const double live = liveValue();
    if (m_isActive) {
        m_isActive = false;
        emit isActiveChanged();
    }
    emit write(live);
    setFill(progressOf(live), 0, false);
    m_lastDragUpdate.reset();
    emit reported(live);
    emit editingChanged(false);
}
