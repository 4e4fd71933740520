#pragma once

#include "Platform/NowPlaying/PlayerListSource.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>

// Players that exist only in memory, set as a whole from JSON (the helper's
// SetPlayers). Commands are recorded and act on the simulated player as a
// well-behaved player would. A playing player's position runs on with the wall
// clock, at its rate, as a real player's does; a run on a virtual clock holds it,
// since the application's time there is not the helper's.
class SimulatedNowPlayingSource final : public PlayerListSource {
    Q_OBJECT
public:
    explicit SimulatedNowPlayingSource(bool positionsRun = false);

    // Replaces the players; on a malformed entry nothing changes and `error`
    // names the field ("[1].status").
    bool setPlayersFromJson(const QJsonArray& players, QString* error);
    void replacePlayers(const QList<NowPlayingPlayer>& players) { anchor(players); setPlayers(players); }

    // A player's identifier: its desktop entry, else the bus name's last part
    // without an ".instance<digits>" suffix.
    static QString identifierFor(const QString& busName, const QString& desktopEntry);

    // The position the player reports now.
    double positionNow(const NowPlayingPlayer& player) const;

protected:
    void deliver(const NowPlayingPlayer& player, const QString& command, const QVariant& value) override;
    void freshPosition(const NowPlayingPlayer& player, Answer<double> answer) override;

private:
    // Every position given to the list is anchored then; a playing one runs on from there.
    void anchor(const QList<NowPlayingPlayer>& players);

    const bool m_positionsRun;
    QElapsedTimer m_clock;
    QHash<QString, qint64> m_anchoredAt;   // bus name -> m_clock's milliseconds
};
