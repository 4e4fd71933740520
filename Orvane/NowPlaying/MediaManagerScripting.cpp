#include "Orvane/NowPlaying/MediaManager.h"

#include "Platform/Players/Players.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/Scheduler.h"
#include "Runtime/SerialQueue.h"
#include "Shared/AppIdentities.h"
#include "Shared/OutsideText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcScripting, "com.pruvelkaston.Orvane.MediaManager.Scripting")

// The reading side of the player links: codes, snapshots, the bounded wait and
// the Spotify executable.

namespace Scripting {

std::optional<PlayerState> playerState(const QString& status)
{
    if (status == QLatin1String("Playing")) return PlayerState::playing;
    if (status == QLatin1String("Paused")) return PlayerState::paused;
    if (status == QLatin1String("Stopped")) return PlayerState::stopped;
    return std::nullopt;
}

std::optional<MusicERpt> repeatMode(const QString& loop)
{
    if (loop.isEmpty() || loop == QLatin1String("None")) return MusicERpt::off;
    if (loop == QLatin1String("Playlist")) return MusicERpt::all;
    if (loop == QLatin1String("Track")) return MusicERpt::one;
    return std::nullopt;
}

QString loopStatus(MusicERpt mode)
{
    switch (mode) {
    case MusicERpt::off: return QStringLiteral("None");
    case MusicERpt::all: return QStringLiteral("Playlist");
    case MusicERpt::one: return QStringLiteral("Track");
    }
    return QStringLiteral("None");
}

QString loopStatus(SpotifyRepeatMode mode)
{
    switch (mode) {
    case SpotifyRepeatMode::off: return QStringLiteral("None");
    case SpotifyRepeatMode::context: return QStringLiteral("Playlist");
    case SpotifyRepeatMode::track: return QStringLiteral("Track");
    }
    return QStringLiteral("None");
}

MusicERpt nextMode(MusicERpt mode)
{
    switch (mode) {
    case MusicERpt::off: return MusicERpt::all;
    case MusicERpt::all: return MusicERpt::one;
    case MusicERpt::one: return MusicERpt::off;
    }
    return MusicERpt::off;
}

SpotifyRepeatMode nextMode(SpotifyRepeatMode mode)
{
    switch (mode) {
    case SpotifyRepeatMode::off: return SpotifyRepeatMode::context;
    case SpotifyRepeatMode::context: return SpotifyRepeatMode::track;
    case SpotifyRepeatMode::track: return SpotifyRepeatMode::off;
    }
    return SpotifyRepeatMode::off;
}

namespace {
struct TrackFields {
    QString name, artist, album, artUrl, url, trackId;
    double duration = 0;
};

TrackFields trackFields(const QVariantMap& properties)
{
    const QVariantMap m = properties.value(QStringLiteral("Metadata")).toMap();
    TrackFields t;
    // A player's texts, whichever players gave them, as the screen may show them.
    t.name = OutsideText::shown(m.value(QStringLiteral("xesam:title")).toString());
    const QVariant artist = m.value(QStringLiteral("xesam:artist"));
    t.artist = OutsideText::shown(artist.typeId() == QMetaType::QString
                                      ? artist.toString()
                                      : OutsideText::cut(artist.toStringList()).join(QStringLiteral(", ")));
    t.album = OutsideText::shown(m.value(QStringLiteral("xesam:album")).toString());
    t.artUrl = OutsideText::cut(m.value(QStringLiteral("mpris:artUrl")).toString());
    t.url = OutsideText::cut(m.value(QStringLiteral("xesam:url")).toString());
    t.trackId = OutsideText::cut(m.value(QStringLiteral("mpris:trackid")).toString());
    bool ok = false;
    const qlonglong micros = m.value(QStringLiteral("mpris:length")).toLongLong(&ok);
    t.duration = ok && micros > 0 ? double(micros) / 1e6 : 0;
    return t;
}
}

std::optional<MusicTrackSnapshot> musicSnapshot(const std::optional<QVariantMap>& properties)
{
    if (!properties) return std::nullopt;
    const auto state = playerState(properties->value(QStringLiteral("PlaybackStatus")).toString());
    const auto repeat = repeatMode(properties->value(QStringLiteral("LoopStatus")).toString());
    if (!state || !repeat) return std::nullopt;
    const TrackFields t = trackFields(*properties);
    // A track still loading has no name of its own yet.
    if (t.name == QStringLiteral("Loading\u2026") || t.name == QStringLiteral("Connecting\u2026")) return std::nullopt;
    MusicTrackSnapshot s;
    s.name = t.name;
    s.artist = t.artist;
    s.album = t.album;
    s.duration = t.duration;
    s.loved = false;   // players over MPRIS report no favourite
    s.shuffled = properties->value(QStringLiteral("Shuffle")).toBool();
    s.repeatMode = *repeat;
    s.playerState = *state;
    return s;
}

std::optional<SpotifyTrackSnapshot> spotifySnapshot(const std::optional<QVariantMap>& properties)
{
    if (!properties) return std::nullopt;
    const auto state = playerState(properties->value(QStringLiteral("PlaybackStatus")).toString());
    const auto repeat = repeatMode(properties->value(QStringLiteral("LoopStatus")).toString());
    if (!state || !repeat) return std::nullopt;
    const TrackFields t = trackFields(*properties);
    SpotifyTrackSnapshot s;
    s.name = t.name;
    s.artist = t.artist;
    s.album = t.album;
    s.artworkUrl = t.artUrl;
    s.duration = t.duration;
    s.spotifyUrl = t.url;
    s.isShuffled = properties->value(QStringLiteral("Shuffle")).toBool();
    s.isRepeating = *repeat != MusicERpt::off;
    s.hasShuffle = properties->contains(QStringLiteral("Shuffle"));
    s.playerState = *state;
    return s;
}

std::optional<double> playerPosition(const std::optional<QVariantMap>& properties)
{
    if (!properties || !properties->contains(QStringLiteral("Position"))) return std::nullopt;
    bool ok = false;
    const qlonglong micros = properties->value(QStringLiteral("Position")).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return double(micros) / 1e6;
}

SerialQueue& musicQueue()
{
    static SerialQueue queue(QStringLiteral("com.pruvelkaston.Orvane.ScriptingBridge.music"));
    return queue;
}

SerialQueue& spotifyQueue()
{
    static SerialQueue queue(QStringLiteral("com.pruvelkaston.Orvane.ScriptingBridge.spotify"));
    return queue;
}

QThreadPool& waiters()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("com.pruvelkaston.Orvane.PlayerReads"));
        made->setMaxThreadCount(8);
        made->setExpiryTimeout(30000);
        return made;
    }();
    return *pool;
}

