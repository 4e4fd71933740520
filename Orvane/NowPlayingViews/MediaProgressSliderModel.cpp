#include "Orvane/NowPlayingViews/MediaProgressSliderModel.h"

#include "Orvane/Settings/ColorMath.h"
#include "Orvane/Settings/Palette.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Settings/TextFormatting.h"
#include "Runtime/Scheduler.h"

#include <cmath>
#include <limits>

namespace {
constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();
QString formatted(double seconds)
{
    return TextFormatting::formattedPlaybackTime(TextFormatting::UnitsStyle::positional, seconds);
}
}

MediaProgressSliderModel::MediaProgressSliderModel(QObject* parent)
    : MediaProgressSliderModel(Scheduler::main(), SettingsStore::shared(), parent)
{
}

MediaProgressSliderModel::MediaProgressSliderModel(Scheduler& scheduler, SettingsStore& settings, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_settings(settings)
{
    settings.subscribe(SettingsKeys::showRemainingTime, this, [this](bool, bool) { emit stateChanged(); });
}

void MediaProgressSliderModel::componentComplete() { start(); }

void MediaProgressSliderModel::start()
{
    if (m_started) return;
    m_started = true;
    const double c = std::max(std::min(m_value, m_upper), m_lower);
    const double span = m_upper - m_lower;
    if (std::isfinite(m_upper) && m_upper > 0) {
        m_localRealProgress = span == 0 ? 0 : (c - m_lower) / span;
        m_progressDuration = m_upper * m_localRealProgress;
    } else {
        m_localRealProgress = 0;
        m_progressDuration = nan_;
    }
    emit stateChanged();
}

void MediaProgressSliderModel::setValue(double value)
{
    if (value == m_value || (std::isnan(value) && std::isnan(m_value))) return;
    m_value = value;
    emit valueChanged();
    if (m_started && !m_writing) handleExternalValueChange(value);
}

void MediaProgressSliderModel::setLower(double lower)
{
    if (lower == m_lower) return;
    m_lower = lower;
    emit rangeChanged();
    if (m_started) handleRangeChange();
}

void MediaProgressSliderModel::setUpper(double upper)
{
    if (upper == m_upper || (std::isnan(upper) && std::isnan(m_upper))) return;
    m_upper = upper;
    emit rangeChanged();
    if (m_started) handleRangeChange();
}

void MediaProgressSliderModel::setSongChangeToken(int token)
{
    if (token == m_songChangeToken) return;
    m_songChangeToken = token;
    emit songChangeTokenChanged();
    if (m_started) m_shouldSuppressNextExternalAnimation = true;
}

void MediaProgressSliderModel::setFillColors(const QVariantList& colors)
{
    if (colors == m_fillColors) return;
    m_fillColors = colors;
    emit colorsChanged();
}

void MediaProgressSliderModel::setDisableGradient(bool on)
{
    if (on == m_disableGradient) return;
    m_disableGradient = on;
    emit colorsChanged();
}

QColor MediaProgressSliderModel::accentColor() const
{
    return m_accentColor.isValid() ? m_accentColor : Palette::shared().color(QStringLiteral("OrvanePrimaryColor"));
}

void MediaProgressSliderModel::setAccentColor(const QColor& color)
{
    if (color == m_accentColor) return;
    m_accentColor = color;
    emit colorsChanged();
}

void MediaProgressSliderModel::setDragging(bool dragging)
{
    dragging = dragging && hasValidRange();
    if (dragging == m_isDragging) return;
    m_isDragging = dragging;
    emit isDraggingChanged();
    emit colorsChanged();
    if (m_started) handleDraggingChange();
}

void MediaProgressSliderModel::setMeasuredTrackWidth(double width)
{
    const double w = width > 1 ? width : 1;
    if (w == m_measuredTrackWidth) return;
    m_measuredTrackWidth = w;
    emit measuredTrackWidthChanged();
}

bool MediaProgressSliderModel::hasValidRange() const { return std::isfinite(m_upper) && m_upper > 0; }

bool MediaProgressSliderModel::showRemainingTime() const { return m_settings.get(SettingsKeys::showRemainingTime); }

bool MediaProgressSliderModel::isWithinTapCooldown() const
{
    return m_lastDragEnd && m_scheduler.now() - *m_lastDragEnd < tapCooldown;
}

double MediaProgressSliderModel::fraction(double value) const
{
    const double span = m_upper - m_lower;
    if (span == 0 || !std::isfinite(span)) return 0;
    const double f = (value - m_lower) / span;
    return std::isfinite(f) ? f : 0;
}

double MediaProgressSliderModel::progressDurationFor(double fraction) const
{
    const double t = m_upper * fraction;
    return hasValidRange() && std::isfinite(t) ? t : nan_;
}

double MediaProgressSliderModel::displayedProgress() const
{
    return std::max(std::min(m_localRealProgress + m_localTempProgress, 1.0), 0.0);
}

QString MediaProgressSliderModel::elapsedLabelText() const
{
    return std::isfinite(m_progressDuration) ? formatted(m_progressDuration) : QStringLiteral("-:--");
}

QString MediaProgressSliderModel::trailingLabelText() const
{
    const bool remaining = showRemainingTime();
    if (std::isfinite(m_progressDuration) && std::isfinite(m_upper))
        return remaining ? formatted(-std::abs(m_upper - m_progressDuration)) : formatted(m_upper);
    return remaining ? QStringLiteral("--:--") : QStringLiteral("-:--");
}

QColor MediaProgressSliderModel::treated(const QColor& color) const
{
    QColor c = color;
    const double l = ColorMath::luminance(c);
    if (l < 0.2) c = ColorMath::blended(c, (0.2 - l) / std::max(1 - l, 2.220446049250313e-16), Qt::white);
    if (m_isDragging) c = ColorMath::blended(c, 0.25, Qt::white);
    return c;
}

QColor MediaProgressSliderModel::primaryFillColor() const
{
    if (!m_fillColors.isEmpty()) return treated(m_fillColors.first().value<QColor>());
    if (m_isDragging) return accentColor();
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.8f);
}

