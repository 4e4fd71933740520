#pragma once

#include "Runtime/Observable.h"

#include <QObject>

#include <optional>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The output volume and mute state as the notch's volume HUD shows them. The
// device layer reports into it (apply); views only read.
class VolumeManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(float volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
public:
    explicit VolumeManager(QObject* parent = nullptr);
    static VolumeManager& shared();
    static VolumeManager* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    float volume() const { return m_volume.value(); }
    bool isMuted() const { return m_isMuted.value(); }

    // The volume keys may be handled: enabled, and allowed while a Focus is on or
    // the screen is locked.
    bool isAllowed() const;

    // A level outside 0...1 is clamped; one that is not a number is refused
    // (logged) and the last good level kept.
    void apply(float volume, bool muted);

    // A volume report of the display utility of another maker: the level (0...1)
    // it carried, none without usable values; shown as the volume HUD.
    void handleDisplayUtilityVolume(std::optional<float> level, bool muted);

signals:
    void volumeChanged();
    void isMutedChanged();

private:
    Observable<float> m_volume{this, &VolumeManager::volumeChanged, 0.0f};
    Observable<bool> m_isMuted{this, &VolumeManager::isMutedChanged, false};
};

// Registers the simulator's SetVolume (level 0...1, muted).
void installVolumeSimulator();
