#pragma once

#include "Platform/NowPlaying/PlayerListSource.h"

#include <QJsonArray>

// Players that exist only in memory, set as a whole from JSON (the helper's
// SetPlayers). Commands are recorded and act on the simulated player as a
// well-behaved player would.
class SimulatedNowPlayingSource final : public PlayerListSource {
    Q_OBJECT
public:
    using PlayerListSource::PlayerListSource;

    // Replaces the players; on a malformed entry nothing changes and `error`
    // names the field ("[1].status").
    bool setPlayersFromJson(const QJsonArray& players, QString* error);
    void replacePlayers(const QList<NowPlayingPlayer>& players) { setPlayers(players); }

    // A player's identifier: its desktop entry, else the bus name's last part
    // without an ".instance<digits>" suffix.
    static QString identifierFor(const QString& busName, const QString& desktopEntry);

protected:
    void deliver(const NowPlayingPlayer& player, const QString& command, const QVariant& value) override;
};