void submit(SerialQueue& queue, std::function<void()> job) { queue.async(std::move(job)); }

// the executable

bool isTrustedExecutable(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode) || !(info.st_mode & S_IXUSR)) return false;
    if (info.st_uid != 0 && info.st_uid != ::getuid()) return false;
    return !(info.st_mode & (S_IWGRP | S_IWOTH));
}

std::optional<ExecutableResult> runExecutable(const QString& path, const QStringList& arguments, double timeout)
{
    if (!isTrustedExecutable(path)) {
        qCWarning(lcScripting) << "the Spotify executable is missing or not trusted:" << path;
        return std::nullopt;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(timeout * 1000))) return std::nullopt;
    QByteArray output;
    auto drain = [&] {
        const QByteArray chunk = process.readAll();
        if (output.size() < executableOutputLimit) output.append(chunk.left(executableOutputLimit - output.size()));
    };
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = qint64(timeout * 1000);
    // Reading while waiting keeps a chatty executable from stalling on a full pipe.
    while (process.state() != QProcess::NotRunning && clock.elapsed() < limit) {
        process.waitForReadyRead(int(qMax<qint64>(1, limit - clock.elapsed())));
        drain();
    }
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(500)) {
            process.kill();
            process.waitForFinished(500);
        }
        return std::nullopt;
    }
    drain();
    if (process.exitStatus() != QProcess::NormalExit) return std::nullopt;
    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(output);
    if (decode.hasError()) text.clear();
    return ExecutableResult{process.exitCode(), text};
}

