#include "Orvane/NowPlaying/SimulatedHelperProxy.h"

#include "Runtime/Scheduler.h"
#include "Shared/AppIdentities.h"
#include "Shared/ClientProtocol.h"
#include "Shared/NowPlayingInfoKeys.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QPointer>

#include <cmath>

SimulatedHelperProxy::SimulatedHelperProxy(Scheduler& scheduler, QObject* parent)
    : HelperLink(parent), m_scheduler(scheduler)
{
}

void SimulatedHelperProxy::later(std::function<void()> step)
{
    m_scheduler.post([self = QPointer(this), step = std::move(step)] {
        if (self) step();
    });
}

std::optional<SimulatedHelperProxy::Player> SimulatedHelperProxy::playerFromJson(const QJsonObject& o, QString* error)
{
    auto fail = [error](const QString& field) {
        if (error) *error = field;
        return std::nullopt;
    };
    Player p;
    auto text = [&](const char* key, QString& out, bool required) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return !required;
        if (!v.isString()) return false;
        out = v.toString();
        return true;
    };
    auto number = [&](const char* key, double& out, bool required) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return !required;
        if (!v.isDouble() || !std::isfinite(v.toDouble())) return false;
        out = v.toDouble();
        return true;
    };
    auto flag = [&](const QJsonObject& from, const char* key, bool& out) {
        const QJsonValue v = from.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return true;
        if (!v.isBool()) return false;
        out = v.toBool();
        return true;
    };
    if (!text("bundleIdentifier", p.bundleIdentifier, true) || p.bundleIdentifier.isEmpty())
        return fail(QStringLiteral("bundleIdentifier"));
    if (!text("title", p.title, false)) return fail(QStringLiteral("title"));
    if (!text("artist", p.artist, false)) return fail(QStringLiteral("artist"));
    if (!text("album", p.album, false)) return fail(QStringLiteral("album"));
    if (!number("duration", p.duration, false) || p.duration < 0) return fail(QStringLiteral("duration"));
    if (!number("elapsed", p.elapsed, false) || p.elapsed < 0) return fail(QStringLiteral("elapsed"));
    if (o.contains(QLatin1String("rate")) && !o.value(QLatin1String("rate")).isNull()) {
        if (!number("rate", p.rate, false) || p.rate <= 0 || p.rate > 16) return fail(QStringLiteral("rate"));
    }
    if (!flag(o, "playing", p.playing)) return fail(QStringLiteral("playing"));
    if (!flag(o, "explicit", p.isExplicit)) return fail(QStringLiteral("explicit"));
    if (!text("mediaType", p.mediaType, false)) return fail(QStringLiteral("mediaType"));
    const QJsonValue artwork = o.value(QLatin1String("artwork"));
    if (!artwork.isUndefined() && !artwork.isNull()) {
        if (!artwork.isString()) return fail(QStringLiteral("artwork"));
        auto decoded = QByteArray::fromBase64Encoding(artwork.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() > 10 * 1024 * 1024) return fail(QStringLiteral("artwork"));
        p.artwork = decoded.decoded;
    }
    const QJsonValue pid = o.value(QLatin1String("pid"));
    if (!pid.isUndefined() && !pid.isNull()) {
        const double raw = pid.toDouble(-1);
        if (!pid.isDouble() || raw < 1 || raw > 2147483647 || raw != std::floor(raw)) return fail(QStringLiteral("pid"));
        p.pid = qint32(raw);
    }
    const QJsonValue commands = o.value(QLatin1String("commands"));
    if (!commands.isUndefined() && !commands.isNull()) {
        if (!commands.isObject()) return fail(QStringLiteral("commands"));
        const QJsonObject c = commands.toObject();
        if (!flag(c, "previous", p.canGoPrevious)) return fail(QStringLiteral("commands.previous"));
        if (!flag(c, "next", p.canGoNext)) return fail(QStringLiteral("commands.next"));
        if (!flag(c, "rate", p.canChangeRate)) return fail(QStringLiteral("commands.rate"));
    }
    return p;
}

