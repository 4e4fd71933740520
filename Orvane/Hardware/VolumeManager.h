#pragma once

#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AudioOutput;
class NotchCoordinator;
class QJSEngine;
class QQmlEngine;
class Scheduler;
class SettingsStore;
class SoundManager;

// The system's output volume: an observable copy of the default output device's
// volume and mute for the views, the key steps and the mute toggle, and the
// volume heads-up display on the notch of the display that plays the sound.
class VolumeManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(float volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(float actualVolume READ actualVolume NOTIFY actualVolumeChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(bool canControlVolume READ canControlVolume NOTIFY canControlVolumeChanged)
    Q_PROPERTY(bool isDraggingSlider READ isDraggingSlider WRITE setIsDraggingSlider NOTIFY isDraggingSliderChanged)
public:
    VolumeManager(AudioOutput& audioDevices, SettingsStore& settings, Scheduler& scheduler, SoundManager& sounds,
                  QObject* parent = nullptr);
    // On the platform's output service, the shared settings and scheduler.
    explicit VolumeManager(QObject* parent = nullptr);
    static VolumeManager& shared();
    static VolumeManager* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    static constexpr const char* volumeFeedbackPreferenceKey = "com.apple.sound.beep.feedback";
    static constexpr const char* volumeFeedbackSoundName = "volume";
    static constexpr const char* volumeFeedbackSoundType = "caf";
    static constexpr double edgeDuration = 1.0;

    float volume() const { return m_volume.value(); }
    float actualVolume() const { return m_actualVolume.value(); }
    bool isMuted() const { return m_isMuted.value(); }
    bool canControlVolume() const { return m_canControlVolume.value(); }
    bool isDraggingSlider() const { return m_isDraggingSlider.value(); }
    void setIsDraggingSlider(bool dragging) { m_isDraggingSlider.set(dragging); }

    // Whether a volume HUD may be shown now.
    bool isAllowed() const;
    // Re-reads the default output device into the observable state.
    void refresh();
    // Shows the level at once and writes it to the device.
    void setVolume(float level);
    // One key step; true when it was made at the end of the range and allowEdge is set.
    bool adjustVolume(float delta, bool allowEdge);
    void toggleMute();
    void updateVolumeState(float volume, bool isMuted);
    void updateVolumeState(float actualVolume, float volume, bool isMuted);
    bool isSystemVolumeFeedbackEnabled() const;
    void showHUD(bool requireControl, bool ignoreClosingWindow, bool useEdgeDuration);

    // A level reported from outside, shown as it is (clamped; not a number: 0).
    void apply(float volume, bool muted) { updateVolumeState(volume, muted); }

    // Where the HUD goes (the shared coordinator unless a test gives one).
    void setCoordinator(NotchCoordinator* coordinator) { m_coordinator = coordinator; }
    // Whether the session is locked, and whether the lock screen's now-playing widget is
    // hidden: the shared lock and now-playing models unless a test gives others.
    std::function<bool()> isLocked;
    std::function<bool()> isNowPlayingWidgetHidden;

    // For tests: the pending device write and re-read.
    bool hasPendingWrite() const { return m_volumeWriteTask.isValid() && !m_volumeWriteTask.isFinished(); }

signals:
    void volumeChanged();
    void actualVolumeChanged();
    void isMutedChanged();
    void canControlVolumeChanged();
    void isDraggingSliderChanged();
    // The device reported a change of its volume or mute (any writer's).
    void deviceStateNotified();

private:
    void observeAudioDevices();
    void handleDefaultOutputDeviceChange();
    void resetVolumeState();
    void presentHUD(double duration, bool ignoreClosingWindow);
    NotchCoordinator& coordinator() const;

    AudioOutput& m_audioDevices;
    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    SoundManager& m_sounds;
    TaskHandle m_volumeWriteTask;
    TaskHandle m_outputDeviceSyncTask;
    quint64 m_outputDeviceSyncGeneration = 0;
    NotchCoordinator* m_coordinator = nullptr;

    Observable<float> m_volume{this, &VolumeManager::volumeChanged, 1.0f};
    Observable<float> m_actualVolume{this, &VolumeManager::actualVolumeChanged, 1.0f};
    Observable<bool> m_isMuted{this, &VolumeManager::isMutedChanged, false};
    Observable<bool> m_canControlVolume{this, &VolumeManager::canControlVolumeChanged, false};
    Observable<bool> m_isDraggingSlider{this, &VolumeManager::isDraggingSliderChanged, false};
};

// Registers the simulator's SetVolume and SetOutputDevice, and the State key "volume".
void installVolumeSimulator();
