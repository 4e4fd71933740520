#include "Platform/NowPlaying/PlayerListSource.h"

#include "Shared/NowPlayingInfoKeys.h"
#include "Shared/OutsideText.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcNowPlayingSource, "com.pruvelkaston.Orvane.NowPlayingSource")

namespace {
bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
// Art kept from an earlier read shares its bytes: up to 10 MiB need not be compared.
bool sameBytes(const QByteArray& a, const QByteArray& b) { return a.isSharedWith(b) || a == b; }
std::optional<QString> present(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A player's texts as a view may show them, whichever source read them.
void bound(NowPlayingPlayer& p)
{
    for (QString* shown : {&p.identity, &p.title, &p.artist, &p.album}) *shown = OutsideText::shown(*shown);
    for (QString* text : {&p.busName, &p.identifier, &p.parentIdentifier, &p.trackId, &p.mediaType,
                          &p.artworkMIMEType, &p.artworkURL})
        *text = OutsideText::cut(*text);
}
}

NowPlayingClient NowPlayingPlayer::client() const
{
    return NowPlayingClient{busName, present(identifier), present(parentIdentifier), pid, present(identity)};
}

bool NowPlayingPlayer::sameTrack(const NowPlayingPlayer& o) const
{
    return trackId == o.trackId && title == o.title && artist == o.artist && album == o.album;
}

bool NowPlayingPlayer::sameInfo(const NowPlayingPlayer& o) const
{
    return sameTrack(o) && sameNumber(duration, o.duration) && sameNumber(position, o.position)
        && sameNumber(rate, o.rate) && minimumRate == o.minimumRate && maximumRate == o.maximumRate
        && canGoNext == o.canGoNext && canGoPrevious == o.canGoPrevious && isExplicit == o.isExplicit
        && mediaType == o.mediaType && sameBytes(artworkData, o.artworkData) && artworkMIMEType == o.artworkMIMEType
        && artworkURL == o.artworkURL && tier == o.tier && renderingMode == o.renderingMode
        && identity == o.identity && identifier == o.identifier && parentIdentifier == o.parentIdentifier
        && pid == o.pid;
}

int PlayerListSource::stateNumber(NowPlayingPlayer::Status status)
{
    switch (status) {
    case NowPlayingPlayer::Status::playing: return 1;
    case NowPlayingPlayer::Status::paused: return 2;
    case NowPlayingPlayer::Status::stopped: return 3;
    }
    return 3;
}

QList<NowPlayingPlayer> PlayerListSource::players() const
{
    QList<NowPlayingPlayer> ordered = m_players;
    using Status = NowPlayingPlayer::Status;
    auto rank = [](const NowPlayingPlayer& p) {
        if (p.status == Status::playing) return 0;
        if (p.leftPlaying > 0) return 1;
        return p.status == Status::paused ? 2 : 3;
    };
    std::stable_sort(ordered.begin(), ordered.end(), [&](const NowPlayingPlayer& a, const NowPlayingPlayer& b) {
        const int ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        if (ra == 0) return a.enteredPlaying > b.enteredPlaying;
        if (ra == 1) return a.leftPlaying > b.leftPlaying;
        return a.busName < b.busName;
    });
    return ordered;
}

std::optional<NowPlayingPlayer> PlayerListSource::currentPlayer() const
{
    const QList<NowPlayingPlayer> ordered = players();
    if (ordered.isEmpty()) return std::nullopt;
    return ordered.first();
}

const NowPlayingPlayer* PlayerListSource::find(const QString& busName) const
{
    for (const NowPlayingPlayer& p : m_players)
        if (p.busName == busName) return &p;
    return nullptr;
}

void PlayerListSource::setPlayers(QList<NowPlayingPlayer> next)
{
    using Status = NowPlayingPlayer::Status;
    const std::optional<NowPlayingPlayer> before = currentPlayer();
    if (next.size() > OutsideText::maximumCount) {
        qCWarning(lcNowPlayingSource) << next.size() << "players; the first" << OutsideText::maximumCount << "are kept";
        next.resize(OutsideText::maximumCount);
    }
    for (NowPlayingPlayer& p : next) {
        bound(p);
        const NowPlayingPlayer* old = find(p.busName);
        p.enteredPlaying = old ? old->enteredPlaying : 0;
        p.leftPlaying = old ? old->leftPlaying : 0;
        const bool wasPlaying = old && old->status == Status::playing;
        const bool isPlaying = p.status == Status::playing;
        if (isPlaying && !wasPlaying) p.enteredPlaying = ++m_events;
        if (wasPlaying && !isPlaying) p.leftPlaying = ++m_events;
    }
    m_players = std::move(next);
    const std::optional<NowPlayingPlayer> after = currentPlayer();
    if (!m_registered) return;

    auto isPlayingInfo = [](bool playing, int state, const std::optional<NowPlayingClient>& client) {
        QVariantMap info{{isPlayingKey, playing}, {playbackStateKey, state}};
        if (client) info.insert(clientKey, QVariant::fromValue(*client));
        return info;
    };
    const QString beforeName = before ? before->busName : QString();
    const QString afterName = after ? after->busName : QString();
    if (beforeName != afterName) {
        emit applicationDidChange();
        emit nowPlayingInfoDidChange();
        emit playbackQueueDidChange();
        const bool afterPlaying = after && after->status == Status::playing;
        if (before && !find(before->busName))   // the current player left
            emit applicationIsPlayingDidChange(isPlayingInfo(afterPlaying, 0, before->client()));
        if (after)
            emit applicationIsPlayingDidChange(isPlayingInfo(afterPlaying, stateNumber(after->status), after->client()));
        return;
    }
    if (!after) return;
    if (!after->sameInfo(*before)) emit nowPlayingInfoDidChange();
    if (!after->sameTrack(*before)) emit playbackQueueDidChange();
    if (after->status != before->status)
        emit applicationIsPlayingDidChange(
            isPlayingInfo(after->status == Status::playing, stateNumber(after->status), after->client()));
}

void PlayerListSource::updatePlayer(const NowPlayingPlayer& player)
{
    QList<NowPlayingPlayer> next = m_players;
    auto it = std::find_if(next.begin(), next.end(), [&](const NowPlayingPlayer& p) { return p.busName == player.busName; });
    if (it == next.end()) next.append(player);
    else *it = player;
    setPlayers(std::move(next));
}

void PlayerListSource::removePlayer(const QString& busName)
{
    if (!find(busName)) return;
    QList<NowPlayingPlayer> next = m_players;
    next.erase(std::remove_if(next.begin(), next.end(), [&](const NowPlayingPlayer& p) { return p.busName == busName; }),
               next.end());
    setPlayers(std::move(next));
}

void PlayerListSource::later(std::function<void()> step)
{
    QTimer::singleShot(0, this, std::move(step));
}

void PlayerListSource::freshPosition(const NowPlayingPlayer& player, Answer<double> answer)
{
    later([answer = std::move(answer), position = player.position] { answer(position); });
}

void PlayerListSource::record(const NowPlayingPlayer& player, const QString& command, const QVariant& value)
{
    m_commands.append(QJsonObject{{"player", player.busName}, {"command", command},
                                  {"value", QJsonValue::fromVariant(value)}});
    while (m_commands.size() > 50) m_commands.removeFirst();
}

void PlayerListSource::send(const NowPlayingPlayer& player, const QString& command, const QVariant& value)
{
    record(player, command, value);
    deliver(player, command, value);
}

void PlayerListSource::sendCommand(quint32 command, const QVariantMap& options)
{
    sendCommandToClient(command, options, std::nullopt, {});
}

void PlayerListSource::sendCommandToClient(quint32 command, const QVariantMap& options,
                                           const std::optional<NowPlayingClient>& client, Answer<bool> done)
{
    std::optional<NowPlayingPlayer> player;
    if (client) {
        if (const NowPlayingPlayer* p = find(client->busName)) player = *p;
    } else {
        player = currentPlayer();
    }
    bool sent = player.has_value();
    if (player) {
        switch (command) {
        case play: send(*player, QStringLiteral("Play")); break;
        case pause: send(*player, QStringLiteral("Pause")); break;
        case nextTrack: send(*player, QStringLiteral("Next")); break;
        case previousTrack: send(*player, QStringLiteral("Previous")); break;
        case changePlaybackRate: {
            bool ok = false;
            const double rate = options.value(playbackRateOptionKey).toDouble(&ok);
            if (!ok || !std::isfinite(rate) || player->minimumRate >= player->maximumRate) {
                sent = false;
                break;
            }
            send(*player, QStringLiteral("Rate"), std::clamp(rate, player->minimumRate, player->maximumRate));
            break;
        }
        default:
            qCDebug(lcNowPlayingSource) << "no player command for" << command;
            sent = false;
        }
    }
    if (done) later([done, sent] { done(sent); });
}

void PlayerListSource::setElapsedTime(double seconds)
{
    const std::optional<NowPlayingPlayer> player = currentPlayer();
    if (!player || !std::isfinite(seconds)) return;
    // Within the track: a player asked for a place past it may skip or wrap.
    seconds = std::max(0.0, seconds);
    if (std::isfinite(player->duration) && player->duration > 0) seconds = std::min(seconds, player->duration);
    if (!player->trackId.isEmpty()) {
        send(*player, QStringLiteral("SetPosition"), seconds);
        return;
    }
    // Without a track id only a relative seek can move it.
    freshPosition(*player, [self = QPointer(this), busName = player->busName, seconds](double position) {
        if (!self) return;
        if (const NowPlayingPlayer* p = self->find(busName)) self->send(*p, QStringLiteral("Seek"), seconds - position);
    });
}

void PlayerListSource::setShuffleMode(qint32 mode)
{
    const std::optional<NowPlayingPlayer> player = currentPlayer();
    if (!player) return;
    if (mode == 1) send(*player, QStringLiteral("Shuffle"), false);
    else if (mode == 2 || mode == 3) send(*player, QStringLiteral("Shuffle"), true);
}

void PlayerListSource::setRepeatMode(qint32 mode)
{
    const std::optional<NowPlayingPlayer> player = currentPlayer();
    if (!player) return;
    static const QStringList loops{QString(), QStringLiteral("None"), QStringLiteral("Track"), QStringLiteral("Playlist")};
    if (mode >= 1 && mode <= 3) send(*player, QStringLiteral("LoopStatus"), loops[mode]);
}

void PlayerListSource::getIsPlaying(Answer<bool> answer)
{
    const std::optional<NowPlayingPlayer> player = currentPlayer();
    const bool playing = player && player->status == NowPlayingPlayer::Status::playing;
    later([answer = std::move(answer), playing] { answer(playing); });
}

QVariantMap PlayerListSource::info(const NowPlayingPlayer& p, double position)
{
    const bool playing = p.status == NowPlayingPlayer::Status::playing;
    QVariantMap d{
        {NowPlayingInfoKeys::elapsedTime, position},
        {NowPlayingInfoKeys::playbackRate, playing ? p.rate : 0.0},
        {NowPlayingInfoKeys::playbackSpeed, p.rate},
        {NowPlayingInfoKeys::defaultPlaybackRate, 1.0},
        {NowPlayingInfoKeys::isExplicit, p.isExplicit},
    };
    if (!p.title.isEmpty()) d.insert(NowPlayingInfoKeys::title, p.title);
    if (!p.artist.isEmpty()) d.insert(NowPlayingInfoKeys::artist, p.artist);
    if (!p.album.isEmpty()) d.insert(NowPlayingInfoKeys::album, p.album);
    if (std::isfinite(p.duration) && p.duration > 0) d.insert(NowPlayingInfoKeys::duration, p.duration);
    if (!p.mediaType.isEmpty()) d.insert(NowPlayingInfoKeys::mediaType, p.mediaType);
    if (!p.artworkData.isEmpty()) {
        d.insert(NowPlayingInfoKeys::artworkData, p.artworkData);
        d.insert(NowPlayingInfoKeys::artworkMIMEType, p.artworkMIMEType);
    } else if (!p.artworkURL.isEmpty()) {
        d.insert(NowPlayingInfoKeys::artworkURL, p.artworkURL);
    }
    return d;
}

NowPlayingMetadata PlayerListSource::metadata(const NowPlayingPlayer& p, double position)
{
    NowPlayingMetadata m;
    m.title = p.title;
    m.trackArtistName = p.artist;
    m.albumName = p.album;
    m.duration = p.duration;
    m.calculatedPlaybackPosition = position;
    m.elapsedTime = position;
    m.playbackRate = float(p.status == NowPlayingPlayer::Status::playing ? p.rate : 0.0);
    m.defaultPlaybackRate = 1;
    if (p.tier || p.renderingMode) m.activeFormat = NowPlayingAudioFormat{p.tier, p.renderingMode, {}};
    return m;
}

void PlayerListSource::getNowPlayingInfo(Answer<std::optional<QVariantMap>> answer)
{
    const std::optional<NowPlayingPlayer> player = currentPlayer();
    if (!player) {
        later([answer = std::move(answer)] { answer(std::nullopt); });
        return;
    }
    freshPosition(*player, [answer = std::move(answer), p = *player](double position) { answer(info(p, position)); });
}

void PlayerListSource::getNowPlayingInfoForClient(const NowPlayingClient& client,
                                                  Answer<std::optional<QVariantMap>> answer)
{
    const NowPlayingPlayer* player = find(client.busName);
    if (!player) {
        later([answer = std::move(answer)] { answer(std::nullopt); });
        return;
    }
    freshPosition(*player, [answer = std::move(answer), p = *player](double position) { answer(info(p, position)); });
}

void PlayerListSource::getNowPlayingClient(Answer<std::optional<NowPlayingClient>> answer)
{
    const std::optional<NowPlayingPlayer> player = currentPlayer();
    std::optional<NowPlayingClient> client;
    if (player) client = player->client();
    later([answer = std::move(answer), client] { answer(client); });
}

void PlayerListSource::getNowPlayingClients(Answer<std::optional<QList<NowPlayingClient>>> answer)
{
    QList<NowPlayingClient> clients;
    for (const NowPlayingPlayer& p : players()) clients.append(p.client());
    later([answer = std::move(answer), clients] { answer(clients); });
}

void PlayerListSource::getPlaybackQueue(const std::optional<NowPlayingClient>& client,
                                        Answer<std::optional<Queue>> answer)
{
    std::optional<NowPlayingPlayer> player;
    if (client) {
        if (const NowPlayingPlayer* p = find(client->busName)) player = *p;
    } else {
        player = currentPlayer();
    }
    if (!player) {
        later([answer = std::move(answer)] { answer(std::nullopt); });
        return;
    }
    freshPosition(*player, [answer = std::move(answer), p = *player](double position) {
        answer(Queue{metadata(p, position)});
    });
}

void PlayerListSource::getSupportedCommands(const std::optional<NowPlayingClient>& client,
                                            Answer<std::optional<QList<NowPlayingCommandInfo>>> answer)
{
    std::optional<NowPlayingPlayer> player;
    if (client) {
        if (const NowPlayingPlayer* p = find(client->busName)) player = *p;
    } else {
        player = currentPlayer();
    }
    std::optional<QList<NowPlayingCommandInfo>> list;
    if (player)
        list = QList<NowPlayingCommandInfo>{{play, true},
                                            {pause, true},
                                            {previousTrack, player->canGoPrevious},
                                            {nextTrack, player->canGoNext},
                                            {changePlaybackRate, player->minimumRate < player->maximumRate}};
    later([answer = std::move(answer), list] { answer(list); });
}
