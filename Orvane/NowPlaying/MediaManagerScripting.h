#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class SerialQueue;
class QThreadPool;

// The player links' reading side: the players' state codes, one reading of a
// player, the bounded wait around every read, and the Spotify executable.
namespace Scripting {

// The players' state codes, as four-character codes.
enum class PlayerState : quint32 {
    stopped = 0x6B505353,        // 'kPSS'
    playing = 0x6B505350,        // 'kPSP'
    paused = 0x6B505370,         // 'kPSp'
    fastForwarding = 0x6B505346, // 'kPSF'
    rewinding = 0x6B505352,      // 'kPSR'
};
enum class MusicERpt : quint32 {
    off = 0x6B52704F, // 'kRpO'
    one = 0x6B527031, // 'kRp1'
    all = 0x6B416C6C, // 'kAll'
};
enum class SpotifyRepeatMode { off, context, track };

// MPRIS PlaybackStatus and LoopStatus in those codes; none for any other text.
std::optional<PlayerState> playerState(const QString& playbackStatus);
std::optional<MusicERpt> repeatMode(const QString& loopStatus);
QString loopStatus(MusicERpt mode);
QString loopStatus(SpotifyRepeatMode mode);
MusicERpt nextMode(MusicERpt mode);
SpotifyRepeatMode nextMode(SpotifyRepeatMode mode);

struct MusicTrackSnapshot {
    QString name, artist, album;
    double duration = 0;
    bool loved = false;
    bool shuffled = false;
    MusicERpt repeatMode = MusicERpt::off;
    PlayerState playerState = PlayerState::stopped;
    bool operator==(const MusicTrackSnapshot&) const = default;
};

struct SpotifyTrackSnapshot {
    QString name, artist, album, artworkUrl;
    double duration = 0;
    QString spotifyUrl;
    bool isShuffled = false;
    bool isRepeating = false;
    bool hasShuffle = false;
    PlayerState playerState = PlayerState::stopped;
    bool operator==(const SpotifyTrackSnapshot&) const = default;
};

// One reading of a player's Player interface (none: the player did not answer).
std::optional<MusicTrackSnapshot> musicSnapshot(const std::optional<QVariantMap>& properties);
std::optional<SpotifyTrackSnapshot> spotifySnapshot(const std::optional<QVariantMap>& properties);
std::optional<double> playerPosition(const std::optional<QVariantMap>& properties);

struct Bounds {
    double snapshot = 3.0;   // a track reading
    double single = 2.0;     // a position, shuffle, repeat or favourite reading
    double executable = 2.0; // one run of the Spotify executable
};

// The two players' read queues, made on first use and kept for the process.
SerialQueue& musicQueue();
SerialQueue& spotifyQueue();
// The pool the waiting tasks run on: never the main thread, never the global pool.
QThreadPool& waiters();

// Runs `operation` on the queue and waits at most `timeout` seconds for it. A
// late result is dropped; a read whose waiter gave up before the queue reached
// it never runs. Never call it on the main thread.
template <class T>
std::optional<T> runScriptingCall(SerialQueue& queue, double timeout, std::function<std::optional<T>()> operation);

struct ExecutableResult {
    int status = 0;
    QString output;
};
using ExecutableRunner = std::function<std::optional<ExecutableResult>(const QStringList& arguments, double timeout)>;
// The largest output kept from one run; more is read and dropped so the
// executable never blocks on a full pipe.
constexpr qint64 executableOutputLimit = 1 << 20;
// Runs the executable at `path` after checking it: a regular executable file,
// owned by root or by us, writable by nobody else. Drains its output while waiting.
std::optional<ExecutableResult> runExecutable(const QString& path, const QStringList& arguments, double timeout);
bool isTrustedExecutable(const QString& path);

// The executable's argument protocol and answers.
inline const QString trackUriPrefix = QStringLiteral("spotify:track:");
QStringList currentTrackArguments();
QStringList lovedStateArguments(const QString& trackUri);
QStringList explicitStateArguments(const QString& trackUri);
QStringList setLovedArguments(bool loved, const QString& trackUri);
QStringList setRepeatArguments(SpotifyRepeatMode mode);
std::optional<QString> currentTrackUri(const std::optional<ExecutableResult>& result);
std::optional<bool> lovedState(const std::optional<ExecutableResult>& result, const QString& trackUri);
std::optional<bool> explicitState(const std::optional<ExecutableResult>& result, const QString& trackUri);
// The identifier inside a track URI or a web link; only base-62 text counts,
// since it reaches an argument list and a link.
std::optional<QString> spotifyTrackIdentifier(const QString& text);
// A track URI from the player's mpris:trackid or xesam:url, as spotify:track:<id>.
std::optional<QString> normalizedTrackUri(const QString& trackId, const QString& url);
QString webLink(const QString& identifier);

// The executable's queries and commands, with the runner they go through; a
// copy of it serves a worker thread whatever happens to the model meanwhile.
struct SpotifyQueries {
    ExecutableRunner run;
    double timeout = 2.0;
    std::optional<QString> currentTrackUri() const;
    std::optional<bool> lovedState(const QString& trackUri) const;
    std::optional<bool> explicitState(const QString& trackUri) const;
    bool setLoved(bool loved, const QString& trackUri) const;
    bool setRepeatMode(SpotifyRepeatMode mode) const;
};

// The simulated executable: answers the protocol from a player's properties.
std::optional<ExecutableResult> answerFromPlayer(const QStringList& arguments, const std::optional<QVariantMap>& properties,
                                                 const std::function<void(const QString& loopStatus)>& setLoop);

template <class T>
struct TimeoutState {
    std::mutex lock;
    std::condition_variable done;
    bool isCancelled = false;
    bool finished = false;
    std::optional<T> output;
};

void submit(SerialQueue& queue, std::function<void()> job);

template <class T>
std::optional<T> runScriptingCall(SerialQueue& queue, double timeout, std::function<std::optional<T>()> operation)
{
    auto state = std::make_shared<TimeoutState<T>>();
    submit(queue, [state, operation = std::move(operation)] {
        {
            std::lock_guard guard(state->lock);
            if (state->isCancelled) return;   // the waiter gave up: the player is never asked
        }
        auto result = operation();
        std::lock_guard guard(state->lock);
        state->output = std::move(result);
        state->finished = true;
        state->done.notify_all();
    });
    std::unique_lock guard(state->lock);
    const bool inTime = state->done.wait_for(guard, std::chrono::duration<double>(timeout),
                                             [&] { return state->finished; });
    if (!inTime) {
        state->isCancelled = true;
        return std::nullopt;
    }
    return state->output;
}
}
