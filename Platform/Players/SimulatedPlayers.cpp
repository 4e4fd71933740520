#include "Platform/Players/Players.h"

#include <QJsonArray>
#include <QTimer>

#include <cmath>

namespace {
bool fail(QString* error, const QString& field)
{
    if (error) *error = field;
    return false;
}

QString statusText(const QVariantMap& properties) { return properties.value(QStringLiteral("PlaybackStatus")).toString(); }

// A process id Linux can give: a whole number from 1 to 2^22.
bool isProcessId(const QJsonValue& value)
{
    const double pid = value.toDouble(0);
    return value.isDouble() && pid == std::floor(pid) && pid >= 1 && pid <= 4194304;
}
}

SimulatedPlayers::SimulatedPlayers() = default;

bool SimulatedPlayers::setPlayerFromJson(const QJsonObject& o, QString* error)
{
    if (!o.value("busName").isString() || !o.value("busName").toString().startsWith(Mpris::prefix))
        return fail(error, QStringLiteral("busName"));
    Player p;
    if (auto existing = player(o.value("busName").toString())) p = *existing;
    p.busName = o.value("busName").toString();
    auto text = [&](const char* key, QString& into) {
        if (!o.contains(key)) return true;
        if (!o.value(key).isString()) return false;
        into = o.value(key).toString();
        return true;
    };
    if (!text("desktopEntry", p.desktopEntry)) return fail(error, "desktopEntry");
    if (!text("identity", p.identity)) return fail(error, "identity");
    if (o.contains("pid")) {
        if (o.value("pid").isNull()) p.pid.reset();
        else if (!isProcessId(o.value("pid"))) return fail(error, "pid");
        else p.pid = o.value("pid").toInt();
    }
    if (o.contains("ready")) {
        if (!o.value("ready").isBool()) return fail(error, "ready");
        p.ready = o.value("ready").toBool();
    }
    if (o.contains("canRaise")) {
        if (!o.value("canRaise").isBool()) return fail(error, "canRaise");
        p.canRaise = o.value("canRaise").toBool();
    }
    // Each key given is the property as the player would report it; an absent one is missing.
    QVariantMap properties;
    if (o.contains("status")) {
        const QString status = o.value("status").toString();
        if (status != "Playing" && status != "Paused" && status != "Stopped") return fail(error, "status");
        properties.insert("PlaybackStatus", status);
    }
    if (o.contains("metadata")) {
        if (!o.value("metadata").isObject()) return fail(error, "metadata");
        QVariantMap metadata = o.value("metadata").toObject().toVariantMap();
        if (metadata.contains("mpris:length")) metadata["mpris:length"] = qlonglong(metadata.value("mpris:length").toDouble());
        properties.insert("Metadata", metadata);
    }
    if (o.contains("position")) {
        if (!o.value("position").isDouble()) return fail(error, "position");
        properties.insert("Position", qlonglong(o.value("position").toDouble() * 1e6));
    }
    if (o.contains("shuffle")) {
        if (!o.value("shuffle").isBool()) return fail(error, "shuffle");
        properties.insert("Shuffle", o.value("shuffle").toBool());
    }
    if (o.contains("loopStatus")) {
        const QString loop = o.value("loopStatus").toString();
        if (loop != "None" && loop != "Playlist" && loop != "Track") return fail(error, "loopStatus");
        properties.insert("LoopStatus", loop);
    }
    if (o.contains("rate")) properties.insert("Rate", o.value("rate").toDouble());
    p.properties = properties;
    setPlayer(p);
    return true;
}

void SimulatedPlayers::setPlayer(Player p)
{
    bool joined = false;
    QVariantMap changed;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_players.begin(), m_players.end(), [&](const Player& e) { return e.busName == p.busName; });
        if (it == m_players.end()) {
            p.owner = QStringLiteral(":sim.%1").arg(m_nextOwner++);
            m_players.append(p);
            joined = true;
        } else {
            p.owner = it->owner;
            for (auto k = p.properties.begin(); k != p.properties.end(); ++k)
                if (it->properties.value(k.key()) != k.value()) changed.insert(k.key(), k.value());
            const bool becameReady = p.ready && !it->ready;
            *it = p;
            if (becameReady) joined = true;
        }
    }
    PlayerLink& target = link(p.busName);
    if (joined || target.owner() != p.owner) {
        target.setOwner(p.owner, p.pid);
        if (p.ready) target.setReadProperties(p.owner, p.properties);
    } else if (!changed.isEmpty()) {
        target.applyChanged(p.owner, changed, {});
    }
    emit playersChanged();
}

void SimulatedPlayers::removePlayer(const QString& busName)
{
    {
        std::lock_guard lock(m_mutex);
        const auto before = m_players.size();
        m_players.removeIf([&](const Player& p) { return p.busName == busName; });
        if (m_players.size() == before) return;
    }
    if (m_nowPlayingBusName == busName) m_nowPlayingBusName.clear();
    link(busName).setOwner(QString(), std::nullopt);
    emit playersChanged();
}

