#include "Platform/Players/Players.h"

#include "Shared/OutsideText.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayers, "com.pruvelkaston.Orvane.Players")

namespace {
const QString dbusService = QStringLiteral("org.freedesktop.DBus");
const QString dbusPath = QStringLiteral("/org/freedesktop/DBus");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int readTimeoutMs = 2000;
}

// Reads the players' change signals on its own thread and hands the main thread
// what it read.
class MprisChangeReader final : public QObject {
    Q_OBJECT
public:
    explicit MprisChangeReader(MprisPlayers& players) : m_players(players) {}

public slots:
    void read(const QDBusMessage& message)
    {
        const QVariantList args = message.arguments();
        std::optional<Mpris::Properties> changed;
        QStringList invalidated;
        if (message.signature() == QLatin1String("sa{sv}as")) {
            if (args.at(0).toString() != Mpris::playerInterface) return;
            changed = Mpris::properties(args.at(1), Mpris::Interface::player);
            invalidated = Mpris::propertyNames(args.at(2), Mpris::Interface::player);
        }
        // The players outlive this thread's work: they stop it before they go.
        MprisPlayers* players = &m_players;
        QMetaObject::invokeMethod(
            players,
            [players, sender = message.service(), signature = message.signature(), changed, invalidated] {
                players->propertiesChanged(sender, signature, changed, invalidated);
            },
            Qt::QueuedConnection);
    }

private:
    MprisPlayers& m_players;
};

MprisPlayers::MprisPlayers(QDBusConnection bus) : m_bus(std::move(bus)), m_mistypes(lcPlayers())
{
    if (!m_bus.isConnected()) {
        qCWarning(lcPlayers) << "no session bus; players are not followed";
        return;
    }
    m_readerThread = new QThread(this);
    m_readerThread->setObjectName(QStringLiteral("com.pruvelkaston.Orvane.Players.changes"));
    m_reader = new MprisChangeReader(*this);
    m_reader->moveToThread(m_readerThread);
    m_readerThread->start();
    m_bus.connect(QString(), Mpris::path, propertiesInterface, QStringLiteral("PropertiesChanged"), m_reader,
                  SLOT(read(QDBusMessage)));
}

MprisPlayers::~MprisPlayers()
{
    if (!m_readerThread) return;
    m_bus.disconnect(QString(), Mpris::path, propertiesInterface, QStringLiteral("PropertiesChanged"), m_reader,
                     SLOT(read(QDBusMessage)));
    m_readerThread->quit();
    m_readerThread->wait();
    delete m_reader;
}

void MprisPlayers::follow(PlayerLink& followed)
{
    if (!m_bus.isConnected()) return;
    m_bus.connect(dbusService, dbusPath, dbusService, QStringLiteral("NameOwnerChanged"), {followed.busName()}, QString(),
                  this, SLOT(nameOwnerChanged(QString, QString, QString)));
    QDBusMessage ask = QDBusMessage::createMethodCall(dbusService, dbusPath, dbusService, QStringLiteral("GetNameOwner"));
    ask << followed.busName();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, readTimeoutMs), this);
    const QString name = followed.busName();
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, name] {
        watcher->deleteLater();
        QDBusPendingReply<QString> reply = *watcher;
        if (!reply.isError() && !reply.value().isEmpty()) gainOwner(Players::link(name), reply.value());
    });
}

void MprisPlayers::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    PlayerLink& target = link(name);
    if (newOwner.isEmpty()) {
        m_namedOwners.remove(name);
        target.setOwner(QString(), std::nullopt);
        return;
    }
    gainOwner(target, newOwner);
}

