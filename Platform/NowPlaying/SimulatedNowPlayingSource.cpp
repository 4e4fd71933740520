#include "Platform/NowPlaying/SimulatedNowPlayingSource.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace {
const QString mprisPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
}

SimulatedNowPlayingSource::SimulatedNowPlayingSource(bool positionsRun)
    : m_positionsRun(positionsRun)
{
    m_clock.start();
}

void SimulatedNowPlayingSource::anchor(const QList<NowPlayingPlayer>& players)
{
    m_anchoredAt.clear();
    for (const NowPlayingPlayer& p : players) m_anchoredAt.insert(p.busName, m_clock.elapsed());
}

double SimulatedNowPlayingSource::positionNow(const NowPlayingPlayer& player) const
{
    if (!m_positionsRun || player.status != NowPlayingPlayer::Status::playing) return player.position;
    const double ran = double(m_clock.elapsed() - m_anchoredAt.value(player.busName, m_clock.elapsed())) / 1000.0;
    const double position = player.position + ran * player.rate;
    // A player stops at the end of its track rather than running past it.
    return player.duration > 0 ? std::min(position, player.duration) : position;
}

void SimulatedNowPlayingSource::freshPosition(const NowPlayingPlayer& player, Answer<double> answer)
{
    later([answer = std::move(answer), position = positionNow(player)] { answer(position); });
}

QString SimulatedNowPlayingSource::identifierFor(const QString& busName, const QString& desktopEntry)
{
    if (!desktopEntry.isEmpty()) return desktopEntry;
    QString suffix = busName.startsWith(mprisPrefix) ? busName.mid(mprisPrefix.size()) : busName;
    static const QRegularExpression instance(QStringLiteral("\\.instance\\d+$"));
    suffix.remove(instance);
    return suffix;
}