QColor MediaProgressSliderModel::secondaryFillColor() const
{
    if (m_fillColors.size() >= 2 && !m_disableGradient) return treated(m_fillColors.at(1).value<QColor>());
    return primaryFillColor();
}

void MediaProgressSliderModel::setAnimation(double duration, TrackAnimation animation)
{
    m_progressAnimationDuration = duration;
    m_progressAnimation = animation;
}

void MediaProgressSliderModel::writeValue(double value)
{
    // The host's binding: our own write is not a host change.
    m_writing = true;
    setValue(value);
    m_writing = false;
    emit valueWritten(value);
}

void MediaProgressSliderModel::handleDragChanged(double translationX)
{
    if (!hasValidRange()) return;
    setAnimation(0, TrackAnimation::linear);
    m_localTempProgress = translationX / std::max(m_measuredTrackWidth, 1.0);
    m_progressDuration = progressDurationFor(displayedProgress());
    emit stateChanged();
}

void MediaProgressSliderModel::handleDragEnded()
{
    if (!hasValidRange()) return;
    setAnimation(0, TrackAnimation::linear);
    m_localRealProgress = displayedProgress();
    m_localTempProgress = 0;
    m_progressDuration = progressDurationFor(m_localRealProgress);
    emit stateChanged();
    writeValue(valueForFraction(m_localRealProgress));
    m_lastDragEnd = m_scheduler.now();
}

void MediaProgressSliderModel::handleDraggingChange()
{
    if (!m_isDragging) writeValue(valueForFraction(m_localRealProgress));
    emit editingChanged(m_isDragging);
}

void MediaProgressSliderModel::handleTrackTap(double x)
{
    if (!hasValidRange() || isWithinTapCooldown()) return;
    const double f = std::max(std::min(x / std::max(m_measuredTrackWidth, 1.0), 1.0), 0.0);
    m_localTempProgress = 0;
    m_locallyRequestedProgress = f;
    m_interactiveProgressAnimationDeadline = m_scheduler.now() + tapWindow;
    setAnimation(0.15, TrackAnimation::spring);
    m_localRealProgress = f;
    m_progressDuration = progressDurationFor(f);
    emit stateChanged();
    writeValue(valueForFraction(f));
    emit editingChanged(false);
}

void MediaProgressSliderModel::toggleTimeDisplay()
{
    if (m_isDragging || isWithinTapCooldown()) return;
    m_settings.set(SettingsKeys::showRemainingTime, !showRemainingTime());
    emit stateChanged();
}

void MediaProgressSliderModel::handleRangeChange()
{
    setAnimation(0, TrackAnimation::linear);
    m_localRealProgress = fraction(m_value);
    m_localTempProgress = 0;
    m_progressDuration = progressDurationFor(m_localRealProgress);
    emit stateChanged();
}

void MediaProgressSliderModel::handleExternalValueChange(double v)
{
    if (m_isDragging) return;
    const double jump = std::abs(v - m_upper * m_localRealProgress);
    const double d = !m_shouldSuppressNextExternalAnimation && jump <= 1.25 ? 1.0 : 0.0;
    const double f = fraction(v);
    const bool windowOpen = m_scheduler.now() < m_interactiveProgressAnimationDeadline;
    if (m_locallyRequestedProgress && std::abs(f - *m_locallyRequestedProgress) < 0.0001) {
        m_locallyRequestedProgress.reset();
        m_shouldSuppressNextExternalAnimation = false;
        return;
    }
    if (!windowOpen) {
        m_locallyRequestedProgress.reset();
        setAnimation(d, TrackAnimation::linear);
    } else {
        setAnimation(0.15, TrackAnimation::spring);
    }
    m_localRealProgress = f;
    m_localTempProgress = 0;
    m_progressDuration = progressDurationFor(m_localRealProgress);
    m_shouldSuppressNextExternalAnimation = false;
    emit stateChanged();
}

void MediaProgressSliderModel::commitPendingDrag()
{
    if (!m_isDragging && m_localTempProgress == 0) return;
    const double f = displayedProgress();
    setAnimation(0, TrackAnimation::linear);
    writeValue(valueForFraction(f));
    m_localRealProgress = f;
    m_localTempProgress = 0;
    m_progressDuration = progressDurationFor(f);
    m_lastDragEnd = m_scheduler.now();
    emit stateChanged();
    emit editingChanged(false);
}