QStringList currentTrackArguments() { return {"current", "--format", "json"}; }
QStringList lovedStateArguments(const QString& uri) { return {"saved", "contains", uri, "--format", "json"}; }
QStringList explicitStateArguments(const QString& uri) { return {"tracks", uri, "--fields", "explicit", "--format", "json"}; }
QStringList setLovedArguments(bool loved, const QString& uri) { return {"saved", loved ? "add" : "remove", uri}; }
QStringList setRepeatArguments(SpotifyRepeatMode mode)
{
    switch (mode) {
    case SpotifyRepeatMode::off: return {"repeat", "off"};
    case SpotifyRepeatMode::context: return {"repeat", "context"};
    case SpotifyRepeatMode::track: return {"repeat", "track"};
    }
    return {"repeat", "off"};
}

namespace {
std::optional<QJsonObject> jsonAnswer(const std::optional<ExecutableResult>& result)
{
    if (!result || result->status != 0) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(result->output.toUtf8());
    if (!doc.isObject()) return std::nullopt;
    return doc.object();
}

bool isBase62(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Za-z]+$"));
    return pattern.match(text).hasMatch();
}
}

std::optional<QString> currentTrackUri(const std::optional<ExecutableResult>& result)
{
    const auto json = jsonAnswer(result);
    if (!json || !json->value("item").isObject()) return std::nullopt;
    const QJsonValue uri = json->value("item").toObject().value("uri");
    if (!uri.isString() || !uri.toString().startsWith(trackUriPrefix)) return std::nullopt;
    return uri.toString();
}

std::optional<bool> lovedState(const std::optional<ExecutableResult>& result, const QString& trackUri)
{
    const auto json = jsonAnswer(result);
    if (!json || !json->value("contains").isObject()) return std::nullopt;
    const QJsonValue value = json->value("contains").toObject().value(trackUri);
    if (!value.isBool()) return std::nullopt;
    return value.toBool();
}

std::optional<bool> explicitState(const std::optional<ExecutableResult>& result, const QString& trackUri)
{
    const auto json = jsonAnswer(result);
    if (!json || !json->value("tracks").isArray()) return std::nullopt;
    const QJsonArray tracks = json->value("tracks").toArray();
    if (tracks.isEmpty() || !tracks.first().isObject()) return std::nullopt;
    const QJsonValue items = tracks.first().toObject().value("items");
    if (!items.isArray()) return std::nullopt;
    for (const QJsonValue& item : items.toArray()) {
        const QJsonObject o = item.toObject();
        if (o.value("uri").toString() != trackUri) continue;
        if (!o.value("rating").isString()) return std::nullopt;
        return o.value("rating").toString().contains(QStringLiteral("explicit"), Qt::CaseInsensitive);
    }
    return std::nullopt;
}

std::optional<QString> spotifyTrackIdentifier(const QString& text)
{
    if (text.startsWith(trackUriPrefix)) {
        const QString rest = text.mid(trackUriPrefix.size());
        return isBase62(rest) ? std::optional(rest) : std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    if (url.host() != QLatin1String("open.spotify.com") && url.host() != QLatin1String("play.spotify.com"))
        return std::nullopt;
    const QStringList pieces = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() < 2 || pieces.at(0) != QLatin1String("track")) return std::nullopt;
    return isBase62(pieces.at(1)) ? std::optional(pieces.at(1)) : std::nullopt;
}

