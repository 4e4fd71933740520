#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The application's one player of sound effects. This first form only answers
// the calls its owners make; playback arrives with the sound output service.
class SoundManager : public QObject {
    Q_OBJECT
public:
    // Handle of a started sound; it owns nothing and stopping an ended one does nothing.
    struct Playback {
        double startDelay = 0.0;
        QString name;
        quint64 playerId = 0;
    };

    explicit SoundManager(QObject* parent = nullptr);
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
};
