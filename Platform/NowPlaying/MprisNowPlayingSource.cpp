/*
 * Follows the media players on a D-Bus connection and keeps their state up to date through
 * updatePlayer() and removePlayer(). Each player name, found by listing or announced by the bus,
 * goes through readPlayer(), which asks several questions and builds the player when the last is
 * answered. Later property changes and seeks are gathered per bus name in m_pending and applied
 * together by applyPending(). The numbers in m_generations make the answers of an older read void
 * once a newer one is wanted. Commands travel the other way through deliver().
 */
#include "Platform/NowPlaying/MprisNowPlayingSource.h"

#include "Platform/NowPlaying/SimulatedNowPlayingSource.h"
#include "Shared/OutsideText.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QPointer>

#include <memory>

Q_LOGGING_CATEGORY(lcMpris, "com.pruvelkaston.Orvane.NowPlayingSource.Mpris")

namespace {
// The final dot matters: a name must have something after it to count as a player.
const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusMessage busCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

std::optional<double> numberOf(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<double>() && value.metaType() != QMetaType::fromType<qlonglong>())
        return std::nullopt;
    return value.toDouble();
}

std::optional<bool> flagOf(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<bool>()) return std::nullopt;
    return value.toBool();
}
}

MprisNowPlayingSource::MprisNowPlayingSource(QDBusConnection bus, QObject* parent)
    : PlayerListSource(parent), m_bus(std::move(bus)), m_mistypes(lcMpris())
{
    if (!m_bus.isConnected()) {
        qCWarning(lcMpris) << "no session bus; no players will be seen";
        return;
    }
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(onNameOwnerChanged(QString,QString,QString)));
    // No sender is named, since players come and go; the handlers find out through busNameOf()
    // whether the sender is a player they know.
    m_bus.connect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QDBusMessage)));
    m_bus.connect(QString(), objectPath, playerInterface, QStringLiteral("Seeked"), this, SLOT(onSeeked(QDBusMessage)));
    // Comes after the subscriptions, so a player that takes its name in between is not missed. If
    // it is seen both ways, the later read counts.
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
        // The list holds names without owners, so readPlayer() starts with an empty one and asks
        // for it. Room is checked for each name in turn because each readPlayer() may take up a
        // place.
        for (const QString& name : reply.arguments().value(0).toStringList())
            if (name.startsWith(prefix) && hasRoomFor(name)) readPlayer(name, QString());
    });
}

// A name that already has a place passes even when the list is full, so a known player can still
// be read again. Places are given back when the name leaves the bus.
bool MprisNowPlayingSource::hasRoomFor(const QString& busName) const
{
    // However many names a program takes, the list stays as long as a list can show.
    return m_generations.contains(busName) || m_generations.size() < OutsideText::maximumCount;
}

void MprisNowPlayingSource::onNameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    if (!name.startsWith(prefix)) return;
    if (newOwner.isEmpty()) {
        m_owners.remove(name);
        // A read still under way finds its number gone and gives up, so late answers do not bring
        // the player back.
        m_generations.remove(name);
        m_pending.remove(name);
        dropPlayer(name);
        return;
    }
    // Also reached when the name passes straight from one owner to another; the player then stays
    // listed until the new read is done.
    if (hasRoomFor(name)) requestRead(name, newOwner);
}

// Returns the changes gathered for a name and sees to it that a single applyPending() is queued,
// however many signals arrive before it runs. Use the reference at once: another insertion into
// m_pending may move the entry.
MprisNowPlayingSource::Pending& MprisNowPlayingSource::pending(const QString& busName)
{
    if (!m_applyQueued) {
        m_applyQueued = true;
        later([self = QPointer(this)] {
            if (self) self->applyPending();
        });
    }
    return m_pending[busName];
}

void MprisNowPlayingSource::requestRead(const QString& busName, const QString& owner)
{
    // Counted from now, so a read already under way no longer counts.
    m_generations[busName] = ++m_reads;
    // Values gathered earlier may stay in the entry; applyPending() looks at `read` first and then
    // ignores them.
    Pending& next = pending(busName);
    next.read = true;
    next.owner = owner;
}

