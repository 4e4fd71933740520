#include "Platform/NowPlaying/MprisNowPlayingSource.h"

#include "Platform/NowPlaying/MprisArtwork.h"
#include "Platform/NowPlaying/SimulatedNowPlayingSource.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QPointer>

#include <memory>

Q_LOGGING_CATEGORY(lcMpris, "com.pruvelkaston.Orvane.NowPlayingSource.Mpris")

namespace {
const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QVariant plain(const QVariant& value)
{
    if (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        return plain(value.value<QDBusVariant>().variant());
    return value;
}

QVariantMap mapOf(const QVariant& value)
{
    const QVariant v = plain(value);
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = v.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::MapType) return qdbus_cast<QVariantMap>(argument);
        return {};
    }
    return v.toMap();
}

QString textOf(const QVariant& value)
{
    const QVariant v = plain(value);
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path();
    if (v.metaType() == QMetaType::fromType<QString>()) return v.toString();
    return {};
}

QStringList textsOf(const QVariant& value)
{
    const QVariant v = plain(value);
    if (v.metaType() == QMetaType::fromType<QStringList>()) return v.toStringList();
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = v.value<QDBusArgument>();
        if (argument.currentSignature() == QLatin1String("as")) return qdbus_cast<QStringList>(argument);
        return {};
    }
    if (v.metaType() == QMetaType::fromType<QString>()) return {v.toString()};
    return {};
}

std::optional<double> numberOf(const QVariant& value)
{
    const QVariant v = plain(value);
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        if (std::isfinite(v.toDouble())) return v.toDouble();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<bool> flagOf(const QVariant& value)
{
    const QVariant v = plain(value);
    if (v.metaType() == QMetaType::fromType<bool>()) return v.toBool();
    return std::nullopt;
}

QDBusMessage busCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}
}

MprisNowPlayingSource::MprisNowPlayingSource(QDBusConnection bus, QObject* parent)
    : PlayerListSource(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) {
        qCWarning(lcMpris) << "no session bus; no players will be seen";
        return;
    }
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(onNameOwnerChanged(QString,QString,QString)));
    m_bus.connect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QDBusMessage)));
    m_bus.connect(QString(), objectPath, playerInterface, QStringLiteral("Seeked"), this, SLOT(onSeeked(QDBusMessage)));
    listPlayers();
}

void MprisNowPlayingSource::listPlayers()
{
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(busCall(QStringLiteral("ListNames")), answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() != QDBusMessage::ReplyMessage) {
            qCWarning(lcMpris) << "the bus did not list its names:" << reply.errorMessage();
            return;
        }
        for (const QString& name : reply.arguments().value(0).toStringList())
            if (name.startsWith(prefix)) readPlayer(name, QString());
    });
}

void MprisNowPlayingSource::onNameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    if (!name.startsWith(prefix)) return;
    if (newOwner.isEmpty()) {
        m_owners.remove(name);
        m_generations.remove(name);
        removePlayer(name);
        return;
    }
    readPlayer(name, newOwner);
}

QString MprisNowPlayingSource::busNameOf(const QString& uniqueName) const
{
    for (auto it = m_owners.cbegin(); it != m_owners.cend(); ++it)
        if (it.value() == uniqueName) return it.key();
    return {};
}

NowPlayingPlayer MprisNowPlayingSource::playerFromProperties(const QString& busName, const QVariantMap& root,
                                                             const QVariantMap& properties, std::optional<qint32> pid)
{
    NowPlayingPlayer p;
    p.busName = busName;
    p.identifier = SimulatedNowPlayingSource::identifierFor(busName, textOf(root.value(QStringLiteral("DesktopEntry"))));
    p.identity = textOf(root.value(QStringLiteral("Identity")));
    p.pid = pid;
    applyPlayerProperties(p, properties);
    return p;
}