bool SimulatedNowPlayingSource::setPlayersFromJson(const QJsonArray& array, QString* error)
{
    QList<NowPlayingPlayer> players;
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString field;
        auto fail = [&](const QString& name) {
            if (error) *error = QStringLiteral("[%1].%2").arg(i).arg(name);
            return false;
        };
        if (!array[i].isObject()) return fail(QStringLiteral("(entry)"));
        const QJsonObject o = array[i].toObject();
        auto has = [&](const char* key) {
            const QJsonValue v = o.value(QLatin1String(key));
            return !v.isUndefined() && !v.isNull();
        };
        auto text = [&](const char* key, QString& out) {
            if (!has(key)) return true;
            if (!o.value(QLatin1String(key)).isString()) return false;
            out = o.value(QLatin1String(key)).toString();
            return true;
        };
        auto number = [&](const char* key, double& out) {
            if (!has(key)) return true;
            const QJsonValue v = o.value(QLatin1String(key));
            if (!v.isDouble() || !std::isfinite(v.toDouble())) return false;
            out = v.toDouble();
            return true;
        };
        auto flag = [&](const char* key, bool& out) {
            if (!has(key)) return true;
            if (!o.value(QLatin1String(key)).isBool()) return false;
            out = o.value(QLatin1String(key)).toBool();
            return true;
        };
        NowPlayingPlayer p;
        if (!text("busName", p.busName) || p.busName.isEmpty()) return fail(QStringLiteral("busName"));
        for (const NowPlayingPlayer& other : players)
            if (other.busName == p.busName) return fail(QStringLiteral("busName"));
        QString desktopEntry;
        if (!text("desktopEntry", desktopEntry)) return fail(QStringLiteral("desktopEntry"));
        p.identifier = identifierFor(p.busName, desktopEntry);
        if (!text("identity", p.identity)) return fail(QStringLiteral("identity"));
        if (!text("parentBundleIdentifier", p.parentIdentifier)) return fail(QStringLiteral("parentBundleIdentifier"));
        if (has("pid")) {
            const double pid = o.value(QLatin1String("pid")).toDouble(-1);
            if (!o.value(QLatin1String("pid")).isDouble() || pid < 1 || pid > 2147483647 || pid != std::floor(pid))
                return fail(QStringLiteral("pid"));
            p.pid = qint32(pid);
        }
        QString status = QStringLiteral("Stopped");
        if (!text("status", status)) return fail(QStringLiteral("status"));
        if (status == QLatin1String("Playing")) p.status = NowPlayingPlayer::Status::playing;
        else if (status == QLatin1String("Paused")) p.status = NowPlayingPlayer::Status::paused;
        else if (status == QLatin1String("Stopped")) p.status = NowPlayingPlayer::Status::stopped;
        else return fail(QStringLiteral("status"));
        if (!text("title", p.title)) return fail(QStringLiteral("title"));
        if (!text("artist", p.artist)) return fail(QStringLiteral("artist"));
        if (!text("album", p.album)) return fail(QStringLiteral("album"));
        if (!text("trackId", p.trackId)) return fail(QStringLiteral("trackId"));
        if (!text("mediaType", p.mediaType)) return fail(QStringLiteral("mediaType"));
        if (!number("duration", p.duration) || (has("duration") && p.duration < 0)) return fail(QStringLiteral("duration"));
        if (!number("elapsed", p.position) || p.position < 0) return fail(QStringLiteral("elapsed"));
        if (!number("rate", p.rate) || p.rate < 0 || p.rate > 16) return fail(QStringLiteral("rate"));
        if (has("rateRange")) {
            const QJsonArray range = o.value(QLatin1String("rateRange")).toArray();
            if (!o.value(QLatin1String("rateRange")).isArray() || range.size() != 2 || !range[0].isDouble()
                || !range[1].isDouble() || range[0].toDouble() <= 0 || range[0].toDouble() > range[1].toDouble())
                return fail(QStringLiteral("rateRange"));
            p.minimumRate = range[0].toDouble();
            p.maximumRate = range[1].toDouble();
        }
        if (!flag("canGoNext", p.canGoNext)) return fail(QStringLiteral("canGoNext"));
        if (!flag("canGoPrevious", p.canGoPrevious)) return fail(QStringLiteral("canGoPrevious"));
        if (!flag("explicit", p.isExplicit)) return fail(QStringLiteral("explicit"));
        if (has("format")) {
            const QJsonValue format = o.value(QLatin1String("format"));
            if (!format.isObject()) return fail(QStringLiteral("format"));
            for (const char* key : {"tier", "renderingMode"}) {
                const QJsonValue v = format.toObject().value(QLatin1String(key));
                if (v.isUndefined() || v.isNull()) continue;
                if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()) || std::abs(v.toDouble()) > 1e9)
                    return fail(QStringLiteral("format.") + QLatin1String(key));
                (qstrcmp(key, "tier") == 0 ? p.tier : p.renderingMode) = qint64(v.toDouble());
            }
        }
        if (has("artwork")) {
            if (!o.value(QLatin1String("artwork")).isString()) return fail(QStringLiteral("artwork"));
            auto decoded = QByteArray::fromBase64Encoding(o.value(QLatin1String("artwork")).toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || decoded.decoded.size() > 10 * 1024 * 1024) return fail(QStringLiteral("artwork"));
            p.artworkData = decoded.decoded;
            p.artworkMIMEType = QStringLiteral("image/png");
        }
        players.append(p);
    }
    anchor(players);
    setPlayers(players);
    return true;
}

void SimulatedNowPlayingSource::deliver(const NowPlayingPlayer& target, const QString& command, const QVariant& value)
{
    // The player reports the effect itself, on a later turn, as a real one would.
    later([this, busName = target.busName, command, value] {
        const NowPlayingPlayer* found = find(busName);
        if (!found) return;
        NowPlayingPlayer p = *found;
        // What the player ran through so far becomes its position, and the command acts from there.
        p.position = positionNow(p);
        using Status = NowPlayingPlayer::Status;
        if (command == QLatin1String("Play")) p.status = Status::playing;
        else if (command == QLatin1String("Pause")) p.status = Status::paused;
        else if (command == QLatin1String("Rate")) p.rate = value.toDouble();
        else if (command == QLatin1String("SetPosition")) p.position = value.toDouble();
        else if (command == QLatin1String("Seek")) p.position = std::max(0.0, p.position + value.toDouble());
        else return;   // track changes and modes are only recorded
        m_anchoredAt.insert(p.busName, m_clock.elapsed());
        updatePlayer(p);
    });
}
