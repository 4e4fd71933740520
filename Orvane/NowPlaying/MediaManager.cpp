/*
 * Feeds one playback model from two kinds of source: the helper reached through the XPC manager,
 * and the MPRIS links of two players. updateNowPlayingObservation() turns the flow on or off from
 * the settings; turning it on runs refreshNowPlaying(), whose callbacks pass either the helper's
 * info or a scripted read into the model, depending on the musicApp setting. The presence tests
 * combine that state with the settings and the neighbours' state. Sleep, session and
 * application-exit events close a gate or clear the model, and stopNowPlayingObservation() takes
 * down what observation built up.
 */
#include "Orvane/NowPlaying/MediaManager.h"

#include "Orvane/NowPlaying/ArtworkImageProvider.h"
#include "Orvane/NowPlaying/NowPlayingNeighbours.h"
#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Players/Players.h"
#include "Platform/SessionEvents/SessionEvents.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"
#include "Shared/AppIdentities.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcMedia, "com.pruvelkaston.Orvane.MediaManager")

const QStringList MediaManager::messageAppBundleIds{
    "ru.keepcoder.Telegram", "org.whispersystems.signal-desktop", "com.hnc.Discord",
    "net.whatsapp.WhatsApp", "com.tinyspeck.slackmacgap",         "com.microsoft.teams2",
    "us.zoom.xos",           "com.tencent.xinWeChat",             "com.viber.osx",
};

// Members are initialised in declaration order, and m_players binds to *m_playersShare, so the
// header must keep the share declared before the reference.
MediaManager::MediaManager(const Collaborators& c, QObject* parent)
    : QObject(parent)
    , m_settings(c.settings)
    , m_workspace(c.workspace)
    , m_xpc(c.xpc)
    , m_scheduler(c.scheduler)
    , m_clock(c.clock)
    , m_neighbours(c.neighbours)
    , m_sessionEvents(c.sessionEvents)
    , m_http(c.http)
    , m_playersShare(Platform::current().share<Players>())
    , m_players(*m_playersShare)
    , m_decodeArtwork(poolDecoder(this))
{
    // Set before the first requests go out at the end of this constructor; the destructor sets it
    // back to null so the manager keeps no pointer to a dead model.
    m_xpc.setModel(this);
    m_music = &m_players.link(Mpris::prefix + QStringLiteral("GnomeMusic"));
    m_spotify = &m_players.link(Mpris::prefix + QStringLiteral("spotify"));
    // GNOME Music's link is watched under the identity com.apple.Music, the same string
    // sourceIdentity() gives for MusicApp::music, so both must change together.
    watchPlayer(m_music, QStringLiteral("com.apple.Music"), QStringLiteral("com.apple.Music.playerInfo"));
    watchPlayer(m_spotify, QStringLiteral("com.spotify.client"), QStringLiteral("com.spotify.client.PlaybackStateChanged"));
    installSpotifyExecutable();
    connect(&m_workspace, &Workspace::didActivateApplication, this, [this] { updateSourceAppActive(); });
    connect(&m_workspace, &Workspace::didTerminateApplication, this,
            [this](const RunningApplication& app) { handleApplicationTermination(app); });
    connect(&m_sessionEvents, &SessionEvents::willSleep, this, &MediaManager::handleWillSleep);
    connect(&m_sessionEvents, &SessionEvents::didWake, this, [this] {
        // The wake re-check of the hide timer runs at once; the sleep gate reopens on the next turn.
        updateHideIdleTimer();
        handleDidWake();
    });
    connect(&m_sessionEvents, &SessionEvents::sessionDidResignActive, this,
            &MediaManager::handleSessionDidResignActive);
    connect(&m_sessionEvents, &SessionEvents::sessionDidBecomeActive, this,
            &MediaManager::handleSessionDidBecomeActive);
    // Kept last: when the settings allow observation this sends requests at once, and the links
    // and event connections have to be in place by then.
    updateNowPlayingObservation();
}

MediaManager::~MediaManager()
{
    cancelArtworkFetch();
    m_idleDebounce.cancel();
    m_hideIdleDebounce.cancel();
    m_pauseDebounce.cancel();
    m_timerCancellable.cancel();
    m_xpc.setModel(nullptr);
}

namespace {
MediaManager* g_shared = nullptr;
}

MediaManager* MediaManager::sharedIfMade() { return g_shared; }

MediaManager& MediaManager::shared()
{
    // g_shared is assigned after the lambda returns, so sharedIfMade() still gives null while the
    // model is being constructed. The instance is not deleted here, so its destructor does not run
    // at exit.
    static MediaManager* instance = g_shared = [] {
        auto& platform = Platform::current();
        auto* made = new MediaManager({SettingsStore::shared(), platform.get<Workspace>(), XPCManager::shared(),
                                 Scheduler::main(), Clock::main(), NowPlayingNeighbours::shared(),
                                 platform.get<SessionEvents>(), platform.get<HttpClient>()});
        // The application's images reach QML through the artwork provider.
        connect(made, &MediaManager::currentTrackChanged, made,
                [made] { ArtworkImageProvider::publish(made->currentTrack()); });
        return made;
    }();
    return *instance;
}

