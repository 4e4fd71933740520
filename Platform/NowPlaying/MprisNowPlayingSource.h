#pragma once

#include "Platform/NowPlaying/MprisArtwork.h"
#include "Platform/NowPlaying/PlayerListSource.h"
#include "Platform/Players/MprisValues.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>

// The players of the session bus (org.mpris.MediaPlayer2.*), read through their
// properties and change signals. A player that does not answer within 2 s
// counts as nothing. Every value is read by the type MPRIS names for it. A
// player's changes are gathered and applied once per turn of the event loop,
// and what asks for a fresh read (a new owner, invalidated properties) reads it
// at most once per turn: a player sending thousands of changes at once costs
// one update.
class MprisNowPlayingSource final : public PlayerListSource {
    Q_OBJECT
public:
    static constexpr int answerTimeoutMs = 2000;
    explicit MprisNowPlayingSource(QDBusConnection bus, QObject* parent = nullptr);

protected:
    void deliver(const NowPlayingPlayer& player, const QString& command, const QVariant& value) override;
    void freshPosition(const NowPlayingPlayer& player, Answer<double> answer) override;

private slots:
    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void onPropertiesChanged(const QDBusMessage& message);
    void onSeeked(const QDBusMessage& message);

private:
    // What a player sent since the last turn of the loop.
    struct Pending {
        QVariantMap player;   // the Player interface's changes, later ones over earlier
        QVariantMap root;     // the root interface's
        bool read = false;    // a fresh read replaces the changes
        QString owner;        // the owner to read from, when known
    };

    // Reads one player's properties (as Mpris::properties gives them) into a player record.
    NowPlayingPlayer playerFromProperties(const QString& busName, const QVariantMap& root, const QVariantMap& player,
                                          std::optional<qint32> pid);
    // Applies the Player interface's properties (as Mpris::properties gives them) to a record.
    void applyPlayerProperties(NowPlayingPlayer& player, const QVariantMap& properties);
    // The player left or stopped answering: it is dropped with what is kept for it.
    void dropPlayer(const QString& busName);
    void listPlayers();
    void requestRead(const QString& busName, const QString& owner);
    Pending& pending(const QString& busName);
    void applyPending();
    void readPlayer(const QString& busName, const QString& owner);
    QString busNameOf(const QString& uniqueName) const;
    bool hasRoomFor(const QString& busName) const;
    void call(const QString& busName, const QString& interface, const QString& method, const QVariantList& args);

    QDBusConnection m_bus;
    QHash<QString, QString> m_owners;        // player bus name -> its owner's unique name
    QHash<QString, quint64> m_generations;   // player bus name -> the read that counts
    quint64 m_reads = 0;
    QHash<QString, Pending> m_pending;
    bool m_applyQueued = false;
    Mpris::MistypeLog m_mistypes;
    MprisArtwork::ArtworkFiles m_art;
};
