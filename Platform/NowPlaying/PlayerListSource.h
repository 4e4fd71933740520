#pragma once

#include "Platform/NowPlaying/NowPlayingSource.h"

#include <QJsonArray>

// One media player as the source keeps it.
struct NowPlayingPlayer {
    enum class Status { playing, paused, stopped };

    QString busName;
    QString identifier;         // the desktop id the application reports
    QString parentIdentifier;   // the application it plays for, when known
    QString identity;           // its name as shown
    std::optional<qint32> pid;
    Status status = Status::stopped;
    QString trackId;
    QString title, artist, album;
    double duration = NowPlayingMetadata::unknown;   // seconds
    double position = 0;                             // seconds
    double rate = 1;
    double minimumRate = 1, maximumRate = 1;
    bool canGoNext = false, canGoPrevious = false;
    bool isExplicit = false;
    QString mediaType;
    QByteArray artworkData;
    QString artworkMIMEType;
    QString artworkURL;
    std::optional<qint64> tier, renderingMode;

    // When it last began and ended playing, in the source's own order of events.
    quint64 enteredPlaying = 0, leftPlaying = 0;

    NowPlayingClient client() const;
    // What a reader of its now-playing information would notice.
    bool sameInfo(const NowPlayingPlayer& other) const;
    bool sameTrack(const NowPlayingPlayer& other) const;
};

// The rules every player-list source shares: which player is current (of the
// playing ones the last to start; else the last to stop; else paused, then
// stopped ones by name), what a change of the list tells observers, and how the
// source's calls and commands map onto players. Subclasses feed the list and
// carry the commands to the players.
class PlayerListSource : public NowPlayingSource {
    Q_OBJECT
public:
    using NowPlayingSource::NowPlayingSource;

    void registerForNotifications() override { m_registered = true; }
    void unregisterForNotifications() override { m_registered = false; }
    bool isRegistered() const override { return m_registered; }

    void sendCommand(quint32 command, const QVariantMap& options) override;
    void sendCommandToClient(quint32 command, const QVariantMap& options,
                             const std::optional<NowPlayingClient>& client, Answer<bool> done) override;
    void setElapsedTime(double seconds) override;
    void setShuffleMode(qint32 mode) override;
    void setRepeatMode(qint32 mode) override;

    void getIsPlaying(Answer<bool> answer) override;
    void getNowPlayingInfo(Answer<std::optional<QVariantMap>> answer) override;
    void getNowPlayingInfoForClient(const NowPlayingClient& client, Answer<std::optional<QVariantMap>> answer) override;
    void getNowPlayingClient(Answer<std::optional<NowPlayingClient>> answer) override;
    void getNowPlayingClients(Answer<std::optional<QList<NowPlayingClient>>> answer) override;
    void getPlaybackQueue(const std::optional<NowPlayingClient>& client, Answer<std::optional<Queue>> answer) override;
    void getSupportedCommands(const std::optional<NowPlayingClient>& client,
                              Answer<std::optional<QList<NowPlayingCommandInfo>>> answer) override;

    // The players in the order the current one is picked; the first is current.
    QList<NowPlayingPlayer> players() const;
    std::optional<NowPlayingPlayer> currentPlayer() const;
    // The commands sent to players, oldest first (the last 50): {player, command, value}.
    QJsonArray commands() const { return m_commands; }

    static int stateNumber(NowPlayingPlayer::Status status);

protected:
    // Replaces the whole list, keeping what is known of players that stay, and
    // tells registered observers what changed.
    void setPlayers(QList<NowPlayingPlayer> players);
    void updatePlayer(const NowPlayingPlayer& player);
    void removePlayer(const QString& busName);
    const NowPlayingPlayer* find(const QString& busName) const;

    // Carries one command to a player ("Play", "Pause", "Next", "Previous",
    // "Rate", "SetPosition" (seconds), "Seek" (seconds), "Shuffle", "LoopStatus").
    virtual void deliver(const NowPlayingPlayer& player, const QString& command, const QVariant& value) = 0;
    // The player's position now; the base answers the position it knows.
    virtual void freshPosition(const NowPlayingPlayer& player, Answer<double> answer);
    // Runs on a later turn of the main loop, as every answer of the source does.
    void later(std::function<void()> step);

private:
    void record(const NowPlayingPlayer& player, const QString& command, const QVariant& value);
    void send(const NowPlayingPlayer& player, const QString& command, const QVariant& value = {});
    static QVariantMap info(const NowPlayingPlayer& player, double position);
    static NowPlayingMetadata metadata(const NowPlayingPlayer& player, double position);

    QList<NowPlayingPlayer> m_players;
    quint64 m_events = 0;
    bool m_registered = false;
    QJsonArray m_commands;
};
