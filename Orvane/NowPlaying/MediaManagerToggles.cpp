#include "Orvane/NowPlaying/MediaManager.h"

#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Players/Players.h"
#include "Runtime/Animation.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

// Favourite, shuffle and repeat. The toggles change the flags at once; the
// value sent stays pending until a reading of the player agrees with it.

namespace {
using Scripting::MusicERpt;
using Scripting::SpotifyRepeatMode;

bool answers(const PlayerLink* link) { return link && link->hasOwner() && link->isReady(); }

template <class T>
T pendingRule(std::optional<T>& pending, T reading)
{
    if (!pending) return reading;
    if (*pending == reading) {
        pending.reset();
        return reading;
    }
    return *pending;
}

Animation toggleSpring(double bounce) { return Animation::springWithDuration(0.3, bounce); }
}

void MediaManager::toggleLoved()
{
    switch (m_settings.get(SettingsKeys::musicApp)) {
    case MusicApp::music:
        // Players over MPRIS report no favourite, so there is nothing to toggle.
        return;
    case MusicApp::spotify: {
        const auto uri = trackUri();
        if (!uri) return;
        const bool current = pendingSpotifyLoved.value_or(isLoved());
        const bool next = !current;
        pendingSpotifyLoved = next;
        withAnimation(toggleSpring(current ? 0.25 : 0.2), [&] { setIsLoved(next); });
        QPointer<MediaManager> self(this);
        MediaManager* model = this;
        const Scripting::SpotifyQueries queries = spotifyQueries();
        background([self, model, queries, next, uri, current] {
            const bool succeeded = queries.setLoved(next, *uri);
            const auto reading = queries.lovedState(*uri);
            onMain(self, [model, succeeded, reading, uri, current] {
                if (model->trackUri() != uri) return;   // the track has changed
                if (!reading) {
                    if (succeeded) return;
                    model->pendingSpotifyLoved.reset();
                    model->setIsLoved(current);
                    return;
                }
                model->setIsLoved(pendingRule(model->pendingSpotifyLoved, *reading));
            });
        });
        return;
    }
    case MusicApp::system: return;
    }
}

void MediaManager::toggleShuffle()
{
    switch (m_settings.get(SettingsKeys::musicApp)) {
    case MusicApp::music: {
        if (!answers(m_music)) return;
        const bool current = pendingMusicShuffleEnabled.value_or(m_music->property(QStringLiteral("Shuffle")).toBool());
        const bool next = !current;
        pendingMusicShuffleEnabled = next;
        m_music->write(QStringLiteral("Shuffle"), next);
        withAnimation(toggleSpring(current ? 0.25 : 0.2), [&] { setIsShuffled(next); });
        return;
    }
    case MusicApp::spotify: {
        if (!answers(m_spotify)) return;
        const bool current = m_spotify->property(QStringLiteral("Shuffle")).toBool();
        m_spotify->write(QStringLiteral("Shuffle"), !current);
        withAnimation(toggleSpring(current ? 0.25 : 0.2), [&] { setIsShuffled(!current); });
        return;
    }
    case MusicApp::system: return;
    }
}

void MediaManager::toggleRepeat()
{
    switch (m_settings.get(SettingsKeys::musicApp)) {
    case MusicApp::music: {
        if (!answers(m_music)) return;
        const auto reported = Scripting::repeatMode(m_music->property(QStringLiteral("LoopStatus")).toString());
        if (!pendingMusicRepeatMode && !reported) return;   // a mode outside the cycle: left alone
        const MusicERpt current = pendingMusicRepeatMode.value_or(reported.value_or(MusicERpt::off));
        const MusicERpt next = Scripting::nextMode(current);
        pendingMusicRepeatMode = next;
        m_music->write(QStringLiteral("LoopStatus"), Scripting::loopStatus(next));
        withAnimation(toggleSpring(next != MusicERpt::off ? 0.2 : 0.25),
                      [&] { setRepeatFlags(next != MusicERpt::off, next == MusicERpt::one); });
        return;
    }
    case MusicApp::spotify: {
        if (!isSpotifyRunning()) return;
        const auto previous = spotifyRepeatMode;
        const bool reported = answers(m_spotify)
            ? Scripting::repeatMode(m_spotify->property(QStringLiteral("LoopStatus")).toString()).value_or(MusicERpt::off)
                  != MusicERpt::off
            : isRepeating();
        const SpotifyRepeatMode current = spotifyRepeatMode.value_or(reported ? SpotifyRepeatMode::context
                                                                              : SpotifyRepeatMode::off);
        const SpotifyRepeatMode next = Scripting::nextMode(current);
        spotifyRepeatMode = next;
        withAnimation(toggleSpring(next == SpotifyRepeatMode::off ? 0.25 : 0.2), [&] {
            setRepeatFlags(next != SpotifyRepeatMode::off, next == SpotifyRepeatMode::track);
        });
        QPointer<MediaManager> self(this);
        MediaManager* model = this;
        const Scripting::SpotifyQueries queries = spotifyQueries();
        background([self, model, queries, next, previous, current] {
            const bool succeeded = queries.setRepeatMode(next);
            onMain(self, [model, succeeded, next, previous, current] {
                if (succeeded) return;
                // Put it back only while nothing changed it since.
                if (model->m_settings.get(SettingsKeys::musicApp) != MusicApp::spotify) return;
                if (model->spotifyRepeatMode != next) return;
                model->spotifyRepeatMode = previous;
                model->setRepeatFlags(current != SpotifyRepeatMode::off, current == SpotifyRepeatMode::track);
            });
        });
        return;
    }
    case MusicApp::system: return;
    }
}