void SimulatedHelperProxy::setPlayer(const std::optional<Player>& player)
{
    const std::optional<Player> before = m_player;
    m_player = player;
    if (!m_observing) return;
    const QString beforeId = before ? before->bundleIdentifier : QString();
    const QString afterId = player ? player->bundleIdentifier : QString();
    const bool wasPlaying = before && before->playing;
    const bool isPlaying = player && player->playing;
    later([this, beforeId, afterId, wasPlaying, isPlaying, left = before && !player] {
        ClientProtocol* c = client();
        if (!c || !m_observing) return;
        if (beforeId != afterId) c->applicationDidChange();
        c->nowPlayingDidChange();
        if (wasPlaying != isPlaying || beforeId != afterId || left) {
            const QString id = left ? beforeId : afterId;
            c->applicationIsPlayingDidChange(isPlaying, left, !id.isEmpty(), id);
        }
    });
}

SimulatedHelperProxy::Dictionary SimulatedHelperProxy::info() const
{
    if (!m_player) return {};
    const Player& p = *m_player;
    Dictionary d{
        {NowPlayingInfoKeys::title, p.title},
        {NowPlayingInfoKeys::artist, p.artist},
        {NowPlayingInfoKeys::album, p.album},
        {NowPlayingInfoKeys::elapsedTime, p.elapsed},
        {NowPlayingInfoKeys::playbackRate, p.playing ? p.rate : 0.0},
        {NowPlayingInfoKeys::playbackSpeed, p.rate},
        {NowPlayingInfoKeys::defaultPlaybackRate, 1.0},
        {NowPlayingInfoKeys::isExplicit, p.isExplicit},
    };
    if (p.duration > 0) d.insert(NowPlayingInfoKeys::duration, p.duration);
    if (!p.mediaType.isEmpty()) d.insert(NowPlayingInfoKeys::mediaType, p.mediaType);
    if (!p.artwork.isEmpty()) {
        d.insert(NowPlayingInfoKeys::artworkData, p.artwork);
        d.insert(NowPlayingInfoKeys::artworkMIMEType, QStringLiteral("image/png"));
    }
    return d;
}

SimulatedHelperProxy::Dictionary SimulatedHelperProxy::commands() const
{
    if (!m_player) return {};
    return {{QStringLiteral("hasPreviousSkip"), m_player->canGoPrevious},
            {QStringLiteral("hasNextSkip"), m_player->canGoNext},
            {QStringLiteral("hasPlaybackRate"), m_player->canChangeRate}};
}

void SimulatedHelperProxy::ping(Reply<QString> reply)
{
    record(QStringLiteral("ping"));
    later([reply] { reply(QCoreApplication::applicationVersion()); });
}

bool SimulatedHelperProxy::playPause()
{
    record(QStringLiteral("playPause"));
    if (m_player) {
        Player p = *m_player;
        p.playing = !p.playing;
        setPlayer(p);
    }
    return true;
}

bool SimulatedHelperProxy::previousTrack()
{
    record(QStringLiteral("previousTrack"));
    return true;
}

bool SimulatedHelperProxy::nextTrack()
{
    record(QStringLiteral("nextTrack"));
    return true;
}

void SimulatedHelperProxy::getSeekerPosition(Reply<Dictionary> reply)
{
    record(QStringLiteral("getSeekerPosition"));
    if (!m_player) return;
    const Player p = *m_player;
    later([reply, p] {
        reply({{QStringLiteral("playbackSpeed"), p.rate},
               {QStringLiteral("playbackRate"), p.playing ? p.rate : 0.0},
               {QStringLiteral("duration"), p.duration},
               {QStringLiteral("elapsedTime"), p.elapsed}});
    });
}

bool SimulatedHelperProxy::setPlayerPosition(double seconds)
{
    record(QStringLiteral("setPlayerPosition"));
    if (m_player && std::isfinite(seconds)) m_player->elapsed = std::max(0.0, seconds);
    return true;
}

