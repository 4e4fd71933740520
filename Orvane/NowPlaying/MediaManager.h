/*
 * Holds the playback state that QML and the rest of the application read, and declares the
 * operations that change it. Each observable value sits in an Observable field tied to a change
 * signal; getters and Q_PROPERTY entries read it, and setters write through it, so a write that
 * bypasses the setter path would leave views stale. Requests start from observation, timers,
 * player notifications or user commands, and their results come back asynchronously into those
 * setters. Slow work such as artwork decoding and player reads is kept on worker threads and
 * returns to the main thread before it touches the model.
 */
#pragma once

#include "Orvane/NowPlaying/MediaManagerScripting.h"
#include "Orvane/NowPlaying/Track.h"
#include "Orvane/Settings/SettingsEnums.h"
#include "Platform/Network/HttpClient.h"
#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class NowPlayingNeighbours;
class Scheduler;
class SessionEvents;
class SettingsStore;
class Workspace;
class XPCManager;
struct RunningApplication;

class Players;
class PlayerLink;
// A player as the media commands address it: its MPRIS link.
using ScriptingApplication = PlayerLink;

// The artwork of one image, made off the main thread.
struct ProcessedArtwork {
    QString dataDigest;   // SHA-256 of the encoded bytes, lower-case hex
    QImage large;         // at most 600 pixels on the longer side
    QImage thumbnail;     // at most 168 pixels
    QImage brightened;    // the thumbnail with its dark pixels lifted
    QList<QColor> colors; // 1 to 3 dominant colours, or the fallback colour
};

// The now-playing model: what plays, how it can be controlled, and whether the
// notch may show it. Its operations are spread over one file per concern:
// the model and its sources here and in MediaManager.cpp, the playing-state hub
// (MediaManagerUpdates), the idle and hide timers (MediaManagerTimers), the track
// rebuild (MediaManagerRebuild), the track-change peek (MediaManagerPeek), the
// artwork and links (MediaManagerArtwork) and the player scripting
// (MediaManagerScripting).
class MediaManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(Track currentTrack READ currentTrack NOTIFY currentTrackChanged)
    Q_PROPERTY(QString shareUrl READ shareUrlText NOTIFY shareUrlChanged)
    Q_PROPERTY(int songChangeToken READ songChangeToken NOTIFY songChangeTokenChanged)
    Q_PROPERTY(double trackDuration READ trackDuration NOTIFY trackDurationChanged)
    Q_PROPERTY(double seekerPosition READ seekerPosition NOTIFY seekerPositionChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isHidden READ isHidden NOTIFY isHiddenChanged)
    Q_PROPERTY(bool isFlipped READ isFlipped NOTIFY isFlippedChanged)
    Q_PROPERTY(bool isLoved READ isLoved NOTIFY isLovedChanged)
    Q_PROPERTY(bool isShuffled READ isShuffled NOTIFY isShuffledChanged)
    Q_PROPERTY(bool isRepeating READ isRepeating NOTIFY isRepeatingChanged)
    Q_PROPERTY(bool isRepeatingOne READ isRepeatingOne NOTIFY isRepeatingOneChanged)
    Q_PROPERTY(bool isLive READ isLive NOTIFY isLiveChanged)
    Q_PROPERTY(bool isPodcast READ isPodcast NOTIFY isPodcastChanged)
    Q_PROPERTY(bool isSourceAppActive READ isSourceAppActive NOTIFY isSourceAppActiveChanged)
    Q_PROPERTY(bool isDraggingSlider READ isDraggingSlider WRITE setIsDraggingSlider NOTIFY isDraggingSliderChanged)
    Q_PROPERTY(bool isSeeking READ isSeeking NOTIFY isSeekingChanged)
    Q_PROPERTY(bool hasShuffle READ hasShuffle NOTIFY hasShuffleChanged)
    Q_PROPERTY(bool hasPreviousSkip READ hasPreviousSkip NOTIFY hasPreviousSkipChanged)
    Q_PROPERTY(bool hasNextSkip READ hasNextSkip NOTIFY hasNextSkipChanged)
    Q_PROPERTY(bool hasPlaybackSpeed READ hasPlaybackSpeed NOTIFY hasPlaybackSpeedChanged)
    Q_PROPERTY(bool hasRewind READ hasRewind NOTIFY hasRewindChanged)
    Q_PROPERTY(bool hasFastForward READ hasFastForward NOTIFY hasFastForwardChanged)
    Q_PROPERTY(bool hasRecentlyPaused READ hasRecentlyPaused NOTIFY hasRecentlyPausedChanged)
    Q_PROPERTY(bool previousTrigger READ previousTrigger WRITE setPreviousTrigger NOTIFY previousTriggerChanged)
    Q_PROPERTY(bool nextTrigger READ nextTrigger WRITE setNextTrigger NOTIFY nextTriggerChanged)