std::optional<QString> normalizedTrackUri(const QString& trackId, const QString& url)
{
    static const QString objectPrefix = QStringLiteral("/com/spotify/track/");
    if (trackId.startsWith(trackUriPrefix)) {
        if (auto id = spotifyTrackIdentifier(trackId)) return trackUriPrefix + *id;
    } else if (trackId.startsWith(objectPrefix) && isBase62(trackId.mid(objectPrefix.size()))) {
        return trackUriPrefix + trackId.mid(objectPrefix.size());
    }
    if (auto id = spotifyTrackIdentifier(url)) return trackUriPrefix + *id;
    return std::nullopt;
}

QString webLink(const QString& identifier) { return QStringLiteral("https://open.spotify.com/track/") + identifier; }

std::optional<ExecutableResult> answerFromPlayer(const QStringList& arguments, const std::optional<QVariantMap>& properties,
                                                 const std::function<void(const QString&)>& setLoop)
{
    auto json = [](const QJsonObject& o) {
        return ExecutableResult{0, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))};
    };
    if (!properties) return ExecutableResult{1, QStringLiteral("Spotify is not running\n")};
    if (arguments == currentTrackArguments()) {
        const QVariantMap m = properties->value("Metadata").toMap();
        const auto uri = normalizedTrackUri(m.value("mpris:trackid").toString(), m.value("xesam:url").toString());
        if (!uri) return ExecutableResult{1, QStringLiteral("no current track\n")};
        return json({{"item", QJsonObject{{"uri", *uri}}}});
    }
    // The player tells neither whether a track is saved nor whether it is explicit.
    if (arguments.size() == 5 && arguments.at(0) == "saved" && arguments.at(1) == "contains")
        return json({{"contains", QJsonObject{}}});
    if (arguments.size() == 6 && arguments.at(0) == "tracks") return json({{"tracks", QJsonArray{}}});
    if (arguments.size() == 3 && arguments.at(0) == "saved")
        return ExecutableResult{1, QStringLiteral("saving tracks is not supported\n")};
    if (arguments.size() == 2 && arguments.at(0) == "repeat") {
        for (auto mode : {SpotifyRepeatMode::off, SpotifyRepeatMode::context, SpotifyRepeatMode::track}) {
            if (arguments == setRepeatArguments(mode)) {
                setLoop(loopStatus(mode));
                return ExecutableResult{0, QString()};
            }
        }
    }
    return ExecutableResult{2, QStringLiteral("unknown command\n")};
}
}

// running and ready

namespace {
const QString musicId = QStringLiteral("com.apple.Music");
const QString spotifyId = QStringLiteral("com.spotify.client");
}

bool MediaManager::isMusicRunning() const { return m_music && m_music->hasOwner(); }
bool MediaManager::isSpotifyRunning() const { return m_spotify && m_spotify->hasOwner(); }

bool MediaManager::isApplicationReady(const QString& bundleIdentifier) const
{
    const PlayerLink* link = bundleIdentifier == musicId ? m_music : bundleIdentifier == spotifyId ? m_spotify : nullptr;
    return link && link->hasOwner() && link->isReady();
}

bool MediaManager::hasLiveInstance(const QString& bundleIdentifier) const
{
    const PlayerLink* link = bundleIdentifier == musicId ? m_music : bundleIdentifier == spotifyId ? m_spotify : nullptr;
    return link && link->hasOwner();
}

bool MediaManager::isRunning(const QString& bundleIdentifier) const
{
    const QStringList ids = AppIdentities::linuxIdentifiers(bundleIdentifier);
    for (const auto& app : m_workspace.runningApplications())
        if (app.bundleIdentifier
            && (*app.bundleIdentifier == bundleIdentifier || ids.contains(*app.bundleIdentifier)))
            return true;
    return false;
}

std::optional<QString> MediaManager::spotifyExecutableURL() const
{
    return m_locateSpotifyExecutable ? m_locateSpotifyExecutable() : std::nullopt;
}

