#include "Orvane/NowPlaying/MediaManager.h"

#include "Orvane/App/GameManager.h"
#include "Orvane/App/ScreenManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

MediaManager::MediaManager(SettingsStore& settings, Workspace& workspace, XPCManager& xpc, Scheduler& scheduler,
                           QObject* parent)
    : QObject(parent), m_settings(settings), m_workspace(workspace), m_xpc(xpc), m_scheduler(scheduler)
{
}

MediaManager& MediaManager::shared()
{
    static MediaManager* instance = new MediaManager(SettingsStore::shared(), Platform::current().get<Workspace>(),
                                                     XPCManager::shared(), Scheduler::main());
    return *instance;
}

bool MediaManager::shouldObserveNowPlaying() const
{
    return m_settings.get(SettingsKeys::enableNowPlaying)
        || (m_settings.get(SettingsKeys::enableLockScreen) && m_settings.get(SettingsKeys::allowNowPlayingWidgetWhenLocked));
}

bool MediaManager::isNowPlayingAvailable() const
{
    if (!m_settings.get(SettingsKeys::enableNowPlaying) || !isPlaying()) return false;
    if (m_settings.get(SettingsKeys::hideWhileSourceIsActive) && appBundleId()) {
        const auto front = m_workspace.frontmostApplication();
        if (front && front->bundleIdentifier == appBundleId()) return false;
    }
    const auto& lock = LockManager::shared();
    return !lock.isLocked() && !lock.hasScreensaver();
}

bool MediaManager::shouldShowNowPlaying() const
{
    if (!isNowPlayingAvailable()) return false;
    if (m_settings.get(SettingsKeys::hideWhileInFullscreen) && ScreenManager::shared().isFullscreen()) return false;
    if (m_settings.get(SettingsKeys::hideWhileGaming) && GameManager::shared().isGaming()) return false;
    return true;
}

bool MediaManager::isRunning(const QString& bundleIdentifier) const
{
    for (const auto& app : m_workspace.runningApplications())
        if (app.bundleIdentifier == bundleIdentifier) return true;
    return false;
}

bool MediaManager::isMusicRunning() const { return isRunning(QStringLiteral("com.apple.Music")); }
bool MediaManager::isSpotifyRunning() const { return isRunning(QStringLiteral("com.spotify.client")); }

bool MediaManager::isMusicAppRunning() const
{
    switch (m_settings.get(SettingsKeys::musicApp)) {
    case MusicApp::music: return isMusicRunning();
    case MusicApp::spotify: return isSpotifyRunning();
    case MusicApp::system: return false;
    }
    return false;
}

void MediaManager::fetchNowPlayingInfo()
{
    // The helper's answers arrive with the now-playing engine.
}

void MediaManager::refreshNowPlaying()
{
    if (!shouldObserveNowPlaying() || !isNowPlayingObservationEnabled) return;
    fetchNowPlayingInfo();
}

void MediaManager::stopNowPlayingObservation()
{
    isNowPlayingObservationEnabled = false;
    m_xpc.stopNowPlayingObservation();
    scheduleHideIdle(0);
}

void MediaManager::scheduleHideIdle(double minutes)
{
    m_hideIdle.cancel();
    if (minutes <= 0) {
        m_isIdleHidden = false;
        return;
    }
    m_hideIdle = m_scheduler.after(minutes * 60.0, [self = QPointer(this)] {
        if (self) self->m_isIdleHidden = true;
    });
}

void MediaManager::nextTrack()
{
    if (auto* helper = m_xpc.connection()) helper->nextTrack();
}

void MediaManager::previousTrack()
{
    if (auto* helper = m_xpc.connection()) helper->previousTrack();
}

void MediaManager::openSourceApp()
{
    // Bringing another application forward needs the workspace's launcher,
    // which arrives with the now-playing engine.
}

bool MediaManager::playPause(MusicApp app, ScriptingApplication* music, ScriptingApplication* spotify)
{
    switch (app) {
    case MusicApp::music: return music && music->playpause();
    case MusicApp::spotify: return spotify && spotify->playpause();
    case MusicApp::system:
        if (auto* helper = m_xpc.connection()) return helper->playPause();
        return false;
    }
    return false;
}

void MediaManager::toggleLoved() {}
void MediaManager::toggleShuffle() {}
void MediaManager::toggleRepeat() {}