public:
    // A set of these is kept in timerPollingSources. The views change the set first and then send
    // the start or stop signal, which by itself does not look at the set.
    enum class TimerPollingSource { notchExpanded, lockscreen };
    // Decodes artwork bytes; the result comes back on the main thread. The token
    // turns true when the fetch was cancelled, so the work can stop between steps.
    using CancelToken = std::shared_ptr<std::atomic_bool>;
    using ArtworkDecoder = std::function<void(const QByteArray& data, CancelToken cancelled,
                                              std::function<void(std::optional<ProcessedArtwork>)> done)>;

    // These are references, not owned objects: each collaborator has to outlive the model, whose
    // destructor still calls the XPC manager.
    struct Collaborators {
        SettingsStore& settings;
        Workspace& workspace;
        XPCManager& xpc;
        Scheduler& scheduler;
        Clock& clock;
        NowPlayingNeighbours& neighbours;
        SessionEvents& sessionEvents;
        HttpClient& http;
    };
    // May send helper requests before it returns, because it ends with
    // updateNowPlayingObservation(). Collaborators must therefore be ready for use when they are
    // passed in.
    explicit MediaManager(const Collaborators& c, QObject* parent = nullptr);
    ~MediaManager() override;
    static MediaManager& shared();
    // The shared instance once the application made it, else null (views built
    // in tests without the application reach no model).
    static MediaManager* sharedIfMade();

    // observable state