// observation

bool MediaManager::shouldObserveNowPlaying() const
{
    // Either the notch or the lock-screen widget is reason enough, but the widget needs both of
    // its settings. With enableNowPlaying off, enableLockScreen on and the widget allowed, the
    // result is true.
    return m_settings.get(SettingsKeys::enableNowPlaying)
        || (m_settings.get(SettingsKeys::enableLockScreen) && m_settings.get(SettingsKeys::allowNowPlayingWidgetWhenLocked));
}

void MediaManager::updateNowPlayingObservation()
{
    if (!shouldObserveNowPlaying()) {
        stopNowPlayingObservation();
        return;
    }
    if (isNowPlayingObservationEnabled) return;
    // Set before refreshNowPlaying(), which returns at once while this flag is false. The check
    // above makes repeated calls harmless: a running observation is not started twice.
    isNowPlayingObservationEnabled = true;
    m_xpc.startNowPlayingObservation();
    refreshNowPlaying();
}

void MediaManager::refreshNowPlaying()
{
    if (!shouldObserveNowPlaying() || !isNowPlayingObservationEnabled) return;
    // Read before the requests go out, because their callbacks set the completed flag. Both
    // callbacks then agree on whether this was the first refresh, which decides if the
    // track-change peek is suppressed.
    const bool firstRefresh = !hasCompletedInitialNowPlayingSetup;

    // The automatic pick reads the links' mirrors, so the main thread never waits on a player.
    if (m_settings.get(SettingsKeys::automaticMusicApp)) {
        auto playing = [](const PlayerLink* link) {
            return link && link->hasOwner() && link->isReady()
                && Scripting::playerState(link->property(QStringLiteral("PlaybackStatus")).toString())
                       == Scripting::PlayerState::playing;
        };
        // Music is tested first and wins when both players are playing; with neither playing the
        // pick falls back to system. The result overwrites the musicApp setting on each refresh in
        // automatic mode.
        MusicApp pick = MusicApp::system;
        if (isMusicRunning() && playing(m_music)) pick = MusicApp::music;
        else if (isSpotifyRunning() && playing(m_spotify)) pick = MusicApp::spotify;
        m_settings.set(SettingsKeys::musicApp, pick);
    }

    QPointer<MediaManager> self(this);
    m_xpc.getNowPlayingSource([self, firstRefresh] {
        if (!self) return;
        self->updateSourceAppActive();
        // The setting is read when the reply arrives, not when the request was sent, so a source
        // chosen in between is the one that gets fetched.
        if (self->m_settings.get(SettingsKeys::musicApp) != MusicApp::system) {
            self->fetchFromScriptingSource(false, firstRefresh);
            self->hasCompletedInitialNowPlayingSetup = true;
            return;
        }
        if (HelperLink* link = self->m_xpc.connection()) {
            link->getIsPlaying([self](bool playing) {
                if (!self) return;
                self->m_scheduler.post([self, playing] {
                    if (self) self->updatePlayingState(playing, true);
                });
            });
        }
    });
    // This request goes out for scripted players too: their branch skips applyNowPlayingInfo() but
    // still refreshes the share link and completes the first refresh.
    m_xpc.getNowPlayingInfo(
        [self, firstRefresh] {
            if (!self) return;
            self->refreshShareLink();
            if (self->m_settings.get(SettingsKeys::musicApp) == MusicApp::system) {
                self->m_xpc.checkSupportedCommands({});
                self->applyNowPlayingInfo(firstRefresh);
            }
            self->hasCompletedInitialNowPlayingSetup = true;
        },
        [self] {
            // Without an info reply the first refresh still completes, so later
            // track changes are announced.
            if (self) self->hasCompletedInitialNowPlayingSetup = true;
        });
}

// The lighter counterpart of refreshNowPlaying(): it picks no player, asks for no source and
// passes false for suppressQuickPeek, so a track change found here may be announced.
void MediaManager::fetchNowPlayingInfo()
{
    if (!shouldObserveNowPlaying() || !isNowPlayingObservationEnabled) return;
    if (m_settings.get(SettingsKeys::musicApp) == MusicApp::system) {
        QPointer<MediaManager> self(this);
        m_xpc.getNowPlayingInfo([self] {
            if (self) self->applyNowPlayingInfo(false);
        });
        return;
    }
    fetchFromScriptingSource(false, false);
}

