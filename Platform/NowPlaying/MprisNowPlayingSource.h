#pragma once

#include "Platform/NowPlaying/PlayerListSource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>

// The players of the session bus (org.mpris.MediaPlayer2.*), read through their
// properties and change signals. A player that does not answer within 2 s
// counts as nothing.
class MprisNowPlayingSource final : public PlayerListSource {
    Q_OBJECT
public:
    static constexpr int answerTimeoutMs = 2000;
    explicit MprisNowPlayingSource(QDBusConnection bus, QObject* parent = nullptr);

    // Reads one player's properties into a player record (the parts MPRIS gives).
    static NowPlayingPlayer playerFromProperties(const QString& busName, const QVariantMap& root,
                                                 const QVariantMap& player, std::optional<qint32> pid);
    // Applies the Player interface's properties to a record.
    static void applyPlayerProperties(NowPlayingPlayer& player, const QVariantMap& properties);

protected:
    void deliver(const NowPlayingPlayer& player, const QString& command, const QVariant& value) override;
    void freshPosition(const NowPlayingPlayer& player, Answer<double> answer) override;

private slots:
    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void onPropertiesChanged(const QDBusMessage& message);
    void onSeeked(const QDBusMessage& message);

private:
    void listPlayers();
    void readPlayer(const QString& busName, const QString& owner);
    QString busNameOf(const QString& uniqueName) const;
    void call(const QString& busName, const QString& interface, const QString& method, const QVariantList& args);

    QDBusConnection m_bus;
    QHash<QString, QString> m_owners;        // player bus name -> its owner's unique name
    QHash<QString, quint64> m_generations;   // player bus name -> the read that counts
    quint64 m_reads = 0;
};
