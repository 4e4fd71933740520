/*
 * Turns changes reported by a player's link into a map of state and track texts, then uses that
 * map to choose the music source and to decide whether to update the playing state, start a full
 * read or clear what is shown. watchPlayer does the comparing, postPlayerNotification builds the
 * map, and handlePlayerInfoChanged acts on it. The map only triggers work: its texts are compared
 * with the current track but not stored, and a changed track is read anew by
 * fetchFromScriptingSource. The position refresh is separate. It asks either the helper or the
 * player's bus properties, and both routes end in clampedPosition.
 */
#include "Orvane/NowPlaying/MediaManager.h"

#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Players/Players.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "Runtime/Scheduler.h"
#include "Shared/OutsideText.h"

#include <QPointer>

#include <cmath>
#include <memory>

// The players' notifications and the position refresh. A player's notification
// is made here from its link: when its owner's readings change its playback state
// or its track, and when its owner leaves. Nothing another process posts
// on the bus's general notification signal can reach this handler.

namespace {
const QString musicId = QStringLiteral("com.apple.Music");
const QString spotifyId = QStringLiteral("com.spotify.client");

// Keys are tried in the order given, so the first has priority. A missing, non-string or blank
// value passes to the next key: a blank Name with a Title of "Song" gives "Song". An empty result
// means none was usable.
QString firstValue(const QVariantMap& userInfo, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QVariant value = userInfo.value(QLatin1String(key));
        if (value.typeId() != QMetaType::QString) continue;
        // As the track holds a player's texts, so that an unchanged track compares equal.
        const QString text = OutsideText::shown(value.toString()).trimmed();
        if (!text.isEmpty()) return text;
    }
    return {};
}

// The part of a player's state its notification announces: the playback state and,
// unless it is stopped, the track. A player without an owner counts as stopped.
QString announcedState(const PlayerLink* link)
{
    // Lower case makes "Playing" and "playing" compare equal. A null link and an empty status both
    // end up as "stopped" on the next line.
    const QString state = link ? link->property(QStringLiteral("PlaybackStatus")).toString().toLower() : QString();
    if (state.isEmpty() || state == QLatin1String("stopped")) return QStringLiteral("stopped");
    const QVariantMap metadata = link->property(QStringLiteral("Metadata")).toMap();
    QStringList parts{state};
    for (const char* key : {"xesam:title", "xesam:artist", "xesam:album"}) {
        const QVariant value = metadata.value(QLatin1String(key));
        // A field may be one string or a list. Playing title A by artists B and C on album D
        // becomes the lines "playing", "A", "B, C" and "D", so a change in any one of them changes
        // the whole string.
        parts << (value.typeId() == QMetaType::QString ? value.toString()
                                                       : value.toStringList().join(QStringLiteral(", ")));
    }
    return parts.join(QLatin1Char('\n'));
}

// Checks the stored type first, because QVariant would otherwise turn a string or a bool into a
// number. NaN and infinities are refused too, so callers can compare and round the value freely.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
    case QMetaType::UInt: case QMetaType::ULongLong: return std::isfinite(v.toDouble());
    default: return false;
    }
}
}

void MediaManager::watchPlayer(PlayerLink* link, const QString& bundleIdentifier, const QString& name)
{
    // A player's own notification tells of a change of its playback state or of its
    // track. So a player that appears stopped, or one whose position, volume or
    // artwork changes, announces nothing, and cannot take the source from another.
    auto last = std::make_shared<QString>(announcedState(nullptr));
    // The handlers capture by value, so the last announced state sits behind a shared pointer;
    // with plain copies each would keep its own. Repeated signals with an equal state stop at the
    // comparison, which lets both signals below use this one handler.
    const auto postOnChange = [this, link, bundleIdentifier, name, last] {
        const QString now = announcedState(link);
        if (now == *last) return;
        *last = now;
        postPlayerNotification(link, bundleIdentifier, name, false);
    };
    connect(link, &PlayerLink::becameReady, this, postOnChange);
    connect(link, &PlayerLink::propertiesChanged, this, postOnChange);
    // Any change of owner resets the remembered state to stopped. A new owner that is already
    // playing the same track is therefore announced again, while one that appears stopped stays
    // silent. Only the loss of the owner is posted from here.
    connect(link, &PlayerLink::ownerChanged, this, [this, link, bundleIdentifier, name, last] {
        *last = announcedState(nullptr);
        if (!link->hasOwner()) postPlayerNotification(link, bundleIdentifier, name, true);
    });
}

