#pragma once

#include "Platform/AudioCapture/AudioCapture.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/Observable.h"

#include <QHash>
#include <QSet>
#include <QObject>

#include <memory>
#include <optional>

class MediaManager;
class Processes;
class Scheduler;
class SettingsStore;
class SystemEvents;

// The audio-capture permission and the live spectrum the waveform can show: a
// tap on the process that plays the now-playing audio, feeding an analyzer
// whose band levels each waveform's observer reads. Owners and observers are
// identities the waveform's sessions hand in.
class AudioManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(AudioPermissionStatus authorizationStatus READ authorizationStatus NOTIFY authorizationStatusChanged)
public:
    enum class AudioPermissionStatus { notDetermined, denied, authorized };
    Q_ENUM(AudioPermissionStatus)

    struct Collaborators {
        AudioCapture& capture;
        SettingsStore& settings;
        Scheduler& scheduler;
        Workspace& workspace;
        Processes& processes;
        SystemEvents& systemEvents;
        MediaManager* media;
    };
    explicit AudioManager(const Collaborators& c, QObject* parent = nullptr);
    ~AudioManager() override;
    static AudioManager& shared();

    AudioPermissionStatus authorizationStatus() const { return m_authorizationStatus.value(); }
    void requestPermission();
    // Linux has no capture privacy page.
    void openPrivacySettings() {}
    void refreshAuthorizationStatus();

    quintptr makeSpectrumObserver();
    bool addSpectrumObserver(quintptr observer, quintptr owner, qint32 pid);
    void removeSpectrumObserver(quintptr owner);
    QList<float> readSpectrumBands(quintptr observer, int count) const;
    std::optional<qint32> resolveNowPlayingAudioPID() const;

    // What the simulator's State shows.
    std::optional<qint32> spectrumPID() const { return m_spectrumPID; }
    int ownerCount() const { return int(m_activeSpectrumOwners.size()); }
    SpectrumAnalyzer* analyzer() const { return m_spectrumAnalyzer.get(); }

signals:
    void authorizationStatusChanged();

private:
    SpectrumAnalyzer* ensureSpectrum(quintptr owner, qint32 pid);
    void stopSpectrum();
    std::optional<RunningApplication> runningApplication(const QString& bundleIdentifier) const;

    AudioCapture& m_capture;
    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    Workspace& m_workspace;
    Processes& m_processes;
    MediaManager* m_media;
    QSet<quintptr> m_activeSpectrumOwners;
    QHash<quintptr, quintptr> m_spectrumObservers;   // owner -> observer
    std::optional<qint32> m_spectrumPID;
    std::unique_ptr<SpectrumAnalyzer> m_spectrumAnalyzer;
    std::unique_ptr<CaptureTap> m_spectrumTap;
    quintptr m_nextObserver = 1;
    Observable<AudioPermissionStatus> m_authorizationStatus{this, &AudioManager::authorizationStatusChanged,
                                                           AudioPermissionStatus::notDetermined};
};
