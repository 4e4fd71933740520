#include "Orvane/NowPlaying/MediaManager.h"

#include "Orvane/NowPlaying/XPCManager.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/AppIdentities.h"

// The player read cycles, the players' notifications, the position refresh and
// the transport commands come with the second half of the now-playing engine;
// until then these keep their shapes and leave the model as it is.

void MediaManager::fetchFromScriptingSource(bool, bool) {}

void MediaManager::refreshPlaybackPosition() {}

void MediaManager::handlePlayerInfoChanged(const QString&, const QVariantMap&) {}

bool MediaManager::isRunning(const QString& bundleIdentifier) const
{
    const QStringList ids = AppIdentities::linuxIdentifiers(bundleIdentifier);
    for (const auto& app : m_workspace.runningApplications())
        if (app.bundleIdentifier
            && (*app.bundleIdentifier == bundleIdentifier || ids.contains(*app.bundleIdentifier)))
            return true;
    return false;
}

bool MediaManager::isMusicRunning() const { return isRunning(QStringLiteral("com.apple.Music")); }
bool MediaManager::isSpotifyRunning() const { return isRunning(QStringLiteral("com.spotify.client")); }

std::optional<QString> MediaManager::spotifyExecutableURL() const { return std::nullopt; }

void MediaManager::nextTrack()
{
    if (auto* helper = m_xpc.connection()) helper->nextTrack();
}

void MediaManager::previousTrack()
{
    if (auto* helper = m_xpc.connection()) helper->previousTrack();
}

void MediaManager::openSourceApp() {}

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