void MediaManager::postPlayerNotification(PlayerLink* link, const QString& bundleIdentifier, const QString& name,
                                          bool terminated)
{
    QVariantMap userInfo;
    // With the owner gone there is no track to read, so the map holds the state alone.
    if (terminated) {
        userInfo.insert(QStringLiteral("Player State"), QStringLiteral("terminated"));
    } else {
        const QVariantMap metadata = link->property(QStringLiteral("Metadata")).toMap();
        const QVariant artist = metadata.value(QStringLiteral("xesam:artist"));
        userInfo.insert(QStringLiteral("Player State"), link->property(QStringLiteral("PlaybackStatus")).toString());
        userInfo.insert(QStringLiteral("Name"), metadata.value(QStringLiteral("xesam:title")).toString());
        userInfo.insert(QStringLiteral("Artist"), artist.typeId() == QMetaType::QString
                                                      ? artist.toString()
                                                      : artist.toStringList().join(QStringLiteral(", ")));
        userInfo.insert(QStringLiteral("Album"), metadata.value(QStringLiteral("xesam:album")).toString());
    }
    handlePlayerInfoChanged(name, bundleIdentifier, userInfo);
}

bool MediaManager::isSpotifyPlaying() const
{
    // The status is read only once Spotify is running and its link is ready; before that the
    // answer is false.
    return isSpotifyRunning() && m_spotify->isReady()
        && Scripting::playerState(m_spotify->property(QStringLiteral("PlaybackStatus")).toString())
               == Scripting::PlayerState::playing;
}

void MediaManager::handlePlayerInfoChanged(const QString& name, const QVariant& object, const QVariantMap& userInfo)
{
    if (m_settings.get(SettingsKeys::isFirstLaunch)) return;
    // Read before the automatic choice below can change the setting, so that a move away from the
    // system source can be told apart afterwards.
    const MusicApp before = m_settings.get(SettingsKeys::musicApp);
    const QString state = firstValue(userInfo, {"Player State"}).toLower();
    const bool terminated = state == QLatin1String("terminated");

    // Spotify takes the source only while it is playing, and Music only while Spotify is not. A
    // Spotify pause thus leaves the source alone, and Music's track changes cannot take it from a
    // playing Spotify. A terminated player never becomes the source.
    if (object.typeId() == QMetaType::QString && m_settings.get(SettingsKeys::automaticMusicApp) && !terminated) {
        const QString sender = object.toString();
        if (sender.contains(musicId) && !isSpotifyPlaying()) m_settings.set(SettingsKeys::musicApp, MusicApp::music);
        else if (sender.contains(spotifyId) && isSpotifyPlaying())
            m_settings.set(SettingsKeys::musicApp, MusicApp::spotify);
    }
    const MusicApp after = m_settings.get(SettingsKeys::musicApp);
    const bool switchedFromSystem = before == MusicApp::system && after != MusicApp::system;
    if (after == MusicApp::system) return;
    const QString expected = after == MusicApp::music ? musicId : spotifyId;
    // A notification from the player that is not the source ends here, so quitting Spotify does
    // not clear what Music shows.
    if (!name.contains(expected)) return;

    if (!terminated && hasLiveInstance(expected) && isApplicationReady(expected)) {
        const QString title = firstValue(userInfo, {"Name", "Track Name", "Title", "track"});
        const QString artist = firstValue(userInfo, {"Artist", "Album Artist", "artist"});
        const QString album = firstValue(userInfo, {"Album", "album"});
        const Track& t = currentTrack();
        // An empty field counts as unknown, not as changed. Without this, a notification lacking
        // an album would cause a full read each time.
        const bool trackChanged = (!title.isEmpty() && title != t.title) || (!artist.isEmpty() && artist != t.artist)
            || (!album.isEmpty() && album != t.album);
        if (state == QLatin1String("stopped")) {
            // Music keeps its track on screen when stopped, while for Spotify the timer stops and
            // the track is cleared.
            if (after == MusicApp::music) {
                updatePlayingState(false, false);
            } else {
                stopPositionTimer();
                resetNowPlaying();
            }
            return;
        }
        // Returns without touching the playing state, since the read applies state and track
        // together.
        if (trackChanged) {
            fetchFromScriptingSource(switchedFromSystem, false);
            return;
        }
        if (state == QLatin1String("playing")) updatePlayingState(true, false);
        else if (state == QLatin1String("paused")) updatePlayingState(false, false);
        // Covers an unchanged track that still needs a full read: the source has just moved from
        // the system one, which also forces the artwork, or nothing is shown yet although the
        // player is playing.
        if (switchedFromSystem || (currentTrack().isEmpty() && state == QLatin1String("playing")))
            fetchFromScriptingSource(switchedFromSystem, false);
        return;
    }
    // Reached when the source's player has terminated, has no live instance or is not ready.
    if (isPlaying() && isMediaActivityShown()) endMediaActivity();
    stopPositionTimer();
    resetNowPlaying();
}

