#pragma once

#include "Orvane/NowPlaying/HelperLink.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>

class Scheduler;

// The helper as an in-process stand-in, with no bus: it answers the helper's
// methods from the one simulated player and sends the ClientProtocol callbacks
// as the helper would, each on a later turn of the scheduler as over the bus.
class SimulatedHelperProxy : public HelperLink {
    Q_OBJECT
public:
    struct Player {
        QString bundleIdentifier;   // the player's desktop id, as the helper reports it
        QString title, artist, album;
        double duration = 0;
        double elapsed = 0;
        double rate = 1;
        bool playing = false;
        QByteArray artwork;         // encoded image bytes; empty without artwork
        std::optional<qint32> pid;
        bool isExplicit = false;
        QString mediaType;
        bool canGoPrevious = true, canGoNext = true, canChangeRate = false;
    };

    explicit SimulatedHelperProxy(Scheduler& scheduler, QObject* parent = nullptr);

    // The player of the system's source; nullopt removes it. Sends the callbacks
    // that the change implies to an observing client.
    void setPlayer(const std::optional<Player>& player);
    const std::optional<Player>& player() const { return m_player; }
    // Parses SetNowPlaying's JSON object; a field of the wrong type fails with its name.
    static std::optional<Player> playerFromJson(const QJsonObject& object, QString* error);
    bool isObserving() const { return m_observing; }

    bool isOwnerVerified() const override { return true; }
    void ping(Reply<QString> reply) override;
    bool playPause() override;
    bool previousTrack() override;
    bool nextTrack() override;
    void getSeekerPosition(Reply<Dictionary> reply) override;
    bool setPlayerPosition(double seconds) override;
    bool setPlaybackRate(double rate) override;
    bool setShuffleMode(qint64 mode) override;
    bool setRepeatMode(qint64 mode) override;
    void getIsPlaying(Reply<bool> reply) override;
    void getNowPlayingInfo(Reply<Dictionary> reply, NoReply noReply = {}) override;
    void getNowPlayingInfoForBundleIdentifier(const QString& bundleIdentifier, Reply<Dictionary> reply) override;
    void getNowPlayingSource(Reply<Dictionary> reply) override;
    void getNowPlayingBundle(Reply<QString> reply) override;
    void checkSupportedCommands(Reply<Dictionary> reply) override;
    void checkSupportedCommandsForBundleIdentifier(const QString& bundleIdentifier, Reply<Dictionary> reply) override;
    bool startNowPlayingObservation() override;
    bool stopNowPlayingObservation() override;
    bool postLockScreenWidgetIsShown() override;
    bool postLockScreenWidgetIsHidden() override;
    void installUpdateWithZipPath(const QString& zipPath, const QString& appBundlePath,
                                 Reply<bool, QString> reply) override;

protected:
    // Runs on a later turn, as a reply over the bus would.
    void later(std::function<void()> step);
    Dictionary info() const;
    Dictionary commands() const;

private:
    Scheduler& m_scheduler;
    std::optional<Player> m_player;
    bool m_observing = false;
};