void MprisNowPlayingSource::applyPending()
{
    // Flag and hash are reset before the loop, so a change that arrives while these are applied
    // queues a new round and does not touch the hash being walked.
    m_applyQueued = false;
    const QHash<QString, Pending> all = std::exchange(m_pending, {});
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const QString& busName = it.key();
        if (it->read) {
            readPlayer(busName, it->owner);
            continue;
        }
        // The player may have been dropped since its change was gathered; there is then nothing to
        // update.
        const NowPlayingPlayer* known = find(busName);
        if (!known) continue;
        // Worked on as a copy and handed over whole: fields the signals did not mention keep their
        // values, and several changes make one update.
        NowPlayingPlayer p = *known;
        applyPlayerProperties(p, it->player);
        if (it->root.contains(QStringLiteral("Identity"))) p.identity = it->root.value(QStringLiteral("Identity")).toString();
        if (it->root.contains(QStringLiteral("DesktopEntry")))
            p.identifier = SimulatedNowPlayingSource::identifierFor(busName, it->root.value(QStringLiteral("DesktopEntry")).toString());
        updatePlayer(p);
    }
}

// Signals carry the sender's unique name, such as :1.42, while players are kept under their
// well-known names. Empty means that no finished read has recorded this sender as an owner.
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
    p.identifier = SimulatedNowPlayingSource::identifierFor(busName, root.value(QStringLiteral("DesktopEntry")).toString());
    p.identity = root.value(QStringLiteral("Identity")).toString();
    p.pid = pid;
    applyPlayerProperties(p, properties);
    return p;
}

// Serves full reads and partial changes alike, so a property that is absent leaves its field as it
// was. Metadata is replaced as a whole: when it comes without a title, the old title is cleared
// and not carried over to the next track.
void MprisNowPlayingSource::applyPlayerProperties(NowPlayingPlayer& p, const QVariantMap& properties)
{
    using Status = NowPlayingPlayer::Status;
    if (properties.contains(QStringLiteral("PlaybackStatus"))) {
        const QString status = properties.value(QStringLiteral("PlaybackStatus")).toString();
        // Any other text, an empty one included, counts as stopped.
        p.status = status == QLatin1String("Playing") ? Status::playing
            : status == QLatin1String("Paused")       ? Status::paused
                                                      : Status::stopped;
    }
    if (auto rate = numberOf(properties.value(QStringLiteral("Rate")))) p.rate = *rate;
    if (auto rate = numberOf(properties.value(QStringLiteral("MinimumRate")))) p.minimumRate = *rate;
    if (auto rate = numberOf(properties.value(QStringLiteral("MaximumRate")))) p.maximumRate = *rate;
    if (auto flag = flagOf(properties.value(QStringLiteral("CanGoNext")))) p.canGoNext = *flag;
    if (auto flag = flagOf(properties.value(QStringLiteral("CanGoPrevious")))) p.canGoPrevious = *flag;
    // MPRIS counts in microseconds, the player in seconds: 83500000 becomes 83.5. A negative
    // position is held at 0.
    if (auto position = numberOf(properties.value(QStringLiteral("Position")))) p.position = std::max(0.0, *position / 1e6);
    if (properties.contains(QStringLiteral("Metadata"))) {
        const QVariantMap m = properties.value(QStringLiteral("Metadata")).toMap();
        p.trackId = m.value(QStringLiteral("mpris:trackid")).toString();
        p.title = m.value(QStringLiteral("xesam:title")).toString();
        p.artist = OutsideText::cut(m.value(QStringLiteral("xesam:artist")).toStringList().join(QStringLiteral(", ")));
        p.album = m.value(QStringLiteral("xesam:album")).toString();
        const std::optional<double> length = numberOf(m.value(QStringLiteral("mpris:length")));
        // A missing, zero or negative length means unknown; 215000000 gives 215 seconds.
        p.duration = length && *length > 0 ? *length / 1e6 : NowPlayingMetadata::unknown;
        // The art is remembered under the bus name, so p.busName must be set before this method is
        // called, as playerFromProperties() does.
        const MprisArtwork::Artwork art = m_art.fromUrl(p.busName, m.value(QStringLiteral("mpris:artUrl")).toString());
        p.artworkData = art.data;
        p.artworkMIMEType = art.mimeType;
        p.artworkURL = art.url;
    }
}

void MprisNowPlayingSource::dropPlayer(const QString& busName)
{
    m_art.forget(busName);
    removePlayer(busName);
}