#define ORVANE_MEDIA_FLAG(name, setter)                                                                  \
    bool name() const { return m_##name.value(); }                                                       \
    void setter(bool value) { m_##name.set(value); }
    // Each line makes a getter and a setter for the field m_ plus the name, so a new flag also
    // needs an Observable field, a change signal and, for QML, a Q_PROPERTY entry.
    ORVANE_MEDIA_FLAG(isPlaying, setIsPlaying)
    ORVANE_MEDIA_FLAG(isHidden, setIsHidden)
    ORVANE_MEDIA_FLAG(isFlipped, setIsFlipped)
    ORVANE_MEDIA_FLAG(isLoved, setIsLoved)
    ORVANE_MEDIA_FLAG(isShuffled, setIsShuffled)
    ORVANE_MEDIA_FLAG(isRepeating, setIsRepeating)
    ORVANE_MEDIA_FLAG(isRepeatingOne, setIsRepeatingOne)
    ORVANE_MEDIA_FLAG(isLive, setIsLive)
    ORVANE_MEDIA_FLAG(isPodcast, setIsPodcast)
    ORVANE_MEDIA_FLAG(isSourceAppActive, setIsSourceAppActive)
    ORVANE_MEDIA_FLAG(isDraggingSlider, setIsDraggingSlider)
    ORVANE_MEDIA_FLAG(isSeeking, setIsSeeking)
    ORVANE_MEDIA_FLAG(hasShuffle, setHasShuffle)
    ORVANE_MEDIA_FLAG(hasPreviousSkip, setHasPreviousSkip)
    ORVANE_MEDIA_FLAG(hasNextSkip, setHasNextSkip)
    ORVANE_MEDIA_FLAG(hasPlaybackSpeed, setHasPlaybackSpeed)
    ORVANE_MEDIA_FLAG(hasRewind, setHasRewind)
    ORVANE_MEDIA_FLAG(hasFastForward, setHasFastForward)
    ORVANE_MEDIA_FLAG(hasRecentlyPaused, setHasRecentlyPaused)
    ORVANE_MEDIA_FLAG(previousTrigger, setPreviousTrigger)
    ORVANE_MEDIA_FLAG(nextTrigger, setNextTrigger)
#undef ORVANE_MEDIA_FLAG

    const Track& currentTrack() const { return m_currentTrack.value(); }
    // Replaces the whole track. The field notifies on every write, so setting an equal track still
    // emits currentTrackChanged and, for the shared instance, publishes the artwork again.
    void setCurrentTrack(const Track& track) { m_currentTrack.set(track); }
    const QVariantMap& nowPlaying() const { return m_nowPlaying.value(); }
    void setNowPlaying(const QVariantMap& info) { m_nowPlaying.set(info); }
    std::optional<QString> shareUrl() const { return m_shareUrl.value(); }
    // QML gets a plain string: a missing link becomes an empty QString, so views test for
    // emptiness. C++ callers that must tell the two apart use shareUrl().
    QString shareUrlText() const { return m_shareUrl.value().value_or(QString()); }
    void setShareUrl(std::optional<QString> url) { m_shareUrl.set(url); }
    std::optional<QString> trackUri() const { return m_trackUri.value(); }
    void setTrackUri(std::optional<QString> uri) { m_trackUri.set(uri); }
    double trackDuration() const { return m_trackDuration.value(); }
    void setTrackDuration(double d) { m_trackDuration.set(d); }
    double seekerPosition() const { return m_seekerPosition.value(); }
    void setSeekerPosition(double p) { m_seekerPosition.set(p); }
    int songChangeToken() const { return m_songChangeToken.value(); }
    void setSongChangeToken(int t) { m_songChangeToken.set(t); }
    std::optional<double> playbackSpeed() const { return m_playbackSpeed.value(); }
    void setPlaybackSpeed(std::optional<double> speed) { m_playbackSpeed.set(speed); }
    std::optional<QString> appBundleId() const { return m_appBundleId.value(); }
    // Empty means the source is unknown. isMessagingSource() is then false, and with
    // MusicApp::system an application exit is matched against nothing and ignored.
    void setAppBundleId(std::optional<QString> id) { m_appBundleId.set(id); }
    std::optional<qint32> nowPlayingAudioProcessIdentifier() const { return m_nowPlayingAudioProcessIdentifier.value(); }
    // The process and the two bundle identifiers below are cleared as a group when observation
    // stops; a new field describing the audio source should be cleared there as well.
    void setNowPlayingAudioProcessIdentifier(std::optional<qint32> pid) { m_nowPlayingAudioProcessIdentifier.set(pid); }
    std::optional<QString> nowPlayingAudioClientBundleIdentifier() const
    {
        return m_nowPlayingAudioClientBundleIdentifier.value();
    }
    void setNowPlayingAudioClientBundleIdentifier(std::optional<QString> id)
    {
        m_nowPlayingAudioClientBundleIdentifier.set(id);
    }
    std::optional<QString> nowPlayingAudioParentBundleIdentifier() const
    {
        return m_nowPlayingAudioParentBundleIdentifier.value();
    }
    void setNowPlayingAudioParentBundleIdentifier(std::optional<QString> id)
    {
        m_nowPlayingAudioParentBundleIdentifier.set(id);
    }

    // The player links of Music and Spotify, made once and kept.
    PlayerLink* music() const { return m_music; }
    PlayerLink* spotify() const { return m_spotify; }

    // plain state
    bool appleEventsAllowed = true;
    // True between the start and stop of observation. It guards both ends, so repeated calls do
    // nothing, and refreshNowPlaying() and fetchNowPlayingInfo() return early while it is false.
    bool isNowPlayingObservationEnabled = false;
    // False from a start until the first refresh got its answer. While false, a refresh passes
    // true for suppressQuickPeek; the failure callback sets it as well, so one lost reply does not
    // silence later announcements.
    bool hasCompletedInitialNowPlayingSetup = false;
    // Emptied when observation stops, along with the poll itself, so a view that still wants the
    // position must add its source and signal again.
    QSet<TimerPollingSource> timerPollingSources;
    // A date and time rather than a remaining span, so it keeps its meaning across a sleep, after
    // which updateHideIdleTimer() runs again. Stopping observation clears it.
    std::optional<QDateTime> hideIdleDeadline;
    std::optional<QString> lastMusicURLKey;
    std::optional<QString> currentArtworkIdentity;
    std::optional<QString> currentArtworkAlbum;
    std::optional<QString> artworkFetchIdentity;
    // The number that fetchArtwork(), downloadSpotifyArtwork() and finishArtworkFetch() carry as
    // their generation parameter, so a late result can be told from the fetch that is current.
    int artworkFetchGeneration = 0;
    // The period startPositionTimer() hands to the scheduler. That method also reads the position
    // once itself, so a view does not wait a full period for its first value.
    static constexpr double seekerPollingInterval = 1.0;
    static constexpr double transientMediaDurationThreshold = 3.0;
    // Compared with appBundleId() by exact, case-sensitive match, so an entry must be spelled just
    // as the identifier is reported. A source listed here gets no position poll.
    static const QStringList messageAppBundleIds;
    static const QStringList placeholderArtworkDigests;
    // The web site of track links and of the artwork lookup.
    static const QString musicWebSite;

    // Both tests are needed: a default-constructed handle is not valid, and a cancelled one no
    // longer counts as running. startPositionTimer() relies on this to avoid a second poll beside
    // the first.
    bool isPositionTimerRunning() const { return m_timerCancellable.isValid() && !m_timerCancellable.isCancelled(); }
    // True exactly while m_artworkFetchTask holds an object, so whatever ends a fetch has to reset
    // that pointer.
    bool isArtworkFetchRunning() const { return bool(m_artworkFetchTask); }
    bool isIdleTimerPending() const { return m_idleDebounce.isValid() && !m_idleDebounce.isFinished(); }

    // the model (7.101)
    bool shouldObserveNowPlaying() const;
    // Call it after a change to any of the three settings that shouldObserveNowPlaying() reads; it
    // compares the wish with the present state and starts, stops or does nothing.
    void updateNowPlayingObservation();
    // Asks for everything anew and, in automatic mode, may rewrite the musicApp setting. Use
    // fetchNowPlayingInfo() when the chosen source should stay as it is.
    void refreshNowPlaying();
    void fetchNowPlayingInfo();
    // Ends the activity, cancels the timers and empties the model, in that order. Does nothing
    // when observation is not running, so it can be called without a check.
    void stopNowPlayingObservation();
    // The stricter of the two presence tests: it adds the fullscreen and gaming settings to
    // isNowPlayingAvailable(). With a song playing in fullscreen and hideWhileInFullscreen on,
    // available is true and this is false.
    bool shouldShowNowPlaying() const;
    bool isNowPlayingAvailable() const;
    // For Spotify a running player is not enough: its executable must also be found. With
    // MusicApp::system the answer is false whatever is playing, as no particular player is
    // selected.
    bool isMusicAppRunning() const;
    // Does nothing for messaging sources, transient media or a poll that already runs. After
    // playback resumes it has to be called again, since a paused track leaves no poll behind.
    void startPositionTimer();
    void stopPositionTimer();
    void handleApplicationTermination(const RunningApplication& application);
    // Closes the appleEventsAllowed gate at once, as resigning the session does; the matching wake
    // and activation handlers reopen it one scheduler turn later.
    void handleWillSleep();
    void handleDidWake();
    void handleSessionDidResignActive();
    void handleSessionDidBecomeActive();
    // The views' signals after they changed timerPollingSources.
    void sendTimerStartSignal() { startPositionTimer(); }
    // Stops the poll without looking at timerPollingSources, so a view should send it once the set
    // no longer needs the position.
    void sendTimerStopSignal() { stopPositionTimer(); }

    // playing state (7.103)
    void updatePlayingState(bool isPlaying, bool skipIdleDelay);
    // Runs when an application is activated and when the helper answers with the source, since
    // either can change the result. isNowPlayingAvailable() uses the flag if
    // hideWhileSourceIsActive is on.
    void updateSourceAppActive();
    // Comes last both when observation stops and when the source application exits, after the live
    // activity was ended, because that step still needs the old playing state.
    void resetNowPlaying();

    // idle and hide timers (7.110)
    void restartIdleTimer();
    void cancelIdleTimer() { m_idleDebounce.cancel(); }
    // Called on wake and when the session becomes active, because the time left may have run out
    // while the machine slept or the session was in the background.
    void updateHideIdleTimer();
    void scheduleHideIdle(double minutes);

    // track rebuild (7.111)
    void applyNowPlayingInfo(bool suppressQuickPeek);
    // Runs on every successful info reply of a refresh, for scripted players too, and before the
    // track itself is applied.
    void refreshShareLink();
    // While true, startPositionTimer() returns before reading anything, so the position is neither
    // polled nor read once.
    bool isTransientNowPlaying() const;
    static std::optional<QString> artworkIdentity(const QString& bundleIdentifier, const QString& title,
                                                  const QString& artist, const QString& album,
                                                  const std::optional<QString>& extra);
    // The result may be empty, so test it before passing it on: fetchArtwork() and
    // finishArtworkFetch() take a plain int.
    std::optional<int> beginArtworkFetch(const QString& identity);
    static bool nowPlayingInfoMatches(const QVariantMap& info, const QString& title, const QString& artist,
                                      const QString& album);
    static bool boolValue(const QString& key, const QVariantMap& info);
    // An empty result keeps a missing value apart from a real 0.0, which boolValue() above cannot
    // do for its own type.
    static std::optional<double> doubleValue(const QString& key, const QVariantMap& info);
    static QString sha256Hex(const QByteArray& data);

    // track-change peek (7.114)
    void showTrackChangePeek(bool suppressQuickPeek);

    // artwork and links (7.105)
    void updateShareUrl(const QVariantMap& info);
    static std::optional<qint64> integerValue(const QString& key, const QVariantMap& info);
    void nowPlayingInfo(const QString& bundleIdentifier, std::function<void(QVariantMap)> reply);
    static std::optional<QByteArray> artworkData(const QVariantMap& info, const QString& title, const QString& artist,
                                                 const QString& album);
    // Without a second argument the token is a null shared_ptr, so it must be tested before it is
    // dereferenced. An empty result means that no artwork was made.
    static std::optional<ProcessedArtwork> makeArtwork(const QByteArray& data, const CancelToken& cancelled = {});
    static QImage thumbnail(const QByteArray& data, int maxPixelSize);
    void fetchOEmbedArtwork(const QString& link, std::function<void(std::optional<QByteArray>)> done);
    static std::optional<QString> thumbnailURL(const QByteArray& oEmbedBody);
    static std::optional<QString> highResolutionArtworkURL(const QString& address);
    bool applyArtwork(const ProcessedArtwork& artwork, const QString& bundleIdentifier,
                      const std::optional<QString>& extra, const QString& identity);
    void clearArtwork(const QString& bundleIdentifier, const std::optional<QString>& extra, const QString& identity);
    void finishArtworkFetch(int generation);
    static std::optional<QString> normalizedAlbum(const QString& album);
    // Starts the fetch task of one track (the rebuild and the read cycles call it).
    void fetchArtwork(int generation, const std::optional<QByteArray>& data, const QString& bundleIdentifier,
                      const QString& title, const QString& artist, const QString& album, const QString& identity);
    // Replaces the pool decoder installed by the constructor. A replacement has to keep the
    // ArtworkDecoder contract, above all that done runs on the main thread, because the result
    // goes into observable fields.
    void setArtworkDecoder(ArtworkDecoder decoder) { m_decodeArtwork = std::move(decoder); }
    // The web site's host and its artwork host, over https.
    static HttpClient::Policy defaultArtworkPolicy();
    void setArtworkHttpPolicy(const HttpClient::Policy& policy) { m_artworkPolicy = policy; }
    // The field is an optional that stays empty until this is called; passing an empty string
    // still counts as a set endpoint.
    void setOEmbedEndpoint(const QString& endpoint) { m_oEmbedEndpoint = endpoint; }
    // The pool's decoder: makeArtwork on a worker thread, the result posted back.
    static ArtworkDecoder poolDecoder(QObject* context);

    // player links (7.104)
    bool isMusicRunning() const;
    bool isSpotifyRunning() const;
    bool isApplicationReady(const QString& bundleIdentifier) const;
    bool hasLiveInstance(const QString& bundleIdentifier) const;
    std::optional<QString> spotifyExecutableURL() const;
    // Runs the Spotify executable once; on a worker thread only.
    std::optional<Scripting::ExecutableResult> runSpotifyExecutable(const QStringList& arguments, double timeout) const;
    // This query and the two below return an optional, so an unanswered question stays distinct
    // from an answer of no; do not collapse an empty result to false.
    std::optional<QString> spotifyCurrentTrackUri() const;
    std::optional<bool> spotifyLovedState(const QString& trackUri) const;
    std::optional<bool> spotifyExplicitState(const QString& trackUri) const;
    bool setSpotifyLoved(bool loved, const QString& trackUri) const;
    bool setSpotifyRepeatMode(Scripting::SpotifyRepeatMode mode) const;
    // The time limits of the player reads (tests shorten them).
    void setScriptingBounds(const Scripting::Bounds& bounds) { m_bounds = bounds; }
    const Scripting::Bounds& scriptingBounds() const { return m_bounds; }
    // Where the Spotify queries go: the executable natively, the simulated players' answers otherwise.
    void setSpotifyExecutableRunner(Scripting::ExecutableRunner runner, std::function<std::optional<QString>()> locate)
    {
        // Runner and locator are replaced together, so that the executable that is found and the
        // one that is run belong to the same source.
        m_runSpotifyExecutable = std::move(runner);
        m_locateSpotifyExecutable = std::move(locate);
    }

    // read cycles (7.112)
    void fetchFromScriptingSource(bool forceArtwork, bool suppressQuickPeek);
    // The two flags are neighbours of the same type, so swapping them compiles silently:
    // forceArtwork comes first, suppressQuickPeek second. refreshNowPlaying() passes false and
    // firstRefresh in that order.
    void fetchMusicNowPlaying(bool forceArtwork, bool suppressQuickPeek);
    void setRepeatFlags(bool isRepeating, bool isRepeatingOne);
    // In the pending fields an empty optional means nothing is waiting, while a held false is a
    // real pending value. Test has_value(), not the value.
    std::optional<bool> pendingMusicLoved;
    std::optional<bool> pendingSpotifyLoved;
    std::optional<bool> pendingMusicShuffleEnabled;
    std::optional<Scripting::MusicERpt> pendingMusicRepeatMode;
    std::optional<Scripting::SpotifyRepeatMode> spotifyRepeatMode;

    // player notifications and position (7.113)
    void handlePlayerInfoChanged(const QString& name, const QVariant& object, const QVariantMap& userInfo);
    // Called once when the position timer starts and then on every tick, on the model's scheduler,
    // so it should not block on a player.
    void refreshPlaybackPosition();

    // transport (7.106)
    void nextTrack();
    void previousTrack();
    void seek();
    void beginSeeking();
    void openSourceApp();
    bool playPause(MusicApp app, ScriptingApplication* music, ScriptingApplication* spotify);
    // The browser session playing the title is brought forward; on a worker thread.
    static void focusBrowserTab(Players& players, const QString& bundleIdentifier, const QString& title,
                                std::optional<qint32> sourcePid);

    // favourite, shuffle and repeat (7.107)
    void toggleLoved();
    void toggleShuffle();
    void toggleRepeat();
    void syncLovedState();
    void syncShuffleState();
    void syncRepeatState();
    bool canLove() const;
    bool isShuffleAvailable() const;

signals:
    // Raised on every write, not just on a change, so handlers must tolerate a repeat with equal
    // content.
    void currentTrackChanged();
    void nowPlayingChanged();
    void shareUrlChanged();
    void trackUriChanged();
    void trackDurationChanged();
    void seekerPositionChanged();
    void songChangeTokenChanged();
    void playbackSpeedChanged();
    void appBundleIdChanged();
    void nowPlayingAudioProcessIdentifierChanged();
    void nowPlayingAudioClientBundleIdentifierChanged();
    void nowPlayingAudioParentBundleIdentifierChanged();
    void isPlayingChanged();
    void isHiddenChanged();
    void isFlippedChanged();
    void isLovedChanged();
    void isShuffledChanged();
    void isRepeatingChanged();
    void isRepeatingOneChanged();
    void isLiveChanged();
    void isPodcastChanged();
    void isSourceAppActiveChanged();
    void isDraggingSliderChanged();
    void isSeekingChanged();
    void hasShuffleChanged();
    void hasPreviousSkipChanged();
    void hasNextSkipChanged();
    void hasPlaybackSpeedChanged();
    void hasRewindChanged();
    void hasFastForwardChanged();
    void hasRecentlyPausedChanged();
    void previousTriggerChanged();
    void nextTriggerChanged();

private:
    // Left incomplete here, which a shared_ptr member allows; the steps below share one object,
    // and a copy of the pointer held in a callback keeps it alive.
    struct ArtworkFetch;
    // Player links and their notifications.
    void watchPlayer(PlayerLink* link, const QString& bundleIdentifier, const QString& notificationName);
    void postPlayerNotification(PlayerLink* link, const QString& bundleIdentifier, const QString& name,
                                bool terminated);
    bool isSpotifyPlaying() const;
    // Called from the constructor after both links are watched and before observation starts,
    // since the first refresh may already need the Spotify queries.
    void installSpotifyExecutable();
    // Background work: the read tasks run on the players' own pool and come back here.
    static void background(std::function<void()> work);
    // From a worker: runs `task` on the main thread's scheduler while the model lives.
    static void onMain(const QPointer<MediaManager>& self, std::function<void()> task);
    // Built afresh on each call from the current runner and time limit, so a change through
    // setSpotifyExecutableRunner() or setScriptingBounds() reaches the next query.
    Scripting::SpotifyQueries spotifyQueries() const { return {m_runSpotifyExecutable, m_bounds.executable}; }
    void applyMusicSnapshot(const Scripting::MusicTrackSnapshot& snapshot, const QVariantMap& info,
                            bool forceArtwork, bool suppressQuickPeek);
    // uri and webLink have the same type and are easy to swap. loved is optional because the state
    // may be unknown, while isExplicit must already be settled by the caller.
    void applySpotifySnapshot(const Scripting::SpotifyTrackSnapshot& snapshot, const std::optional<QString>& uri,
                              const std::optional<QString>& webLink, std::optional<bool> loved, bool isExplicit,
                              bool forceArtwork, bool suppressQuickPeek);
    void downloadSpotifyArtwork(int generation, const QString& artworkUrl, const QString& identity);
    void applySeekerReply(const QVariantMap& reply);
    double clampedPosition(double position) const;
    void sendTransport(const QString& command, MusicApp app, double oldPosition, bool skip);
    bool isRunning(const QString& bundleIdentifier) const;
    std::optional<QString> sourceIdentity() const;
    bool isMediaActivityShown();
    void showPlayingActivity();
    void endMediaActivity();
    bool isMessagingSource() const;
    // Artwork fetch steps.
    void artworkFirstTry(const std::shared_ptr<ArtworkFetch>& fetch);
    void artworkRetry(const std::shared_ptr<ArtworkFetch>& fetch);
    void artworkLastResort(const std::shared_ptr<ArtworkFetch>& fetch);
    // Reports through next whether the bytes were applied, so the caller can choose the following
    // step; bytes may be empty when a source had none.
    void artworkTryBytes(const std::shared_ptr<ArtworkFetch>& fetch, const std::optional<QByteArray>& bytes,
                         std::function<void(bool applied)> next);
    void artworkFinish(const std::shared_ptr<ArtworkFetch>& fetch);
    void startWebLookup(const std::shared_ptr<ArtworkFetch>& fetch);
    void cancelArtworkFetch();

    // Reference members cannot be bound again, so the model keeps the collaborators it was built
    // with for its whole life.
    SettingsStore& m_settings;
    Workspace& m_workspace;
    XPCManager& m_xpc;
    Scheduler& m_scheduler;
    Clock& m_clock;
    NowPlayingNeighbours& m_neighbours;
    SessionEvents& m_sessionEvents;
    HttpClient& m_http;
    // Shared with the read jobs on worker threads, which may outlast a platform reset.
    std::shared_ptr<Players> m_playersShare;
    // Refers to the object held by m_playersShare and must stay declared after it. Later code uses
    // this reference on the main thread, while worker jobs need the shared pointer to keep the
    // object alive.
    Players& m_players;
    // Both links are null until the constructor body fills them. They are not owned, and the
    // automatic pick still tests them for null.
    PlayerLink* m_music = nullptr;
    PlayerLink* m_spotify = nullptr;
    Scripting::Bounds m_bounds;
    Scripting::ExecutableRunner m_runSpotifyExecutable;
    std::function<std::optional<QString>()> m_locateSpotifyExecutable;
    // Initialised from poolDecoder(this) while the fields declared below do not exist yet, so that
    // function may keep the pointer but must not use the model during the call.
    ArtworkDecoder m_decodeArtwork;
    HttpClient::Policy m_artworkPolicy = defaultArtworkPolicy();
    std::optional<QString> m_oEmbedEndpoint;

    // Cancelled together with the other debounce handles when observation stops, so no delayed
    // action runs against an emptied model. A new delayed task needs the same treatment.
    TaskHandle m_pauseDebounce;
    TaskHandle m_seekDebounce;
    TaskHandle m_hideIdleDebounce;
    TaskHandle m_idleDebounce;
    // The position poll. Stopping it cancels the task and then stores an empty handle, so nothing
    // of the old task is held on to.
    TaskHandle m_timerCancellable;
    std::shared_ptr<ArtworkFetch> m_artworkFetchTask;

    // This field and m_nowPlaying ask for a notification on every write, so a view is also told
    // when equal content is written again.
    Observable<Track> m_currentTrack{this, &MediaManager::currentTrackChanged, Track{}, Notify::onEveryWrite};
    Observable<std::optional<QString>> m_shareUrl{this, &MediaManager::shareUrlChanged};
    Observable<std::optional<QString>> m_trackUri{this, &MediaManager::trackUriChanged};
    // Starts true, so the player counts as hidden until something sets it otherwise.
    Observable<bool> m_isHidden{this, &MediaManager::isHiddenChanged, true};
    Observable<bool> m_isPlaying{this, &MediaManager::isPlayingChanged};
    Observable<QVariantMap> m_nowPlaying{this, &MediaManager::nowPlayingChanged, QVariantMap{}, Notify::onEveryWrite};
    Observable<bool> m_isFlipped{this, &MediaManager::isFlippedChanged};
    Observable<bool> m_isLoved{this, &MediaManager::isLovedChanged};
    Observable<bool> m_isShuffled{this, &MediaManager::isShuffledChanged};
    Observable<bool> m_isRepeating{this, &MediaManager::isRepeatingChanged};
    Observable<bool> m_isRepeatingOne{this, &MediaManager::isRepeatingOneChanged};
    Observable<bool> m_isLive{this, &MediaManager::isLiveChanged};
    Observable<bool> m_isPodcast{this, &MediaManager::isPodcastChanged};
    Observable<bool> m_isSourceAppActive{this, &MediaManager::isSourceAppActiveChanged};
    Observable<double> m_trackDuration{this, &MediaManager::trackDurationChanged, 0.0};
    Observable<double> m_seekerPosition{this, &MediaManager::seekerPositionChanged, 0.0};
    Observable<int> m_songChangeToken{this, &MediaManager::songChangeTokenChanged, 0};
    Observable<std::optional<double>> m_playbackSpeed{this, &MediaManager::playbackSpeedChanged};
    Observable<bool> m_isDraggingSlider{this, &MediaManager::isDraggingSliderChanged};
    Observable<bool> m_isSeeking{this, &MediaManager::isSeekingChanged};
    Observable<std::optional<QString>> m_appBundleId{this, &MediaManager::appBundleIdChanged};
    Observable<std::optional<qint32>> m_nowPlayingAudioProcessIdentifier{
        this, &MediaManager::nowPlayingAudioProcessIdentifierChanged};
    Observable<std::optional<QString>> m_nowPlayingAudioClientBundleIdentifier{
        this, &MediaManager::nowPlayingAudioClientBundleIdentifierChanged};
    Observable<std::optional<QString>> m_nowPlayingAudioParentBundleIdentifier{
        this, &MediaManager::nowPlayingAudioParentBundleIdentifierChanged};
    Observable<bool> m_hasShuffle{this, &MediaManager::hasShuffleChanged};
    // Unlike the other has flags, the two skip flags start true, so skipping is offered before the
    // first reply about supported commands.
    Observable<bool> m_hasPreviousSkip{this, &MediaManager::hasPreviousSkipChanged, true};
    Observable<bool> m_hasNextSkip{this, &MediaManager::hasNextSkipChanged, true};
    Observable<bool> m_hasPlaybackSpeed{this, &MediaManager::hasPlaybackSpeedChanged};
    Observable<bool> m_hasRewind{this, &MediaManager::hasRewindChanged};
    Observable<bool> m_hasFastForward{this, &MediaManager::hasFastForwardChanged};
    Observable<bool> m_hasRecentlyPaused{this, &MediaManager::hasRecentlyPausedChanged};
    Observable<bool> m_previousTrigger{this, &MediaManager::previousTriggerChanged};
    Observable<bool> m_nextTrigger{this, &MediaManager::nextTriggerChanged};
};
