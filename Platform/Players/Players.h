#pragma once

#include "Platform/Platform.h"
#include "Platform/Players/MprisValues.h"

#include <QDBusConnection>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

class Players;

// The MPRIS names and interfaces the player links speak.
namespace Mpris {
inline const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
inline const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
}

// One MPRIS player as the application follows it, by its bus name. Lives on the
// main thread: it mirrors the player's properties from the first GetAll and from
// PropertiesChanged sent by the name's current owner, so the main thread reads
// the player's state without ever waiting on it.
class PlayerLink : public QObject {
    Q_OBJECT
public:
    PlayerLink(const QString& busName, Players& players, QObject* parent = nullptr);

    QString busName() const { return m_busName; }
    // The current owner's unique name; empty while nobody owns the name.
    QString owner() const { return m_owner; }
    bool hasOwner() const { return !m_owner.isEmpty(); }
    // The current owner answered GetAll on the Player interface.
    bool isReady() const { return m_ready; }
    // The Player interface's properties as last reported (from the bus, each of the type MPRIS names: MprisValues.h).
    QVariantMap properties() const { return m_properties; }
    QVariant property(const QString& name) const { return m_properties.value(name); }
    std::optional<qint32> pid() const { return m_pid; }

    // Commands are sent without waiting for the player.
    void call(const QString& method, const QVariantList& arguments = {});
    void raise();
    void write(const QString& property, const QVariant& value);
    // The commands sent, the last 20, oldest first.
    QStringList calls() const { return m_calls; }

    // Called by the player source.
    void setOwner(const QString& owner, std::optional<qint32> pid);
    void setReadProperties(const QString& owner, const QVariantMap& properties);
    void applyChanged(const QString& sender, const QVariantMap& changed, const QStringList& invalidated);

signals:
    // The name gained or lost its owner.
    void ownerChanged();
    // The current owner answered its first GetAll; properties() holds the answer.
    void becameReady();
    // A change sent by the current owner, already merged into properties().
    void propertiesChanged(const QVariantMap& changed);

private:
    void record(const QString& text);
    QString m_busName;
    Players& m_players;
    QString m_owner;
    bool m_ready = false;
    std::optional<qint32> m_pid;
    QVariantMap m_properties;
    QStringList m_calls;
};

// The MPRIS players on the session bus. Links are made on first use and kept.
// The read, list and send operations are safe from any thread and bounded by
// the given time-out: the player reads of the now-playing model run on worker
// threads and never on the main thread.
class Players : public QObject {
    Q_OBJECT
public:
    static std::unique_ptr<Players> create(Platform::Mode mode);

    PlayerLink& link(const QString& busName);
    QList<PlayerLink*> links() const { return m_links.values(); }

    // The Player interface's properties, or none when the player does not answer in time.
    virtual std::optional<QVariantMap> readProperties(const QString& busName, int timeoutMs) const = 0;
    // The org.mpris.MediaPlayer2.* names that have an owner.
    virtual QStringList playerNames(int timeoutMs) const = 0;
    // The owner's process of a player name; none when unknown.
    virtual std::optional<qint32> playerPid(const QString& busName, int timeoutMs) const = 0;
    // A method of the Player (or, for Raise, the root) interface, without waiting.
    virtual void send(const QString& busName, const QString& interface, const QString& method,
                      const QVariantList& arguments) = 0;
    virtual void writeProperty(const QString& busName, const QString& property, const QVariant& value) = 0;

protected:
    // Starts following a new link's name.
    virtual void follow(PlayerLink& link) = 0;

private:
    QHash<QString, PlayerLink*> m_links;
};

class MprisChangeReader;

// The players of the session bus (or of the bus a test hands in). Their change
// signals are read on a thread of the links' own, so a value of megabytes is
// converted there; the main thread gets only what MPRIS names, cut.
class MprisPlayers final : public Players {
    Q_OBJECT
public:
    explicit MprisPlayers(QDBusConnection bus = QDBusConnection::sessionBus());
    ~MprisPlayers() override;

    std::optional<QVariantMap> readProperties(const QString& busName, int timeoutMs) const override;
    QStringList playerNames(int timeoutMs) const override;
    std::optional<qint32> playerPid(const QString& busName, int timeoutMs) const override;
    void send(const QString& busName, const QString& interface, const QString& method,
              const QVariantList& arguments) override;
    void writeProperty(const QString& busName, const QString& property, const QVariant& value) override;

protected:
    void follow(PlayerLink& link) override;

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    friend class MprisChangeReader;
    // A change signal as the reader read it: none when its arguments have another shape.
    void propertiesChanged(const QString& sender, const QString& signature,
                           const std::optional<Mpris::Properties>& changed, const QStringList& invalidated);
    void gainOwner(PlayerLink& link, const QString& owner);
    QDBusConnection m_bus;
    QThread* m_readerThread = nullptr;
    MprisChangeReader* m_reader = nullptr;
    // Per followed name, the owner the bus named last: an answer about an earlier one is stale.
    QHash<QString, QString> m_namedOwners;
    mutable Mpris::MistypeLog m_mistypes;
};

// The simulated players: one list, driven by the simulator control (and by the
// simulated system source), seen by the links as a bus would show it.
class SimulatedPlayers final : public Players {
    Q_OBJECT
public:
    struct Player {
        QString busName;
        QString desktopEntry;
        QString identity;
        std::optional<qint32> pid;
        bool ready = true;           // false: the player owns its name but does not answer yet
        QVariantMap properties;      // the Player interface (PlaybackStatus, Metadata, Position in µs, ...)
        bool canRaise = true;
        QString owner;               // assigned when the player joins
    };

    SimulatedPlayers();

    // Adds or changes one player from SetMprisPlayer's JSON; fails with the field's name.
    bool setPlayerFromJson(const QJsonObject& object, QString* error);
    void setPlayer(Player player);
    void removePlayer(const QString& busName);
    // SetNowPlaying's player: org.mpris.MediaPlayer2.<bundleIdentifier>, replacing
    // the one an earlier call set; null (an empty object) removes it.
    bool setNowPlayingPlayer(const QJsonObject& nowPlaying, QString* error);
    std::optional<Player> player(const QString& busName) const;
    // The whole list in the helper's SetPlayers shape.
    QJsonArray playersJson() const;
    // What was sent to the players, as "<busName> <method>", oldest first.
    QStringList sent() const
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }

    std::optional<QVariantMap> readProperties(const QString& busName, int timeoutMs) const override;
    QStringList playerNames(int timeoutMs) const override;
    std::optional<qint32> playerPid(const QString& busName, int timeoutMs) const override;
    void send(const QString& busName, const QString& interface, const QString& method,
              const QVariantList& arguments) override;
    void writeProperty(const QString& busName, const QString& property, const QVariant& value) override;

signals:
    // After every change of the list (the lead forwards the list to the helper from here).
    void playersChanged();

protected:
    void follow(PlayerLink& link) override;

private:
    void changeProperties(const QString& busName, const QVariantMap& changed);
    mutable std::mutex m_mutex;   // the reads come from worker threads
    QList<Player> m_players;
    QString m_nowPlayingBusName;
    QStringList m_sent;
    int m_nextOwner = 1;
};
