#pragma once

#include "Platform/Platform.h"

#include <QHash>
#include <QObject>
#include <QUrl>

#include <memory>
#include <mutex>
#include <optional>

// Plays sound files. A player lives on the thread that made it and is used only
// there; `finished` reports its end on that thread.
class SoundOutput : public QObject {
    Q_OBJECT
public:
    using PlayerId = quint64;

    // 0 and a reason when the file cannot be played. `isShort` picks the low-latency
    // player meant for short, often repeated effects.
    virtual PlayerId createPlayer(const QString& name, const QUrl& url, bool isShort, QString* error) = 0;
    virtual void setVolume(PlayerId player, float volume) = 0;
    // Moves the volume to `volume` over `seconds`; the player keeps running.
    virtual void fadeVolume(PlayerId player, float volume, double seconds) = 0;
    // Starts after `delay` seconds (0: at once).
    virtual void play(PlayerId player, double delay) = 0;
    virtual void stop(PlayerId player) = 0;
    virtual void rewind(PlayerId player) = 0;
    // The player is no longer needed.
    virtual void release(PlayerId player) = 0;
    // Seconds on a monotonic clock, for scheduling starts.
    virtual double currentTime() const = 0;

    // Alert sounds: loaded once, kept as handles; status 0 on success.
    virtual quint32 createAlert(const QString& name, const QUrl& url, int* status) = 0;
    virtual void playAlert(quint32 alert) = 0;

    static std::unique_ptr<SoundOutput> create(Platform::Mode mode);

signals:
    void finished(SoundOutput::PlayerId player, bool successfully);
};

// Records what would be heard; a test ends players with `finish`.
class RecordingSoundOutput final : public SoundOutput {
    Q_OBJECT
public:
    PlayerId createPlayer(const QString& name, const QUrl& url, bool isShort, QString* error) override;
    void setVolume(PlayerId player, float volume) override;
    void fadeVolume(PlayerId player, float volume, double seconds) override;
    void play(PlayerId player, double delay) override;
    void stop(PlayerId player) override;
    void rewind(PlayerId player) override;
    void release(PlayerId player) override;
    double currentTime() const override;
    quint32 createAlert(const QString& name, const QUrl& url, int* status) override;
    void playAlert(quint32 alert) override;

    struct Player {
        QString name;
        float volume = 1;
        bool playing = false;
        int plays = 0;
        double fadeSeconds = -1;   // the last fade's duration, -1 for none
        bool released = false;
    };
    struct Played {
        QString name;
        float volume;
        bool operator==(const Played&) const = default;
    };
    // The sounds started (heard at their volume), oldest first.
    QList<Played> played() const;
    std::optional<Player> player(PlayerId id) const;
    int alertCount() const;
    void finish(PlayerId player, bool successfully);

private:
    mutable std::mutex m_lock;   // reusable players are driven from the sound queue
    QHash<PlayerId, Player> m_players;
    QList<Played> m_played;
    QHash<quint32, QString> m_alerts;
    PlayerId m_next = 1;
};