// reading back when the notch opens

void MediaManager::syncLovedState()
{
    if (m_settings.get(SettingsKeys::controlChoice) != ControlType::like) return;
    const MusicApp app = m_settings.get(SettingsKeys::musicApp);
    if (app != MusicApp::spotify) return;   // Music reports no favourite over MPRIS
    const auto uri = trackUri();
    if (currentTrack().isEmpty() || !isSpotifyRunning() || !uri) return;
    QPointer<MediaManager> self(this);
    MediaManager* model = this;
    const Scripting::SpotifyQueries queries = spotifyQueries();
    background([self, model, queries, uri] {
        const auto reading = queries.lovedState(*uri);
        if (!reading) return;
        onMain(self, [model, uri, reading] {
            if (model->trackUri() != uri) return;
            model->setIsLoved(pendingRule(model->pendingSpotifyLoved, *reading));
        });
    });
}

void MediaManager::syncShuffleState()
{
    if (m_settings.get(SettingsKeys::controlChoice) != ControlType::shuffle) return;
    const MusicApp app = m_settings.get(SettingsKeys::musicApp);
    if (app == MusicApp::system || currentTrack().isEmpty()) return;
    const bool music = app == MusicApp::music;
    if (music ? !isMusicRunning() : !isSpotifyRunning()) return;
    PlayerLink* link = music ? m_music : m_spotify;
    const QString id = music ? QStringLiteral("com.apple.Music") : QStringLiteral("com.spotify.client");
    if (!isApplicationReady(id)) return;
    SerialQueue* queue = music ? &Scripting::musicQueue() : &Scripting::spotifyQueue();
    const QString busName = link->busName();
    std::shared_ptr<Players> players = m_playersShare;
    const double bound = m_bounds.single;
    QPointer<MediaManager> self(this);
    MediaManager* model = this;
    background([=] {
        const auto reading = Scripting::runScriptingCall<bool>(*queue, bound, [=]() -> std::optional<bool> {
            const auto properties = players->readProperties(busName, int(bound * 1000));
            if (!properties) return std::nullopt;
            return properties->value(QStringLiteral("Shuffle")).toBool();
        });
        if (!reading) return;
        onMain(self, [model, music, r = *reading] {
            const bool shown = music ? pendingRule(model->pendingMusicShuffleEnabled, r) : r;
            withAnimation(toggleSpring(shown ? 0.25 : 0.2), [&] { model->setIsShuffled(shown); });
        });
    });
}

void MediaManager::syncRepeatState()
{
    if (m_settings.get(SettingsKeys::controlChoice) != ControlType::repeating) return;
    const MusicApp app = m_settings.get(SettingsKeys::musicApp);
    if (app == MusicApp::system || currentTrack().isEmpty()) return;
    const bool music = app == MusicApp::music;
    if (music ? !isMusicRunning() : !isSpotifyRunning()) return;
    PlayerLink* link = music ? m_music : m_spotify;
    const QString id = music ? QStringLiteral("com.apple.Music") : QStringLiteral("com.spotify.client");
    if (!isApplicationReady(id)) return;
    SerialQueue* queue = music ? &Scripting::musicQueue() : &Scripting::spotifyQueue();
    const QString busName = link->busName();
    std::shared_ptr<Players> players = m_playersShare;
    const double bound = m_bounds.single;
    QPointer<MediaManager> self(this);
    MediaManager* model = this;
    background([=] {
        const auto reading = Scripting::runScriptingCall<MusicERpt>(*queue, bound, [=]() -> std::optional<MusicERpt> {
            const auto properties = players->readProperties(busName, int(bound * 1000));
            if (!properties) return std::nullopt;
            return Scripting::repeatMode(properties->value(QStringLiteral("LoopStatus")).toString());
        });
        if (!reading) return;
        onMain(self, [model, music, r = *reading] {
            if (music) {
                const MusicERpt shown = pendingRule(model->pendingMusicRepeatMode, r);
                withAnimation(toggleSpring(shown == MusicERpt::off ? 0.2 : 0.25), [&] {
                    model->setRepeatFlags(shown != MusicERpt::off, shown == MusicERpt::one);
                });
                return;
            }
            const bool repeating = r != MusicERpt::off;
            if (!repeating && model->spotifyRepeatMode != SpotifyRepeatMode::track) model->spotifyRepeatMode.reset();
            const SpotifyRepeatMode shown = model->spotifyRepeatMode.value_or(repeating ? SpotifyRepeatMode::context
                                                                                         : SpotifyRepeatMode::off);
            withAnimation(toggleSpring(repeating ? 0.25 : 0.2), [&] {
                model->setRepeatFlags(shown != SpotifyRepeatMode::off, shown == SpotifyRepeatMode::track);
            });
        });
    });
}

bool MediaManager::canLove() const
{
    switch (m_settings.get(SettingsKeys::musicApp)) {
    // Music's player reports and takes no favourite over MPRIS: the control cannot work.
    case MusicApp::music: return false;
    case MusicApp::spotify: return isSpotifyRunning() && trackUri() && spotifyExecutableURL();
    case MusicApp::system: return false;
    }
    return false;
}

bool MediaManager::isShuffleAvailable() const
{
    return m_settings.get(SettingsKeys::musicApp) != MusicApp::system && hasShuffle();
}