// Sends four questions at once: the owner, the process ID and the properties of both interfaces.
// The answers may come in any order and collect in one shared Read, and the last of them builds
// the player. The process ID may be missing; without any of the others the player is dropped.
void MprisNowPlayingSource::readPlayer(const QString& busName, const QString& knownOwner)
{
    const quint64 generation = ++m_reads;
    m_generations[busName] = generation;
    struct Read {
        QString owner;
        std::optional<QVariantMap> root, player;
        std::optional<qint32> pid;
        // One for each ask() below. A question added there must raise this number, or finish()
        // would act before all the answers are in.
        int pending = 4;
        bool failed = false;
    };
    auto read = std::make_shared<Read>();
    read->owner = knownOwner;
    auto finish = [self = QPointer(this), busName, generation, read] {
        if (--read->pending > 0 || !self) return;
        if (self->m_generations.value(busName) != generation) return;   // a newer read counts
        // Applies to a repeated read too: a player already listed is taken off when it no longer
        // answers properly.
        if (read->failed || !read->root || !read->player) {
            qCInfo(lcMpris).noquote() << busName << "did not answer; left out";
            self->dropPlayer(busName);
            return;
        }
        // From here on signals from this owner are heeded, because busNameOf() looks senders up in
        // m_owners.
        if (!read->owner.isEmpty()) self->m_owners.insert(busName, read->owner);
        self->updatePlayer(self->playerFromProperties(busName, *read->root, *read->player, read->pid));
    };
    // An error or a timeout counts as an answer as well, since finish() runs either way; otherwise
    // `pending` would never reach 0. `take` runs before finish(), so the last answer is stored
    // when the player is built.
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
    // Replaces an owner passed in by the caller, as the bus's own answer is the more recent one.
    ask(owner, [read](const QDBusMessage& r) { read->owner = r.arguments().value(0).toString(); }, true);
    QDBusMessage pid = busCall(QStringLiteral("GetConnectionUnixProcessID"));
    pid << busName;
    ask(pid, [read](const QDBusMessage& r) {
        const quint32 value = r.arguments().value(0).toUInt();
        // Zero or a value beyond the signed range, such as 3000000000, leaves the process ID
        // unset.
        if (value > 0 && value <= quint32(std::numeric_limits<qint32>::max())) read->pid = qint32(value);
    }, false);
    for (const QString& interface : {rootInterface, playerInterface}) {
        QDBusMessage getAll = QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, QStringLiteral("GetAll"));
        getAll << interface;
        // Without this the bus might start a player that has just quit, merely because it was
        // asked for its properties.
        getAll.setAutoStartService(false);
        const bool isRoot = interface == rootInterface;
        ask(getAll, [read, isRoot, busName, self = QPointer(this)](const QDBusMessage& r) {
            const auto map = Mpris::properties(r.arguments().value(0),
                                               isRoot ? Mpris::Interface::root : Mpris::Interface::player);
            // A reply that cannot be taken as a property map fails the whole read, whereas single
            // mistyped values are reported below and the remaining ones still used.
            if (!map) {
                read->failed = true;
                if (self) self->m_mistypes.report(busName, {QStringLiteral("GetAll (%1)").arg(r.signature())});
                return;
            }
            if (self) self->m_mistypes.report(busName, map->mistyped);
            (isRoot ? read->root : read->player) = map->values;
        }, true);
    }
}

void MprisNowPlayingSource::onPropertiesChanged(const QDBusMessage& message)
{
    const QString busName = busNameOf(message.service());
    if (busName.isEmpty() || !find(busName)) return;
    // Checked before arguments are taken by index: this signature ensures the three that at(0) to
    // at(2) rely on.
    if (message.signature() != QLatin1String("sa{sv}as")) {
        m_mistypes.report(busName, {QStringLiteral("PropertiesChanged (%1)").arg(message.signature())});
        return;
    }
    const QVariantList args = message.arguments();
    const QString interface = args.at(0).toString();
    if (interface != playerInterface && interface != rootInterface) return;
    const Mpris::Interface which = interface == playerInterface ? Mpris::Interface::player : Mpris::Interface::root;
    // One such name is enough to read the whole player again, and the values sent along in the
    // same signal are left to that read.
    if (!Mpris::propertyNames(args.at(2), which).isEmpty()) {   // the values must be asked for
        requestRead(busName, message.service());
        return;
    }
    const auto changed = Mpris::properties(args.at(1), which);
    m_mistypes.report(busName, changed->mistyped);
    if (changed->values.isEmpty()) return;
    Pending& next = pending(busName);
    if (next.read) return;   // the read on the way takes everything
    QVariantMap& into = which == Mpris::Interface::player ? next.player : next.root;
    // A later value replaces an earlier one of the same name, so if a player reports Paused and
    // then Playing before the queue runs, only Playing is applied.
    for (auto it = changed->values.cbegin(); it != changed->values.cend(); ++it) into.insert(it.key(), it.value());
}

