#pragma once

#include "Platform/SoundOutput/SoundOutput.h"
#include "Runtime/SerialQueue.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <map>
#include <optional>

class Scheduler;

// The application's one player of sound effects: a pool of one-shot players per
// sound name, reusable players for the volume feedback (driven on their own
// queue), and alert sounds loaded once as handles that their owners play.
class SoundManager : public QObject {
    Q_OBJECT
public:
    // Handle of a started sound; it owns nothing and stopping an ended one does nothing.
    struct Playback {
        double startDelay = 0.0;
        QString name;
        quint64 playerId = 0;
        QPointer<SoundManager> manager;
    };

    static constexpr int maxInstancesPerSound = 5;
    static constexpr float defaultVolume = 0.6f;

    SoundManager(SoundOutput& output, Scheduler& scheduler, QObject* parent = nullptr);
    explicit SoundManager(QObject* parent = nullptr);
    ~SoundManager() override;
    static SoundManager& shared();

    std::optional<Playback> play(const QString& name, const QString& ext, std::optional<float> volume = {},
                                 double delay = 0.0);
    void playOneShot(const QString& name, const QString& ext, std::optional<float> volume = {});
    void stop(const QString& name, double fadeDuration);
    void stopPlayer(const QString& name, quint64 playerId);
    void preloadReusableSound(const QString& name, const QString& ext, std::optional<float> volume = {});
    void playReusableSound(const QString& name, const QString& ext, std::optional<float> volume = {});
    void loadAlertSound(const QString& name, const QString& ext);
    // The alert's handle when it was loaded; an owner plays only a loaded alert.
    std::optional<quint32> soundID(const QString& name) const;
    // What an alert's owner does: play the loaded alert of that name, else nothing.
    void playAlertSound(const QString& name);

    // Where a sound name's file is: the alerts are sounds of the desktop's sound
    // theme, the others ship with the application. None for an unknown name.
    static std::optional<QUrl> resourceUrl(const QString& name);
    // The pooled players of a name, oldest first (the name stays once it was used).
    std::optional<QList<quint64>> pooledPlayers(const QString& name) const;
    // Runs `done` on the main thread once the reusable-sound queue has run what was queued.
    void afterQueuedWork(std::function<void()> done);

private:
    void registerPlayer(SoundOutput::PlayerId player, const QString& name);
    void handleFinished(SoundOutput::PlayerId player, bool successfully);
    SoundOutput::PlayerId makeReusablePlayer(const QString& name, const QString& ext, float volume);

    SoundOutput& m_output;
    Scheduler& m_scheduler;
    QHash<QString, QList<SoundOutput::PlayerId>> m_audioPlayers;
    QHash<QString, quint32> m_soundIDs;
    // Touched only on the queue.
    std::map<QString, SoundOutput::PlayerId> m_reusablePlayers;
    SerialQueue m_reusableSoundQueue;
};
