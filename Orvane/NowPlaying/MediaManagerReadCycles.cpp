/*
 * Reads the selected player in the background and applies the result to the model on the main
 * thread. fetchFromScriptingSource picks the player; each path copies what it needs, takes a
 * snapshot with a time bound on that player's own queue, and gathers extra details before
 * applying. The two apply methods share a pattern: compare with the current track first, update
 * the track and its controls if it changed, then fetch artwork if needed and merge loved, shuffle
 * and repeat with values the user has just set. A snapshot that fails or times out leaves the
 * model untouched.
 */
#include "Orvane/NowPlaying/MediaManager.h"

#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Players/Players.h"
#include "Runtime/Animation.h"
#include "Runtime/Scheduler.h"
#include "Shared/NowPlayingInfoKeys.h"

#include <QPointer>

// The read cycles of Music and Spotify: a reading of the player, completed by
// the helper (Music) or the Spotify executable, applied on the main thread.

namespace {
const QString musicId = QStringLiteral("com.apple.Music");
const QString spotifyId = QStringLiteral("com.spotify.client");

// Seconds to whole milliseconds, cut off and not rounded: 1.5 gives 1500.
int ms(double seconds) { return int(seconds * 1000); }
}

void MediaManager::setRepeatFlags(bool repeating, bool repeatingOne)
{
    setIsRepeating(repeating);
    setIsRepeatingOne(repeatingOne);
}

// If the source is neither of the two players, or its player is not running, the shown track is
// cleared. A Spotify that runs but is not ready changes nothing.
void MediaManager::fetchFromScriptingSource(bool forceArtwork, bool suppressQuickPeek)
{
    const MusicApp app = m_settings.get(SettingsKeys::musicApp);
    if (app == MusicApp::music && isMusicRunning()) {
        fetchMusicNowPlaying(forceArtwork, suppressQuickPeek);
        return;
    }
    if (app == MusicApp::spotify && isSpotifyRunning()) {
        const bool ready = isApplicationReady(spotifyId);
        const QString busName = m_spotify->busName();
        std::shared_ptr<Players> players = m_playersShare;
        const Scripting::Bounds bounds = m_bounds;
        QPointer<MediaManager> self(this);
        MediaManager* model = this;
        // Made before the background work starts and copied into it, so the queries below are made
        // without going through the model.
        const Scripting::SpotifyQueries queries = spotifyQueries();
        background([=] {
            if (!ready) return;
            const auto snapshot = Scripting::runScriptingCall<Scripting::SpotifyTrackSnapshot>(
                Scripting::spotifyQueue(), bounds.snapshot,
                [=] { return Scripting::spotifySnapshot(players->readProperties(busName, ms(bounds.snapshot))); });
            if (!snapshot) return;
            // Anything but playing only turns the playing state off and keeps the track. So
            // applySpotifySnapshot is reached only for a playing snapshot, which is why it can set
            // the state to playing without a test.
            if (snapshot->playerState != Scripting::PlayerState::playing) {
                onMain(self, [model] { model->updatePlayingState(false, false); });
                return;
            }
            std::optional<QString> uri = queries.currentTrackUri();
            // When the query gives no URI, one is built from the identifier in the snapshot's URL.
            // If that fails too, link and loved stay empty and isExplicit stays false.
            if (!uri)
                if (const auto id = Scripting::spotifyTrackIdentifier(snapshot->spotifyUrl))
                    uri = Scripting::trackUriPrefix + *id;
            std::optional<QString> link;
            std::optional<bool> loved;
            bool isExplicit = false;
            if (uri) {
                if (const auto id = Scripting::spotifyTrackIdentifier(*uri)) link = Scripting::webLink(*id);
                loved = queries.lovedState(*uri);
                isExplicit = queries.explicitState(*uri).value_or(false);
            }
            onMain(self, [=] {
                model->applySpotifySnapshot(*snapshot, uri, link, loved, isExplicit, forceArtwork, suppressQuickPeek);
            });
        });
        return;
    }
    if (isPlaying() && isMediaActivityShown()) endMediaActivity();
    resetNowPlaying();
}