// position

double MediaManager::clampedPosition(double position) const
{
    // With a duration of 200, a position of 250 becomes 200 and -3 becomes 0. A duration of 0
    // means unknown, so 250 then stays as it is.
    if (!std::isfinite(position) || position < 0) return 0;
    if (trackDuration() > 0 && position > trackDuration()) return trackDuration();
    return position;
}

void MediaManager::refreshPlaybackPosition()
{
    // A reading taken during a drag or while a command is being sent would compete with the user's
    // own change, so none is started.
    if (!appleEventsAllowed || currentTrack().isEmpty() || isDraggingSlider() || isMessagingSource()
        || isTransientNowPlaying())
        return;
    const MusicApp app = m_settings.get(SettingsKeys::musicApp);
    QPointer<MediaManager> self(this);
    if (app == MusicApp::system) {
        // The model may be destroyed before the reply arrives or before the posted task runs,
        // hence a check of self at both points.
        m_xpc.getSeekerPosition([self](const QVariantMap& reply) {
            if (!self) return;
            self->m_scheduler.post([self, reply] {
                if (self) self->applySeekerReply(reply);
            });
        });
        return;
    }
    PlayerLink* link = app == MusicApp::music ? m_music : m_spotify;
    const QString id = app == MusicApp::music ? musicId : spotifyId;
    if (!link->hasOwner() || !isApplicationReady(id)) return;
    SerialQueue* queue = app == MusicApp::music ? &Scripting::musicQueue() : &Scripting::spotifyQueue();
    // The bus name, the shared players and the bound are copied here, so the background work reads
    // nothing from the model. Its pointer is used only inside the onMain callback.
    const QString busName = link->busName();
    std::shared_ptr<Players> players = m_playersShare;
    const double bound = m_bounds.single;
    MediaManager* model = this;
    background([=] {
        const auto position = Scripting::runScriptingCall<double>(*queue, bound, [=] {
            return Scripting::playerPosition(players->readProperties(busName, int(bound * 1000)));
        });
        // No answer within the bound leaves the shown position as it was.
        if (!position) return;
        onMain(self, [model, p = *position] { model->setSeekerPosition(model->clampedPosition(p)); });
    });
}

void MediaManager::applySeekerReply(const QVariantMap& reply)
{
    const QVariant rate = reply.value(QStringLiteral("playbackRate"));
    // A rate of 0 is skipped, so the last speed above or below zero is kept.
    if (isNumber(rate) && rate.toDouble() != 0) {
        double speed = rate.toDouble();
        // Rounds to one decimal: 1.26 becomes 1.3.
        if (Platform::current().get<SystemVersion>().isAtLeast(26)) speed = std::round(speed * 10.0) / 10.0;
        setPlaybackSpeed(speed);
    }
    const QVariant duration = reply.value(QStringLiteral("duration"));
    // Must come before the position is set, because clampedPosition uses the duration. A missing
    // or non-positive one becomes 0, which lifts the upper limit.
    setTrackDuration(isNumber(duration) && duration.toDouble() > 0 ? duration.toDouble() : 0.0);
    const QVariant elapsed = reply.value(QStringLiteral("elapsedTime"));
    if (!isNumber(elapsed)) return;
    // While a seek settles, a position far from the slider's is the player catching up.
    if (isSeeking() && std::abs(elapsed.toDouble() - seekerPosition()) >= 2.0) return;
    // During a seek with the slider at 90, a reading of 91.5 gets here and one of 92 does not.
    setSeekerPosition(clampedPosition(elapsed.toDouble()));
}
