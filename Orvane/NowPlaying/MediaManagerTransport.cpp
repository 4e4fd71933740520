#include "Orvane/NowPlaying/MediaManager.h"

#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Permissions/Applications.h"
#include "Platform/Players/Players.h"
#include "Runtime/Scheduler.h"
#include "Shared/AppIdentities.h"

#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>

// The media commands: each goes to the source's player link, or to the helper
// for the system's source. No script is ever built from a title.

namespace {
constexpr double rewindStep = 15.0;
constexpr double fastForwardStep = 30.0;
constexpr double seekHold = 1.5;
constexpr double browserTimeout = 2.0;

bool canCommand(const PlayerLink* link) { return link && link->hasOwner() && link->isReady(); }

// MPRIS sets a position against the current track's id; without one the player
// is moved by the difference instead.
void setPlayerPosition(PlayerLink* link, double seconds)
{
    const QString trackId = link->property(QStringLiteral("Metadata")).toMap().value(QStringLiteral("mpris:trackid")).toString();
    if (trackId.startsWith(QLatin1Char('/'))) {
        link->call(QStringLiteral("SetPosition"),
                   {QVariant::fromValue(QDBusObjectPath(trackId)), qlonglong(Mpris::toMicroseconds(seconds))});
        return;
    }
    // In seconds, so that no position the player reports overflows the difference.
    const double now = double(link->property(QStringLiteral("Position")).toLongLong()) / 1e6;
    link->call(QStringLiteral("Seek"), {qlonglong(Mpris::toMicroseconds(seconds - now))});
}
}

void MediaManager::beginSeeking()
{
    m_seekDebounce.cancel();
    setIsSeeking(true);
    m_seekDebounce = m_scheduler.after(seekHold, [self = QPointer(this)] {
        if (self) self->setIsSeeking(false);
    });
}

void MediaManager::sendTransport(const QString& command, MusicApp app, double oldPosition, bool skip)
{
    if (app == MusicApp::system) {
        HelperLink* helper = m_xpc.connection();
        if (!helper) return;
        if (command == QLatin1String("previous")) helper->previousTrack();
        else if (command == QLatin1String("next")) helper->nextTrack();
        return;
    }
    PlayerLink* link = app == MusicApp::music ? m_music : m_spotify;
    if (!canCommand(link)) return;
    const bool previous = command == QLatin1String("previous");
    if (app == MusicApp::spotify && skip) {
        // The skip stays inside the track, as the system source's does.
        double target = previous ? oldPosition - rewindStep : oldPosition + fastForwardStep;
        target = std::max(0.0, target);
        if (trackDuration() > 0) target = std::min(target, trackDuration());
        setPlayerPosition(link, target);
        return;
    }
    link->call(previous ? QStringLiteral("Previous") : QStringLiteral("Next"));
}

void MediaManager::previousTrack()
{
    const MusicApp app = m_settings.get(SettingsKeys::musicApp);
    const double old = seekerPosition();
    const bool rewind = hasRewind();
    if (rewind && app == MusicApp::system) {
        setSeekerPosition(std::max(old - rewindStep, 0.0));
        beginSeeking();
    } else if (!rewind) {
        setSeekerPosition(0);
        beginSeeking();
    }
    sendTransport(QStringLiteral("previous"), app, old, rewind && app != MusicApp::music);
    if (rewind) refreshPlaybackPosition();
}

void MediaManager::nextTrack()
{
    const MusicApp app = m_settings.get(SettingsKeys::musicApp);
    const double old = seekerPosition();
    const bool forward = hasFastForward();
    if (forward && app == MusicApp::system) {
        double target = old + fastForwardStep;
        if (trackDuration() > 0) target = std::min(target, trackDuration());
        setSeekerPosition(target);
        beginSeeking();
    } else if (!forward) {
        setSeekerPosition(0);
        beginSeeking();
    }
    sendTransport(QStringLiteral("next"), app, old, forward && app != MusicApp::music);
    if (forward) refreshPlaybackPosition();
}

