/*
 * Shows the track peek for the configured time, on every target display or just the first, after
 * checking that a live activity exists and is the playing one, that the setting allows it and that
 * the track has a title.
 */
#include "Orvane/NowPlaying/MediaManager.h"

#include "Orvane/NowPlaying/NowPlayingNeighbours.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"

void MediaManager::showTrackChangePeek(bool suppressQuickPeek)
{
    if (suppressQuickPeek || !hasCompletedInitialNowPlayingSetup) return;
    bool anyActivity = false;
    for (const auto& c : m_neighbours.existingControllers()) anyActivity = anyActivity || c.hasLiveActivity;
    if (!anyActivity) return;
    if (m_neighbours.liveActivity() != NowPlayingNeighbours::LiveActivity::isPlaying) return;
    if (!m_settings.get(SettingsKeys::whenSongChanges)) return;
    if (currentTrack().title.isEmpty()) return;
    const double duration = m_settings.get(SettingsKeys::peekDuration);
    if (m_neighbours.showsOnAllDisplays()) {
        for (const QString& uuid : m_neighbours.targetControllers()) m_neighbours.showTrackPeek(uuid, duration);
        return;
    }
    // Without a target controller, nothing is shown.
    if (const auto uuid = m_neighbours.firstTargetController()) m_neighbours.showTrackPeek(*uuid, duration);
}