std::optional<Scripting::ExecutableResult> MediaManager::runSpotifyExecutable(const QStringList& arguments,
                                                                              double timeout) const
{
    return m_runSpotifyExecutable ? m_runSpotifyExecutable(arguments, timeout) : std::nullopt;
}

namespace Scripting {
std::optional<QString> SpotifyQueries::currentTrackUri() const
{
    return Scripting::currentTrackUri(run ? run(currentTrackArguments(), timeout) : std::nullopt);
}

std::optional<bool> SpotifyQueries::lovedState(const QString& trackUri) const
{
    if (!trackUri.startsWith(trackUriPrefix) || !run) return std::nullopt;
    return Scripting::lovedState(run(lovedStateArguments(trackUri), timeout), trackUri);
}

std::optional<bool> SpotifyQueries::explicitState(const QString& trackUri) const
{
    if (!trackUri.startsWith(trackUriPrefix) || !run) return std::nullopt;
    return Scripting::explicitState(run(explicitStateArguments(trackUri), timeout), trackUri);
}

bool SpotifyQueries::setLoved(bool loved, const QString& trackUri) const
{
    if (!trackUri.startsWith(trackUriPrefix) || !run) return false;
    const auto result = run(setLovedArguments(loved, trackUri), timeout);
    return result && result->status == 0;
}

bool SpotifyQueries::setRepeatMode(SpotifyRepeatMode mode) const
{
    if (!run) return false;
    const auto result = run(setRepeatArguments(mode), timeout);
    return result && result->status == 0;
}
}

std::optional<QString> MediaManager::spotifyCurrentTrackUri() const { return spotifyQueries().currentTrackUri(); }
std::optional<bool> MediaManager::spotifyLovedState(const QString& uri) const { return spotifyQueries().lovedState(uri); }
std::optional<bool> MediaManager::spotifyExplicitState(const QString& uri) const { return spotifyQueries().explicitState(uri); }
bool MediaManager::setSpotifyLoved(bool loved, const QString& uri) const { return spotifyQueries().setLoved(loved, uri); }
bool MediaManager::setSpotifyRepeatMode(Scripting::SpotifyRepeatMode mode) const
{
    return spotifyQueries().setRepeatMode(mode);
}

// background work

void MediaManager::background(std::function<void()> work)
{
    Scripting::waiters().start(std::move(work));
}

void MediaManager::onMain(const QPointer<MediaManager>& self, std::function<void()> task)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [self, task = std::move(task)]() mutable {
        if (!self) return;
        self->m_scheduler.post([self, task = std::move(task)] {
            if (self) task();
        });
    }, Qt::QueuedConnection);
}

// where the Spotify queries go

void MediaManager::installSpotifyExecutable()
{
    const QString bridge = QCoreApplication::applicationDirPath() + QStringLiteral("/OrvaneSpotifyBridge");
    if (auto* simulated = dynamic_cast<SimulatedPlayers*>(&m_players)) {
        // The simulated executable answers from the simulated Spotify player.
        const QString busName = m_spotify->busName();
        m_runSpotifyExecutable = [simulated, busName](const QStringList& arguments, double) {
            return Scripting::answerFromPlayer(arguments, simulated->readProperties(busName, 0),
                                               [simulated, busName](const QString& loop) {
                                                   simulated->writeProperty(busName, QStringLiteral("LoopStatus"), loop);
                                               });
        };
        m_locateSpotifyExecutable = [bridge]() -> std::optional<QString> { return bridge; };
        return;
    }
    m_runSpotifyExecutable = [bridge](const QStringList& arguments, double timeout) {
        return Scripting::runExecutable(bridge, arguments, timeout);
    };
    m_locateSpotifyExecutable = [bridge]() -> std::optional<QString> {
        if (Scripting::isTrustedExecutable(bridge)) return bridge;
        return std::nullopt;
    };
}