bool SimulatedHelperProxy::setPlaybackRate(double)
{
    record(QStringLiteral("setPlaybackRate"));
    return true;
}

bool SimulatedHelperProxy::setShuffleMode(qint64)
{
    record(QStringLiteral("setShuffleMode"));
    return true;
}

bool SimulatedHelperProxy::setRepeatMode(qint64)
{
    record(QStringLiteral("setRepeatMode"));
    return true;
}

void SimulatedHelperProxy::getIsPlaying(Reply<bool> reply)
{
    record(QStringLiteral("getIsPlaying"));
    const bool playing = m_player && m_player->playing;
    later([reply, playing] { reply(playing); });
}

void SimulatedHelperProxy::getNowPlayingInfo(Reply<Dictionary> reply, NoReply noReply)
{
    record(QStringLiteral("getNowPlayingInfo"));
    if (!m_player) {   // present false: no reply
        if (noReply) later(noReply);
        return;
    }
    later([reply, d = info()] { reply(d); });
}

void SimulatedHelperProxy::getNowPlayingInfoForBundleIdentifier(const QString& bundleIdentifier, Reply<Dictionary> reply)
{
    record(QStringLiteral("getNowPlayingInfoForBundleIdentifier"));
    const bool matches =
        m_player && AppIdentities::fromLinux(m_player->bundleIdentifier) == AppIdentities::fromLinux(bundleIdentifier);
    later([reply, d = matches ? info() : Dictionary{}] { reply(d); });
}

void SimulatedHelperProxy::getNowPlayingSource(Reply<Dictionary> reply)
{
    record(QStringLiteral("getNowPlayingSource"));
    Dictionary d;
    if (m_player) {
        d.insert(QStringLiteral("bundleIdentifier"), m_player->bundleIdentifier);
        d.insert(QStringLiteral("clientBundleIdentifier"), m_player->bundleIdentifier);
        d.insert(QStringLiteral("parentBundleIdentifier"), QString());
        if (m_player->pid) d.insert(QStringLiteral("processIdentifier"), *m_player->pid);
    }
    later([reply, d] { reply(d); });
}

void SimulatedHelperProxy::getNowPlayingBundle(Reply<QString> reply)
{
    record(QStringLiteral("getNowPlayingBundle"));
    if (!m_player) return;
    later([reply, id = m_player->bundleIdentifier] { reply(id); });
}

void SimulatedHelperProxy::checkSupportedCommands(Reply<Dictionary> reply)
{
    record(QStringLiteral("checkSupportedCommands"));
    later([reply, d = commands()] { reply(d); });
}

void SimulatedHelperProxy::checkSupportedCommandsForBundleIdentifier(const QString& bundleIdentifier,
                                                                     Reply<Dictionary> reply)
{
    record(QStringLiteral("checkSupportedCommandsForBundleIdentifier"));
    const bool matches =
        m_player && AppIdentities::fromLinux(m_player->bundleIdentifier) == AppIdentities::fromLinux(bundleIdentifier);
    later([reply, d = matches ? commands() : Dictionary{}] { reply(d); });
}

bool SimulatedHelperProxy::startNowPlayingObservation()
{
    record(QStringLiteral("startNowPlayingObservation"));
    m_observing = true;
    return true;
}

bool SimulatedHelperProxy::stopNowPlayingObservation()
{
    record(QStringLiteral("stopNowPlayingObservation"));
    m_observing = false;
    return true;
}

bool SimulatedHelperProxy::postLockScreenWidgetIsShown()
{
    record(QStringLiteral("postLockScreenWidgetIsShown"));
    return true;
}

bool SimulatedHelperProxy::postLockScreenWidgetIsHidden()
{
    record(QStringLiteral("postLockScreenWidgetIsHidden"));
    return true;
}

void SimulatedHelperProxy::installUpdateWithZipPath(const QString&, const QString&, Reply<bool, QString> reply)
{
    record(QStringLiteral("installUpdateWithZipPath"));
    later([reply] { reply(true, QStringLiteral("Update installer unavailable.")); });
}
