#pragma once

#include "Platform/SoundOutput/SoundOutput.h"

#include <QElapsedTimer>
#include <QPointer>

// QtMultimedia: QSoundEffect for short effects, QMediaPlayer for the rest
// (Ogg files need GStreamer's base plugins).
class QtSoundOutput final : public SoundOutput {
    Q_OBJECT
public:
    QtSoundOutput();
    ~QtSoundOutput() override;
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

private:
    QObject* object(PlayerId player) const;
    std::mutex m_lock;
    QHash<PlayerId, QPointer<QObject>> m_players;
    PlayerId m_next = 1;
    QElapsedTimer m_clock;
};