void MprisPlayers::gainOwner(PlayerLink& target, const QString& owner)
{
    m_namedOwners.insert(target.busName(), owner);
    if (target.owner() == owner) return;
    QDBusMessage ask = QDBusMessage::createMethodCall(dbusService, dbusPath, dbusService,
                                                      QStringLiteral("GetConnectionUnixProcessID"));
    ask << owner;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, readTimeoutMs), this);
    const QString name = target.busName();
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, name, owner] {
        watcher->deleteLater();
        QDBusPendingReply<uint> pid = *watcher;
        // The name may have moved on (or left) while the bus looked up the process.
        if (m_namedOwners.value(name) != owner) return;
        PlayerLink& player = link(name);
        player.setOwner(owner, pid.isError() ? std::nullopt : std::optional<qint32>(qint32(pid.value())));
        QDBusMessage getAll = QDBusMessage::createMethodCall(owner, Mpris::path, propertiesInterface,
                                                             QStringLiteral("GetAll"));
        getAll << Mpris::playerInterface;
        auto* read = new QDBusPendingCallWatcher(m_bus.asyncCall(getAll, readTimeoutMs), this);
        connect(read, &QDBusPendingCallWatcher::finished, this, [this, read, name, owner] {
            read->deleteLater();
            const QDBusMessage reply = read->reply();
            if (reply.type() != QDBusMessage::ReplyMessage) {
                // No Player interface, or no answer in time: the player is not ready.
                qCInfo(lcPlayers) << name << "did not answer its first read:" << reply.errorName();
                return;
            }
            const auto properties = Mpris::properties(reply.arguments().value(0), Mpris::Interface::player);
            if (!properties) {
                m_mistypes.report(name, {QStringLiteral("GetAll (%1)").arg(reply.signature())});
                return;
            }
            m_mistypes.report(name, properties->mistyped);
            link(name).setReadProperties(owner, properties->values);
        });
    });
}

void MprisPlayers::propertiesChanged(const QString& sender, const QString& signature,
                                     const std::optional<Mpris::Properties>& changed, const QStringList& invalidated)
{
    // Only a followed name's owner is listened to.
    for (PlayerLink* player : links()) {
        if (!player->hasOwner() || player->owner() != sender) continue;
        if (!changed) {
            m_mistypes.report(player->busName(), {QStringLiteral("PropertiesChanged (%1)").arg(signature)});
            continue;
        }
        m_mistypes.report(player->busName(), changed->mistyped);
        player->applyChanged(sender, changed->values, invalidated);
    }
}

std::optional<QVariantMap> MprisPlayers::readProperties(const QString& busName, int timeoutMs) const
{
    QDBusMessage getAll = QDBusMessage::createMethodCall(busName, Mpris::path, propertiesInterface,
                                                         QStringLiteral("GetAll"));
    getAll << Mpris::playerInterface;
    const QDBusMessage reply = m_bus.call(getAll, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    auto properties = Mpris::properties(reply.arguments().value(0), Mpris::Interface::player);
    if (!properties) {
        m_mistypes.report(busName, {QStringLiteral("GetAll (%1)").arg(reply.signature())});
        return std::nullopt;
    }
    m_mistypes.report(busName, properties->mistyped);
    return properties->values;
}

QStringList MprisPlayers::playerNames(int timeoutMs) const
{
    QDBusMessage ask = QDBusMessage::createMethodCall(dbusService, dbusPath, dbusService, QStringLiteral("ListNames"));
    const QDBusMessage reply = m_bus.call(ask, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    QStringList names;
    for (const QString& name : reply.arguments().constFirst().toStringList())
        if (name.startsWith(Mpris::prefix)) names.append(name);
    names.sort();
    // Nobody plays on more players than a list shows.
    return names.mid(0, OutsideText::maximumCount);
}

std::optional<qint32> MprisPlayers::playerPid(const QString& busName, int timeoutMs) const
{
    QDBusMessage ask = QDBusMessage::createMethodCall(dbusService, dbusPath, dbusService,
                                                      QStringLiteral("GetConnectionUnixProcessID"));
    ask << busName;
    const QDBusMessage reply = m_bus.call(ask, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return qint32(reply.arguments().constFirst().toUInt());
}

void MprisPlayers::send(const QString& busName, const QString& interface, const QString& method,
                        const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(busName, Mpris::path, interface, method);
    message.setArguments(arguments);
    message.setAutoStartService(false);
    m_bus.asyncCall(message, readTimeoutMs);
}

void MprisPlayers::writeProperty(const QString& busName, const QString& property, const QVariant& value)
{
    QDBusMessage message = QDBusMessage::createMethodCall(busName, Mpris::path, propertiesInterface,
                                                          QStringLiteral("Set"));
    message << Mpris::playerInterface << property << QVariant::fromValue(QDBusVariant(value));
    message.setAutoStartService(false);
    m_bus.asyncCall(message, readTimeoutMs);
}

#include "MprisPlayers.moc"