// Differs from the Spotify path in that a paused player is read in full as well, and in that the
// extra details come from the now playing info, asked for after the snapshot has arrived.
void MediaManager::fetchMusicNowPlaying(bool forceArtwork, bool suppressQuickPeek)
{
    m_xpc.checkSupportedCommands({});
    const bool running = isMusicRunning();
    const bool ready = isApplicationReady(musicId);
    const QString busName = m_music->busName();
    std::shared_ptr<Players> players = m_playersShare;
    const Scripting::Bounds bounds = m_bounds;
    QPointer<MediaManager> self(this);
    MediaManager* model = this;
    background([=] {
        if (!running || !ready) return;
        const auto snapshot = Scripting::runScriptingCall<Scripting::MusicTrackSnapshot>(
            Scripting::musicQueue(), bounds.snapshot,
            [=] { return Scripting::musicSnapshot(players->readProperties(busName, ms(bounds.snapshot))); });
        if (!snapshot) return;
        // Any state other than playing or paused ends the cycle with the playing state off and the
        // track kept.
        if (snapshot->playerState != Scripting::PlayerState::playing
            && snapshot->playerState != Scripting::PlayerState::paused) {
            onMain(self, [model] { model->updatePlayingState(false, false); });
            return;
        }
        onMain(self, [=] {
            model->nowPlayingInfo(musicId, [=](const QVariantMap& info) {
                // The info arrives later still, so the model's existence is checked again before
                // it is used.
                if (!self) return;
                // The info may describe another item than the snapshot, for instance after a skip
                // between the two readings. On a mismatch an empty map is passed, which
                // applyMusicSnapshot takes as no info.
                const bool matches = nowPlayingInfoMatches(info, snapshot->name, snapshot->artist, snapshot->album);
                model->applyMusicSnapshot(*snapshot, matches ? info : QVariantMap(), forceArtwork, suppressQuickPeek);
            });
        });
    });
}

void MediaManager::applyMusicSnapshot(const Scripting::MusicTrackSnapshot& s, const QVariantMap& info,
                                      bool forceArtwork, bool suppressQuickPeek)
{
    const bool kept = !info.isEmpty();
    // An absent value means unknown, which differs from false: an unchanged track keeps its
    // earlier flag, while a changed one starts at false.
    const std::optional<bool> isExplicit = kept ? std::optional(boolValue(NowPlayingInfoKeys::isExplicit, info))
                                                : std::nullopt;
    const bool hasFormat = kept && (info.contains(NowPlayingInfoKeys::isLossless)
                                    || info.contains(NowPlayingInfoKeys::isDolbyAtmos));
    const bool lossless = hasFormat && boolValue(NowPlayingInfoKeys::isLossless, info);
    const bool atmos = hasFormat && boolValue(NowPlayingInfoKeys::isDolbyAtmos, info);
    const auto artwork = kept ? artworkData(info, s.name, s.artist, s.album) : std::nullopt;
    const std::optional<QString> digest = artwork ? std::optional(sha256Hex(*artwork)) : std::nullopt;

    const Track& current = currentTrack();
    const bool changed = s.name != current.title || s.artist != current.artist || s.album != current.album;
    // Worked out before the track is replaced below, since it compares with what is still shown. A
    // new digest counts even when the texts are equal, so a cover that changes within the same
    // track is picked up.
    const bool needsArtwork = forceArtwork || changed
        || (digest && (!current.albumArtDataDigest || *digest != *current.albumArtDataDigest))
        || (current.albumArt.isNull() && current.albumArtBrightened.isNull());
    if (kept) updateShareUrl(info);

    if (!changed) {
        Track t = currentTrack();
        if (isExplicit) t.isExplicit = *isExplicit;
        t.isLossless = lossless;
        t.isDolbyAtmos = atmos;
        // Skips the assignment when nothing differs, as this runs on each read of the same track.
        if (!(t == currentTrack())) setCurrentTrack(t);
    } else {
        // The position is read in the background and clamped only when it is applied, with the
        // duration in force at that moment.
        refreshPlaybackPosition();
        setSongChangeToken(songChangeToken() + 1);
        setTrackDuration(s.duration);
        withAnimation(Animation::spring(0.4, 1.0), [&] {
            Track t = currentTrack();
            t.title = s.name;
            t.artist = s.artist;
            t.album = s.album;
            t.isExplicit = isExplicit.value_or(false);
            t.isLossless = lossless;
            t.isDolbyAtmos = atmos;
            setCurrentTrack(t);
        });
        setHasRewind(false);
        setHasFastForward(false);
        withAnimation(Animation::spring(0.2, 1.0), [&] {
            setIsLive(false);
            setIsPodcast(false);
            setHasPreviousSkip(true);
            setHasNextSkip(true);
            setHasShuffle(true);
        });
        updatePlayingState(s.playerState == Scripting::PlayerState::playing, false);
        // Comes after the new track is set, because the peek gives up on an empty title.
        showTrackChangePeek(suppressQuickPeek);
    }

    if (needsArtwork) {
        if (const auto identity = artworkIdentity(musicId, s.name, s.artist, s.album, std::nullopt)) {
            // The generation returned here goes along with the fetch. Without one, or without an
            // identity, no fetch starts.
            if (const auto generation = beginArtworkFetch(*identity))
                fetchArtwork(*generation, artwork, musicId, s.name, s.artist, s.album, *identity);
        }
    }

    // A value the user just set shows until the player reports the same.
    auto pending = [](auto& field, auto reading) {
        // Say the user turns shuffle on and the player still reports off: the pending value wins
        // and on stays visible. Once the player reports on, the pending value is cleared, and from
        // then on each reading is shown as it comes.
        if (!field) return reading;
        if (*field == reading) {
            field.reset();
            return reading;
        }
        return *field;
    };
    setIsLoved(pending(pendingMusicLoved, s.loved));
    setIsShuffled(pending(pendingMusicShuffleEnabled, s.shuffled));
    const Scripting::MusicERpt mode = pending(pendingMusicRepeatMode, s.repeatMode);
    // The mode "one" sets both flags, off sets neither, and any other mode sets only the first.
    setRepeatFlags(mode != Scripting::MusicERpt::off, mode == Scripting::MusicERpt::one);
    setHasShuffle(true);
    // Needed for an unchanged track, where a pause or resume may be the only news; the branch
    // above sets the state just for a changed one.
    updatePlayingState(s.playerState == Scripting::PlayerState::playing, false);
}