void MprisNowPlayingSource::onSeeked(const QDBusMessage& message)
{
    const QString busName = busNameOf(message.service());
    if (busName.isEmpty() || !find(busName)) return;
    const std::optional<qint64> position = Mpris::microseconds(message.arguments().value(0));
    if (!position || message.arguments().size() != 1) {
        m_mistypes.report(busName, {QStringLiteral("Seeked (%1)").arg(message.signature())});
        return;
    }
    Pending& next = pending(busName);
    // Queued like a changed Position property, so it takes its turn among the other changes and
    // applyPlayerProperties() converts it to seconds. The cast gives it one of the two types
    // numberOf() accepts.
    if (!next.read) next.player.insert(QStringLiteral("Position"), qlonglong(*position));
}

// Sends without waiting. A failure is logged and not passed to the caller, and no player state is
// changed here.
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

// Play, Pause, Next and Previous are MPRIS method names already and are sent as they stand; Rate,
// Shuffle and LoopStatus are properties and go through Set. The conversions fix the D-Bus type, so
// a Rate held as an integer still leaves as a double. An unknown command is ignored.
void MprisNowPlayingSource::deliver(const NowPlayingPlayer& player, const QString& command, const QVariant& value)
{
    const QString& name = player.busName;
    auto setProperty = [&](const QString& property, const QVariant& v) {
        // Set expects its value inside a D-Bus variant; a bare value would go out under its own
        // type and not fit the method's signature.
        call(name, propertiesInterface, QStringLiteral("Set"), {playerInterface, property, QVariant::fromValue(QDBusVariant(v))});
    };
    if (command == QLatin1String("Play") || command == QLatin1String("Pause") || command == QLatin1String("Next")
        || command == QLatin1String("Previous")) {
        call(name, playerInterface, command, {});
    } else if (command == QLatin1String("Rate")) {
        setProperty(QStringLiteral("Rate"), value.toDouble());
    } else if (command == QLatin1String("SetPosition")) {
        // The track ID says which track the position is meant for, so that a player which has
        // moved on to another one can ignore the call.
        call(name, playerInterface, command,
             {QVariant::fromValue(QDBusObjectPath(player.trackId)), qlonglong(Mpris::toMicroseconds(value.toDouble()))});
    } else if (command == QLatin1String("Seek")) {
        // Seek takes an offset from the current position, negative to go back, where SetPosition
        // takes an absolute one.
        call(name, playerInterface, command, {qlonglong(Mpris::toMicroseconds(value.toDouble()))});
    } else if (command == QLatin1String("Shuffle")) {
        setProperty(QStringLiteral("Shuffle"), value.toBool());
    } else if (command == QLatin1String("LoopStatus")) {
        setProperty(QStringLiteral("LoopStatus"), value.toString());
    }
}

// Players do not signal Position as it advances, so the stored value grows old during playback and
// a current one has to be asked for. If the reply is an error or holds no usable position,
// `answer` gets the position known when the question was sent. It is not called if this source is
// destroyed first.
void MprisNowPlayingSource::freshPosition(const NowPlayingPlayer& player, Answer<double> answer)
{
    QDBusMessage get = QDBusMessage::createMethodCall(player.busName, objectPath, propertiesInterface, QStringLiteral("Get"));
    get << playerInterface << QStringLiteral("Position");
    get.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answer, known = player.position] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        std::optional<QVariant> position;
        if (reply.type() == QDBusMessage::ReplyMessage)
            position = Mpris::property(reply.arguments().value(0), Mpris::Interface::player, QStringLiteral("Position"));
        answer(position ? std::max(0.0, position->toDouble() / 1e6) : known);
    });
}