void MprisNowPlayingSource::applyPlayerProperties(NowPlayingPlayer& p, const QVariantMap& properties)
{
    using Status = NowPlayingPlayer::Status;
    if (properties.contains(QStringLiteral("PlaybackStatus"))) {
        const QString status = textOf(properties.value(QStringLiteral("PlaybackStatus")));
        p.status = status == QLatin1String("Playing") ? Status::playing
            : status == QLatin1String("Paused")       ? Status::paused
                                                      : Status::stopped;
    }
    if (auto rate = numberOf(properties.value(QStringLiteral("Rate")))) p.rate = *rate;
    if (auto rate = numberOf(properties.value(QStringLiteral("MinimumRate")))) p.minimumRate = *rate;
    if (auto rate = numberOf(properties.value(QStringLiteral("MaximumRate")))) p.maximumRate = *rate;
    if (auto flag = flagOf(properties.value(QStringLiteral("CanGoNext")))) p.canGoNext = *flag;
    if (auto flag = flagOf(properties.value(QStringLiteral("CanGoPrevious")))) p.canGoPrevious = *flag;
    if (auto position = numberOf(properties.value(QStringLiteral("Position")))) p.position = std::max(0.0, *position / 1e6);
    if (properties.contains(QStringLiteral("Metadata"))) {
        const QVariantMap m = mapOf(properties.value(QStringLiteral("Metadata")));
        p.trackId = textOf(m.value(QStringLiteral("mpris:trackid")));
        p.title = textOf(m.value(QStringLiteral("xesam:title")));
        p.artist = textsOf(m.value(QStringLiteral("xesam:artist"))).join(QStringLiteral(", "));
        p.album = textOf(m.value(QStringLiteral("xesam:album")));
        const std::optional<double> length = numberOf(m.value(QStringLiteral("mpris:length")));
        p.duration = length && *length > 0 ? *length / 1e6 : NowPlayingMetadata::unknown;
        const MprisArtwork::Artwork art = MprisArtwork::fromUrl(textOf(m.value(QStringLiteral("mpris:artUrl"))));
        p.artworkData = art.data;
        p.artworkMIMEType = art.mimeType;
        p.artworkURL = art.url;
    }
}

void MprisNowPlayingSource::readPlayer(const QString& busName, const QString& knownOwner)
{
    const quint64 generation = ++m_reads;
    m_generations[busName] = generation;
    struct Read {
        QString owner;
        std::optional<QVariantMap> root, player;
        std::optional<qint32> pid;
        int pending = 4;
        bool failed = false;
    };
    auto read = std::make_shared<Read>();
    read->owner = knownOwner;
    auto finish = [self = QPointer(this), busName, generation, read] {
        if (--read->pending > 0 || !self) return;
        if (self->m_generations.value(busName) != generation) return;   // a newer read counts
        if (read->failed || !read->root || !read->player) {
            qCInfo(lcMpris).noquote() << busName << "did not answer; left out";
            self->removePlayer(busName);
            return;
        }
        if (!read->owner.isEmpty()) self->m_owners.insert(busName, read->owner);
        self->updatePlayer(playerFromProperties(busName, *read->root, *read->player, read->pid));
    };
    auto ask = [&](QDBusMessage message, std::function<void(const QDBusMessage&)> take, bool required) {
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, answerTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, take, required, read, finish] {
            watcher->deleteLater();
            const QDBusMessage reply = watcher->reply();
            if (reply.type() == QDBusMessage::ReplyMessage) take(reply);
            else if (required) read->failed = true;
            finish();
        });
    };
    QDBusMessage owner = busCall(QStringLiteral("GetNameOwner"));
    owner << busName;
    ask(owner, [read](const QDBusMessage& r) { read->owner = r.arguments().value(0).toString(); }, true);
    QDBusMessage pid = busCall(QStringLiteral("GetConnectionUnixProcessID"));
    pid << busName;
    ask(pid, [read](const QDBusMessage& r) {
        const quint32 value = r.arguments().value(0).toUInt();
        if (value > 0 && value <= quint32(std::numeric_limits<qint32>::max())) read->pid = qint32(value);
    }, false);
    for (const QString& interface : {rootInterface, playerInterface}) {
        QDBusMessage getAll = QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, QStringLiteral("GetAll"));
        getAll << interface;
        getAll.setAutoStartService(false);
        const bool isRoot = interface == rootInterface;
        ask(getAll, [read, isRoot](const QDBusMessage& r) {
            const QVariantMap map = mapOf(r.arguments().value(0));
            (isRoot ? read->root : read->player) = map;
        }, true);
    }
}