// Applies a playing snapshot together with the results of the queries. An empty loved means the
// state could not be read, which is not the same as not loved.
void MediaManager::applySpotifySnapshot(const Scripting::SpotifyTrackSnapshot& s, const std::optional<QString>& uri,
                                        const std::optional<QString>& webLink, std::optional<bool> loved,
                                        bool isExplicit, bool forceArtwork, bool suppressQuickPeek)
{
    const Track& current = currentTrack();
    const bool changed = s.name != current.title || s.artist != current.artist || s.album != current.album;
    // The identity takes in the artwork URL, so a new URL for the same track leads to a new fetch.
    const auto identity = artworkIdentity(spotifyId, s.name, s.artist, s.album, s.artworkUrl);
    const bool needsArtwork = forceArtwork || changed
        || (identity && (!currentArtworkIdentity || *currentArtworkIdentity != *identity))
        || (current.albumArt.isNull() && current.albumArtBrightened.isNull());

    Track t = currentTrack();
    t.isExplicit = isExplicit;
    t.isLossless = false;
    t.isDolbyAtmos = false;
    if (!(t == currentTrack())) setCurrentTrack(t);
    // Set on every read, also when empty, so that the URI and link of an earlier track do not
    // linger.
    setTrackUri(uri);
    setShareUrl(webLink);

    if (changed) {
        refreshPlaybackPosition();
        setSongChangeToken(songChangeToken() + 1);
        setTrackDuration(s.duration);
        // Long items are audiobooks and podcast episodes: their album names the show.
        const bool isLong = s.duration > 1800.0;
        // The limit itself still counts as a song: 1800.0 is not long, 1800.5 is. Long items get
        // rewind and fast forward, and show the album in place of the artist.
        withAnimation(Animation::spring(0.4, 1.0), [&] {
            Track next = currentTrack();
            next.title = s.name;
            next.artist = isLong ? s.album : s.artist;
            next.album = s.album;
            setCurrentTrack(next);
        });
        withAnimation(Animation::spring(0.2, 1.0), [&] {
            setIsLive(false);
            setIsPodcast(isLong);
            setHasRewind(isLong);
            setHasFastForward(isLong);
            setHasPreviousSkip(true);
            setHasNextSkip(true);
            setHasShuffle(s.hasShuffle);
        });
        updatePlayingState(true, false);
        showTrackChangePeek(suppressQuickPeek);
    }

    if (needsArtwork && identity) {
        if (const auto generation = beginArtworkFetch(*identity)) downloadSpotifyArtwork(*generation, s.artworkUrl, *identity);
    }

    setIsShuffled(s.isShuffled);
    // The player reports only whether it repeats, so the finer mode is remembered here. Not
    // repeating clears a remembered context, giving off, but a remembered track mode survives and
    // sets both flags. Repeating with nothing remembered counts as context, which sets only the
    // first flag.
    if (!s.isRepeating && spotifyRepeatMode != Scripting::SpotifyRepeatMode::track) spotifyRepeatMode.reset();
    const auto mode = spotifyRepeatMode.value_or(s.isRepeating ? Scripting::SpotifyRepeatMode::context
                                                               : Scripting::SpotifyRepeatMode::off);
    setRepeatFlags(mode != Scripting::SpotifyRepeatMode::off, mode == Scripting::SpotifyRepeatMode::track);
    setHasShuffle(s.hasShuffle);

    // With a URI but no loved state, the shown value and the pending one both stay. Without a URI
    // there is no track to hold a state for, so both are cleared.
    if (!loved) {
        if (!uri) {
            pendingSpotifyLoved.reset();
            setIsLoved(false);
        }
    } else {
        // The value is taken before the pending one may be cleared. With true pending and false
        // read, true is shown and stays pending; once true is read, it is shown and the pending
        // value goes.
        bool value = pendingSpotifyLoved.value_or(*loved);
        if (pendingSpotifyLoved && *pendingSpotifyLoved == *loved) pendingSpotifyLoved.reset();
        setIsLoved(value);
    }
    updatePlayingState(true, false);
}