void MediaManager::stopNowPlayingObservation()
{
    if (!isNowPlayingObservationEnabled) return;
    isNowPlayingObservationEnabled = false;
    // Cleared so that the next start counts as a first refresh again and suppresses the peek for a
    // track that was already playing.
    hasCompletedInitialNowPlayingSetup = false;
    m_xpc.stopNowPlayingObservation();
    // The activity is tested and ended before the model is emptied below, while the state that put
    // it on screen is still there.
    if (isMediaActivityShown()) endMediaActivity();
    m_idleDebounce.cancel();
    m_hideIdleDebounce.cancel();
    m_pauseDebounce.cancel();
    m_seekDebounce.cancel();
    hideIdleDeadline.reset();
    timerPollingSources.clear();
    m_timerCancellable.cancel();
    m_timerCancellable = TaskHandle();
    setNowPlaying({});
    setAppBundleId(std::nullopt);
    setNowPlayingAudioProcessIdentifier(std::nullopt);
    setNowPlayingAudioClientBundleIdentifier(std::nullopt);
    setNowPlayingAudioParentBundleIdentifier(std::nullopt);
    setShareUrl(std::nullopt);
    resetNowPlaying();
}

// presence

bool MediaManager::isNowPlayingAvailable() const
{
    // Required here even when observation runs just for the lock-screen widget: in that case
    // shouldObserveNowPlaying() is true while this method returns false.
    if (!m_settings.get(SettingsKeys::enableNowPlaying)) return false;
    if (!isPlaying()) return false;
    if (m_settings.get(SettingsKeys::hideWhileSourceIsActive) && isSourceAppActive()) return false;
    if (m_neighbours.isLocked()) return false;
    if (m_neighbours.hasScreensaver()) return false;
    return true;
}

bool MediaManager::shouldShowNowPlaying() const
{
    if (!isNowPlayingAvailable()) return false;
    if (m_settings.get(SettingsKeys::hideWhileInFullscreen) && m_neighbours.isFullscreen()) return false;
    if (m_settings.get(SettingsKeys::hideWhileGaming) && m_neighbours.isGaming()) return false;
    return true;
}

bool MediaManager::isMusicAppRunning() const
{
    switch (m_settings.get(SettingsKeys::musicApp)) {
    case MusicApp::music: return isMusicRunning();
    case MusicApp::spotify: return isSpotifyRunning() && spotifyExecutableURL().has_value();
    case MusicApp::system: return false;
    }
    return false;
}

bool MediaManager::isMessagingSource() const
{
    const auto bundle = appBundleId();
    return bundle && messageAppBundleIds.contains(*bundle);
}

// For the two scripted players the identity is fixed by the setting, whether or not they run; for
// system it is whatever appBundleId() holds, which may be empty.
std::optional<QString> MediaManager::sourceIdentity() const
{
    switch (m_settings.get(SettingsKeys::musicApp)) {
    case MusicApp::music: return QStringLiteral("com.apple.Music");
    case MusicApp::spotify: return QStringLiteral("com.spotify.client");
    case MusicApp::system: return appBundleId();
    }
    return std::nullopt;
}

// Needs both a controller with a live activity and the playing kind. Callers here test it before
// endMediaActivity(), which names no kind and could otherwise end a different activity.
bool MediaManager::isMediaActivityShown()
{
    bool any = false;
    for (const auto& c : m_neighbours.existingControllers()) any = any || c.hasLiveActivity;
    return any && m_neighbours.liveActivity() == NowPlayingNeighbours::LiveActivity::isPlaying;
}

void MediaManager::endMediaActivity() { m_neighbours.endLiveActivity(); }

// position poll

void MediaManager::startPositionTimer()
{
    if (isMessagingSource()) return;
    if (isTransientNowPlaying()) return;
    if (isPositionTimerRunning()) return;
    // Read before the isPlaying() test, so a paused track still gets its position shown once.
    refreshPlaybackPosition();
    // A paused track's position stands still: one reading shows it, no poll runs.
    if (!isPlaying()) return;
    m_timerCancellable = m_scheduler.every(seekerPollingInterval, [self = QPointer(this)] {
        if (self) self->refreshPlaybackPosition();
    });
}

void MediaManager::stopPositionTimer()
{
    m_timerCancellable.cancel();
    m_timerCancellable = TaskHandle();
}

// workspace and session

void MediaManager::handleApplicationTermination(const RunningApplication& application)
{
    if (!application.bundleIdentifier) return;
    const auto source = sourceIdentity();
    // The workspace reports a Linux identifier, so it is translated before the comparison. An exit
    // of any application other than the current source leaves the model alone.
    if (!source || *source != AppIdentities::fromLinux(*application.bundleIdentifier)) return;
    // Must come before resetNowPlaying(), since the condition reads the playing state.
    if (isPlaying() && isMediaActivityShown()) endMediaActivity();
    stopPositionTimer();
    resetNowPlaying();
}

void MediaManager::handleWillSleep() { appleEventsAllowed = false; }
void MediaManager::handleSessionDidResignActive() { appleEventsAllowed = false; }

void MediaManager::handleDidWake()
{
    m_scheduler.post([self = QPointer(this)] {
        if (self) self->appleEventsAllowed = true;
    });
}

void MediaManager::handleSessionDidBecomeActive()
{
    // The hide timer is updated in the same posted turn, after the gate has reopened; on wake it
    // is updated at once, before the gate opens.
    m_scheduler.post([self = QPointer(this)] {
        if (!self) return;
        self->appleEventsAllowed = true;
        self->updateHideIdleTimer();
    });
}