void MprisNowPlayingSource::onPropertiesChanged(const QDBusMessage& message)
{
    const QString busName = busNameOf(message.service());
    const NowPlayingPlayer* known = busName.isEmpty() ? nullptr : find(busName);
    if (!known) return;
    const QVariantList args = message.arguments();
    if (args.size() < 2) return;
    const QString interface = args[0].toString();
    const QVariantMap changed = mapOf(args[1]);
    const QStringList invalidated = args.size() > 2 ? textsOf(args[2]) : QStringList();
    if (!invalidated.isEmpty()) {   // the values must be asked for
        readPlayer(busName, message.service());
        return;
    }
    NowPlayingPlayer p = *known;
    if (interface == playerInterface) {
        applyPlayerProperties(p, changed);
    } else if (interface == rootInterface) {
        if (changed.contains(QStringLiteral("Identity"))) p.identity = textOf(changed.value(QStringLiteral("Identity")));
        if (changed.contains(QStringLiteral("DesktopEntry")))
            p.identifier = SimulatedNowPlayingSource::identifierFor(busName, textOf(changed.value(QStringLiteral("DesktopEntry"))));
    } else {
        return;
    }
    updatePlayer(p);
}

void MprisNowPlayingSource::onSeeked(const QDBusMessage& message)
{
    const QString busName = busNameOf(message.service());
    const NowPlayingPlayer* known = busName.isEmpty() ? nullptr : find(busName);
    if (!known || message.arguments().isEmpty()) return;
    const std::optional<double> position = numberOf(message.arguments().first());
    if (!position) return;
    NowPlayingPlayer p = *known;
    p.position = std::max(0.0, *position / 1e6);
    updatePlayer(p);
}

void MprisNowPlayingSource::call(const QString& busName, const QString& interface, const QString& method,
                                 const QVariantList& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(busName, objectPath, interface, method);
    message.setArguments(args);
    message.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, busName, method] {
        watcher->deleteLater();
        if (watcher->isError()) qCDebug(lcMpris).noquote() << busName << method << watcher->error().name();
    });
}

void MprisNowPlayingSource::deliver(const NowPlayingPlayer& player, const QString& command, const QVariant& value)
{
    const QString& name = player.busName;
    auto setProperty = [&](const QString& property, const QVariant& v) {
        call(name, propertiesInterface, QStringLiteral("Set"), {playerInterface, property, QVariant::fromValue(QDBusVariant(v))});
    };
    if (command == QLatin1String("Play") || command == QLatin1String("Pause") || command == QLatin1String("Next")
        || command == QLatin1String("Previous")) {
        call(name, playerInterface, command, {});
    } else if (command == QLatin1String("Rate")) {
        setProperty(QStringLiteral("Rate"), value.toDouble());
    } else if (command == QLatin1String("SetPosition")) {
        call(name, playerInterface, command,
             {QVariant::fromValue(QDBusObjectPath(player.trackId)), qlonglong(std::llround(value.toDouble() * 1e6))});
    } else if (command == QLatin1String("Seek")) {
        call(name, playerInterface, command, {qlonglong(std::llround(value.toDouble() * 1e6))});
    } else if (command == QLatin1String("Shuffle")) {
        setProperty(QStringLiteral("Shuffle"), value.toBool());
    } else if (command == QLatin1String("LoopStatus")) {
        setProperty(QStringLiteral("LoopStatus"), value.toString());
    }
}

void MprisNowPlayingSource::freshPosition(const NowPlayingPlayer& player, Answer<double> answer)
{
    QDBusMessage get = QDBusMessage::createMethodCall(player.busName, objectPath, propertiesInterface, QStringLiteral("Get"));
    get << playerInterface << QStringLiteral("Position");
    get.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answer, known = player.position] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        const std::optional<double> position =
            reply.type() == QDBusMessage::ReplyMessage ? numberOf(reply.arguments().value(0)) : std::nullopt;
        answer(position ? std::max(0.0, *position / 1e6) : known);
    });
}
