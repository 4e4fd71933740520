#include "Orvane/NowPlaying/MediaManager.h"

#include "Orvane/NowPlaying/NowPlayingNeighbours.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

void MediaManager::restartIdleTimer()
{
    m_idleDebounce.cancel();
    m_idleDebounce = m_scheduler.after(m_settings.get(SettingsKeys::idleDuration), [this] {
        if (m_neighbours.liveActivity() == NowPlayingNeighbours::LiveActivity::isPlaying && !isPlaying()
            && !m_neighbours.hasRecentlyChangedOutputDevice())
            endMediaActivity();
    });
    updateHideIdleTimer();
}

void MediaManager::updateHideIdleTimer()
{
    if (isPlaying()) return;
    const double minutes = m_settings.get(SettingsKeys::hideIdleDuration);
    if (minutes <= 0) {
        m_hideIdleDebounce.cancel();
        hideIdleDeadline.reset();
        setIsHidden(true);
        return;
    }
    if (!hideIdleDeadline) {
        scheduleHideIdle(minutes);
        return;
    }
    // The deadline is on the wall clock, so a wake after it hides at once even
    // though the waiting task's clock stood still during the sleep.
    if (m_clock.now() >= *hideIdleDeadline) {
        m_hideIdleDebounce.cancel();
        hideIdleDeadline.reset();
        setIsHidden(true);
    }
}

void MediaManager::scheduleHideIdle(double minutes)
{
    m_hideIdleDebounce.cancel();
    if (minutes <= 0) {
        hideIdleDeadline.reset();
        setIsHidden(true);
        return;
    }
    const double seconds = minutes * 60.0;
    hideIdleDeadline = m_clock.now().addMSecs(qint64(seconds * 1000.0));
    m_hideIdleDebounce = m_scheduler.after(seconds, [self = QPointer(this)] {
        if (!self || !self->hideIdleDeadline) return;
        if (self->m_clock.now() >= *self->hideIdleDeadline) self->setIsHidden(true);
    });
}
