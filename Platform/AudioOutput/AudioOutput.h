#pragma once

#include "Platform/Platform.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// One audio output device as the volume and connectivity models see it.
struct AudioOutputDevice {
    QString uid;
    QString name;
    QString transport = QStringLiteral("builtIn");   // builtIn, bluetooth, bluetoothLE, airPlay, usb, hdmi, displayPort, other
    bool volumeSettable = true;
    float volume = 0.5f;   // the loudest channel, 0...1
    bool muted = false;
    QString modelUID;
    // The sound server's own identity of the device (natively the sink index); 0 when it has none.
    quint32 objectID = 0;

    bool operator==(const AudioOutputDevice&) const = default;
};

// The system's default output device: its volume and mute, and change
// notifications. Signals arrive on the main thread.
class AudioOutput : public QObject {
    Q_OBJECT
public:
    virtual std::optional<AudioOutputDevice> defaultDevice() const = 0;
    // Writes to the device with that uid; the outcome shows only through the
    // device's own notifications.
    virtual void setVolume(const QString& uid, float level) = 0;
    virtual void setMuted(const QString& uid, bool muted) = 0;
    // Whether the default device (or its absence) has been described since start. An
    // output that learns it only later announces it with defaultDeviceChanged.
    virtual bool hasDescribedDefaultDevice() const { return true; }

    static std::unique_ptr<AudioOutput> create(Platform::Mode mode);

signals:
    void defaultDeviceChanged();
    void deviceVolumeChanged(const QString& uid);
    void deviceMuteChanged(const QString& uid);
};

// An output device in memory. Changes made through the simulator arrive as
// another program's would: only through the notifications.
class SimulatedAudioOutput final : public AudioOutput {
    Q_OBJECT
public:
    SimulatedAudioOutput();
    std::optional<AudioOutputDevice> defaultDevice() const override { return m_device; }
    void setVolume(const QString& uid, float level) override;
    void setMuted(const QString& uid, bool muted) override;
    bool hasDescribedDefaultDevice() const override { return m_described; }
    // As a sound server that has not answered yet: no device until the next setDevice.
    void awaitServer()
    {
        m_device.reset();
        m_described = false;
    }

    // Switches the default device (none: no output device).
    void setDevice(const std::optional<AudioOutputDevice>& device);
    // Another program changes the current device's volume and mute.
    void setDeviceState(float volume, bool muted);
    static AudioOutputDevice builtInSpeakers();

    // Every write that reached the device, for tests.
    struct Write {
        QString uid;
        QString what;   // "volume" or "mute"
        double value;
        bool operator==(const Write&) const = default;
    };
    QList<Write> writes;

private:
    std::optional<AudioOutputDevice> m_device;
    bool m_described = true;
};