bool SimulatedPlayers::setNowPlayingPlayer(const QJsonObject& o, QString* error)
{
    if (o.isEmpty()) {
        if (!m_nowPlayingBusName.isEmpty()) removePlayer(m_nowPlayingBusName);
        return true;
    }
    const QString id = o.value("bundleIdentifier").toString();
    if (id.isEmpty()) return fail(error, "bundleIdentifier");
    const QString busName = Mpris::prefix + id;
    if (!m_nowPlayingBusName.isEmpty() && m_nowPlayingBusName != busName) removePlayer(m_nowPlayingBusName);
    const QJsonObject commands = o.value("commands").toObject();
    QVariantMap metadata{{"xesam:title", o.value("title").toString()},
                         {"xesam:artist", QStringList{o.value("artist").toString()}},
                         {"xesam:album", o.value("album").toString()},
                         {"mpris:length", qlonglong(o.value("duration").toDouble() * 1e6)}};
    Player p;
    p.busName = busName;
    p.desktopEntry = id;
    p.identity = id;
    if (o.value("pid").isDouble()) p.pid = o.value("pid").toInt();
    const bool rate = commands.value("rate").toBool(false);
    p.properties = {{"PlaybackStatus", o.value("playing").toBool() ? "Playing" : "Paused"},
                    {"Metadata", metadata},
                    {"Position", qlonglong(o.value("elapsed").toDouble() * 1e6)},
                    {"Rate", o.value("rate").toDouble(1)},
                    {"MinimumRate", rate ? 0.5 : 1.0},
                    {"MaximumRate", rate ? 2.0 : 1.0},
                    {"CanGoNext", commands.value("next").toBool(true)},
                    {"CanGoPrevious", commands.value("previous").toBool(true)}};
    m_nowPlayingBusName = busName;
    setPlayer(p);
    return true;
}

std::optional<SimulatedPlayers::Player> SimulatedPlayers::player(const QString& busName) const
{
    std::lock_guard lock(m_mutex);
    for (const Player& p : m_players)
        if (p.busName == busName) return p;
    return std::nullopt;
}

QJsonArray SimulatedPlayers::playersJson() const
{
    std::lock_guard lock(m_mutex);
    QJsonArray list;
    for (const Player& p : m_players) {
        const QVariantMap metadata = p.properties.value("Metadata").toMap();
        QJsonObject entry{
            {"busName", p.busName},
            {"desktopEntry", p.desktopEntry},
            {"identity", p.identity},
            {"pid", p.pid ? QJsonValue(*p.pid) : QJsonValue()},
            {"status", p.properties.value("PlaybackStatus").toString()},
            {"title", metadata.value("xesam:title").toString()},
            {"artist", metadata.value("xesam:artist").toStringList().join(", ")},
            {"album", metadata.value("xesam:album").toString()},
            {"duration", metadata.value("mpris:length").toDouble() / 1e6},
            {"elapsed", p.properties.value("Position").toDouble() / 1e6},
            {"rate", p.properties.value("Rate", 1.0).toDouble()},
            {"rateRange", QJsonArray{p.properties.value("MinimumRate", 1.0).toDouble(),
                                     p.properties.value("MaximumRate", 1.0).toDouble()}},
            {"canGoNext", p.properties.value("CanGoNext", true).toBool()},
            {"canGoPrevious", p.properties.value("CanGoPrevious", true).toBool()},
            {"trackId", metadata.value("mpris:trackid").toString()},
            {"explicit", false},
            {"mediaType", QString()},
            {"format", QJsonValue()},
            {"artwork", QJsonValue()},
        };
        list.append(entry);
    }
    return list;
}

std::optional<QVariantMap> SimulatedPlayers::readProperties(const QString& busName, int) const
{
    std::lock_guard lock(m_mutex);
    for (const Player& p : m_players)
        if (p.busName == busName) return p.ready ? std::optional(p.properties) : std::nullopt;
    return std::nullopt;
}

QStringList SimulatedPlayers::playerNames(int) const
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    for (const Player& p : m_players) names.append(p.busName);
    names.sort();
    return names;
}

std::optional<qint32> SimulatedPlayers::playerPid(const QString& busName, int) const
{
    std::lock_guard lock(m_mutex);
    for (const Player& p : m_players)
        if (p.busName == busName) return p.pid;
    return std::nullopt;
}

void SimulatedPlayers::send(const QString& busName, const QString&, const QString& method, const QVariantList& arguments)
{
    {
        std::lock_guard lock(m_mutex);
        m_sent.append(busName + QLatin1Char(' ') + method);
    }
    // Commands may come from worker threads; the player answers on the main thread, as over a bus.
    QMetaObject::invokeMethod(this, [this, busName, method, arguments] {
        const auto p = player(busName);
        if (!p) return;
        const QString status = statusText(p->properties);
        if (method == QLatin1String("PlayPause"))
            changeProperties(busName, {{"PlaybackStatus", status == "Playing" ? "Paused" : "Playing"}});
        else if (method == QLatin1String("Play"))
            changeProperties(busName, {{"PlaybackStatus", "Playing"}});
        else if (method == QLatin1String("Pause"))
            changeProperties(busName, {{"PlaybackStatus", "Paused"}});
        else if (method == QLatin1String("SetPosition") && arguments.size() == 2)
            changeProperties(busName, {{"Position", arguments.at(1).toLongLong()}});
        else if (method == QLatin1String("Seek") && arguments.size() == 1)
            changeProperties(busName, {{"Position", p->properties.value("Position").toLongLong() + arguments.at(0).toLongLong()}});
    }, Qt::QueuedConnection);
}

void SimulatedPlayers::writeProperty(const QString& busName, const QString& property, const QVariant& value)
{
    QMetaObject::invokeMethod(this, [this, busName, property, value] {
        if (player(busName)) changeProperties(busName, {{property, value}});
    }, Qt::QueuedConnection);
}

void SimulatedPlayers::changeProperties(const QString& busName, const QVariantMap& changed)
{
    auto p = player(busName);
    if (!p) return;
    for (auto it = changed.begin(); it != changed.end(); ++it) p->properties.insert(it.key(), it.value());
    setPlayer(*p);
}

void SimulatedPlayers::follow(PlayerLink& link)
{
    if (const auto p = player(link.busName())) {
        link.setOwner(p->owner, p->pid);
        if (p->ready) link.setReadProperties(p->owner, p->properties);
    }
}
