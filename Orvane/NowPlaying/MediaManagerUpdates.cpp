#include "Orvane/NowPlaying/MediaManager.h"

#include "Orvane/NowPlaying/NowPlayingNeighbours.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/Animation.h"
#include "Runtime/Scheduler.h"
#include "Shared/AppIdentities.h"

#include <QPointer>

void MediaManager::updatePlayingState(bool playing, bool skipIdleDelay)
{
    if (playing == isPlaying()) {
        // A repeat of the current state only refreshes the hide timer or the widget.
        if (!playing) updateHideIdleTimer();
        else setIsHidden(false);
        return;
    }
    if (isMessagingSource()) return;
    if (isTransientNowPlaying()) return;

    withAnimation(Animation::springWithDuration(0.6, 0.4), [&] { setIsPlaying(playing); });
    m_idleDebounce.cancel();
    m_hideIdleDebounce.cancel();
    m_pauseDebounce.cancel();
    // The position moves only while playing: a shown player polls it then, and a
    // pause reads it once where it stopped.
    if (!timerPollingSources.isEmpty()) {
        if (playing) startPositionTimer();
        else if (isPositionTimerRunning()) {
            stopPositionTimer();
            refreshPlaybackPosition();
        }
    }

    if (!playing) {
        scheduleHideIdle(m_settings.get(SettingsKeys::hideIdleDuration));
        const bool endAtOnce = skipIdleDelay
            || (m_settings.get(SettingsKeys::hideWhileSourceIsActive) && isSourceAppActive())
            || (m_settings.get(SettingsKeys::hideWhileInFullscreen) && m_neighbours.isFullscreen())
            || (m_settings.get(SettingsKeys::hideWhileGaming) && m_neighbours.isGaming());
        if (endAtOnce) {
            if (m_neighbours.liveActivity() == NowPlayingNeighbours::LiveActivity::isPlaying
                && !m_neighbours.hasRecentlyChangedOutputDevice())
                endMediaActivity();
        } else if (m_neighbours.isLocked()) {
            restartIdleTimer();
        } else {
            bool pointerInside = false;
            for (const auto& c : m_neighbours.existingControllers()) pointerInside = pointerInside || c.isMouseInside;
            // While the pointer is over a notch, the notch view starts the idle timer itself.
            if (!pointerInside) restartIdleTimer();
        }
        setHasRecentlyPaused(true);
        m_pauseDebounce = m_scheduler.after(0.1, [self = QPointer(this)] {
            if (self) self->setHasRecentlyPaused(false);
        });
        return;
    }

    setIsHidden(false);
    hideIdleDeadline.reset();
    if (!shouldShowNowPlaying()) return;
    if (m_neighbours.hasRecentlyChangedOutputDevice()) return;
    bool anyActivity = false;
    for (const auto& c : m_neighbours.existingControllers()) anyActivity = anyActivity || c.hasLiveActivity;
    if (!(anyActivity && m_neighbours.liveActivity() == NowPlayingNeighbours::LiveActivity::isPlaying))
        showPlayingActivity();
    setHasRecentlyPaused(false);
}

void MediaManager::showPlayingActivity()
{
    if (m_neighbours.showsOnAllDisplays()) {
        for (const QString& uuid : m_neighbours.targetControllers()) m_neighbours.showPlayingActivity(uuid);
        return;
    }
    std::optional<QString> target;
    for (const auto& c : m_neighbours.existingControllers())
        if (c.hasLiveActivity && c.liveActivity == NowPlayingNeighbours::LiveActivity::isPlaying) {
            target = c.displayUUID;
            break;
        }
    if (!target) target = m_neighbours.firstTargetController();
    if (target) m_neighbours.showPlayingActivity(*target);
}

void MediaManager::resetNowPlaying()
{
    cancelArtworkFetch();
    artworkFetchIdentity.reset();
    withAnimation(Animation::spring(0.4, 1.0), [&] { setCurrentTrack(Track{}); });
    setShareUrl(std::nullopt);
    setTrackUri(std::nullopt);
    lastMusicURLKey.reset();
    currentArtworkIdentity.reset();
    currentArtworkAlbum.reset();
    m_seekDebounce.cancel();
    setIsPlaying(false);
    setIsLoved(false);
    setIsShuffled(false);
    setIsRepeating(false);
    setIsRepeatingOne(false);
    setIsLive(false);
    setIsPodcast(false);
    setTrackDuration(0);
    setSeekerPosition(0);
    setIsSeeking(false);
    setSongChangeToken(songChangeToken() + 1);
    setHasPreviousSkip(true);
    setHasNextSkip(true);
    setHasRewind(false);
    setHasFastForward(false);
    setHasShuffle(false);
    // The repeat mode sent to Music stays: it is the player's setting, not the track's.
    pendingMusicLoved.reset();
    pendingSpotifyLoved.reset();
    pendingMusicShuffleEnabled.reset();
    spotifyRepeatMode.reset();
}

void MediaManager::updateSourceAppActive()
{
    if (!m_settings.get(SettingsKeys::hideWhileSourceIsActive)) return;
    const auto controllers = m_neighbours.existingControllers();
    for (const auto& c : controllers)
        if (c.hasNotification) return;
    const auto source = sourceIdentity();
    if (!source) return;
    const auto front = m_workspace.frontmostApplication();
    if (!front || !front->bundleIdentifier) return;
    setIsSourceAppActive(AppIdentities::fromLinux(*front->bundleIdentifier) == *source);
    if (!m_settings.get(SettingsKeys::enableNowPlaying)) return;
    bool anyActivity = false;
    for (const auto& c : controllers) anyActivity = anyActivity || c.hasLiveActivity;
    if (isSourceAppActive() && anyActivity) {
        if (m_neighbours.liveActivity() == NowPlayingNeighbours::LiveActivity::isPlaying) {
            endMediaActivity();
            return;
        }
    }
    if (isPlaying() && !anyActivity) showPlayingActivity();
}