void MediaManager::seek()
{
    beginSeeking();
    // Within the track, whatever the slider (or a caller) set.
    const double position = clampedPosition(seekerPosition());
    setSeekerPosition(position);
    const MusicApp app = m_settings.get(SettingsKeys::musicApp);
    if (app == MusicApp::system) {
        if (HelperLink* helper = m_xpc.connection()) helper->setPlayerPosition(position);
        return;
    }
    PlayerLink* link = app == MusicApp::music ? m_music : m_spotify;
    if (canCommand(link)) setPlayerPosition(link, position);
}

bool MediaManager::playPause(MusicApp app, ScriptingApplication* music, ScriptingApplication* spotify)
{
    switch (app) {
    case MusicApp::music:
    case MusicApp::spotify: {
        PlayerLink* link = app == MusicApp::music ? music : spotify;
        if (!canCommand(link)) return true;
        link->call(QStringLiteral("PlayPause"));
        return false;
    }
    case MusicApp::system:
        if (HelperLink* helper = m_xpc.connection()) helper->playPause();
        return false;
    }
    return false;
}

void MediaManager::openSourceApp()
{
    const MusicApp app = m_settings.get(SettingsKeys::musicApp);
    std::optional<QString> identifier;
    switch (app) {
    case MusicApp::music: identifier = QStringLiteral("com.apple.Music"); break;
    case MusicApp::spotify: identifier = QStringLiteral("com.spotify.client"); break;
    case MusicApp::system: identifier = appBundleId(); break;
    }
    if (!identifier) return;
    Applications& applications = Platform::current().get<Applications>();
    std::optional<QString> desktopId;
    for (const QString& id : AppIdentities::linuxIdentifiers(*identifier)) {
        if (applications.applicationPath(id)) {
            desktopId = id;
            break;
        }
    }
    if (!desktopId) return;
    QPointer<MediaManager> self(this);
    const QString title = currentTrack().title;
    const auto pid = nowPlayingAudioProcessIdentifier();
    m_scheduler.post([self, app, identifier, title, pid] {
        if (!self) return;
        if (app == MusicApp::music) {
            if (canCommand(self->m_music)) self->m_music->raise();
        } else if (app == MusicApp::system) {
            std::shared_ptr<Players> players = self->m_playersShare;
            background([players, identifier, title, pid] { focusBrowserTab(*players, *identifier, title, pid); });
        }
    });
    applications.launch(*desktopId);
}

void MediaManager::focusBrowserTab(Players& players, const QString& bundleIdentifier, const QString& title,
                                   std::optional<qint32> sourcePid)
{
    // Only the Chromium family exposes its tabs' media sessions as players on Linux.
    if (bundleIdentifier != QLatin1String("com.google.Chrome")) return;
    QElapsedTimer clock;
    clock.start();
    const int budget = int(browserTimeout * 1000);
    struct Match {
        QString busName;
        bool isSource;
    };
    QList<Match> matches;
    for (const QString& name : players.playerNames(budget)) {
        if (!name.startsWith(Mpris::prefix + QStringLiteral("chromium."))
            && !name.startsWith(Mpris::prefix + QStringLiteral("google-chrome.")))
            continue;
        const int left = budget - int(clock.elapsed());
        if (left <= 0) break;
        const auto properties = players.readProperties(name, left);
        if (!properties) continue;
        const QString playing = properties->value(QStringLiteral("Metadata")).toMap().value(QStringLiteral("xesam:title")).toString();
        if (!playing.contains(title)) continue;
        const auto pid = sourcePid ? players.playerPid(name, std::max(1, budget - int(clock.elapsed()))) : std::nullopt;
        matches.append({name, sourcePid && pid == sourcePid});
    }
    std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.isSource && !b.isSource; });
    if (matches.isEmpty()) return;
    players.send(matches.first().busName, Mpris::rootInterface, QStringLiteral("Raise"), {});
}
