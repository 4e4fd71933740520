#pragma once

#include "Platform/AudioOutput/AudioOutput.h"

#include <QByteArray>
#include <QHash>

#include <mutex>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_sink_info;

// The default sink of the sound server over libpulse (PulseAudio, or PipeWire's
// PulseAudio service). A threaded main loop follows the server; a mirror of the
// default sink is handed to the main thread. Without a server there is no device
// and the context waits for one to appear.
class PulseAudioOutput final : public AudioOutput {
    Q_OBJECT
public:
    PulseAudioOutput();
    ~PulseAudioOutput() override;

    std::optional<AudioOutputDevice> defaultDevice() const override { return m_mirror; }
    bool hasDescribedDefaultDevice() const override { return m_hasDescribed; }
    void setVolume(const QString& uid, float level) override;
    void setMuted(const QString& uid, bool muted) override;

    // The transport of a sink from its properties and active port.
    static QString transportFor(const QString& bus, const QString& formFactor, const QString& port);

    // What the server says of one sink.
    struct SinkFacts {
        quint32 index = 0;
        QString name;
        QString description;
        QHash<QString, QString> properties;
        QString activePort;
    };
    // The device a sink stands for: its uid written so that the connectivity
    // model's recognisers work ("aa-bb-cc-dd-ee-ff:output" for Bluetooth, the
    // built-in roles' names, else the sink name), its transport and model uid.
    // A Bluetooth model uid needs the device's modalias, which BlueZ knows.
    static AudioOutputDevice deviceFromSink(const SinkFacts& sink, const QString& bluetoothModalias = {});
    // The Bluetooth address a sink names, written "aa-bb-cc-dd-ee-ff"; empty when none.
    static QString bluetoothAddress(const QHash<QString, QString>& properties);
    // "bluetooth:v004Cp2014d0100" → "2014 004c"; empty when it is not a Bluetooth modalias.
    static QString modelUIDFromModalias(const QString& modalias);

private:
    void connectContext();
    void requestServerInfo();
    void requestSink(const QByteArray& name);
    void publish(std::optional<AudioOutputDevice> device);
    void applyMirror(const std::optional<AudioOutputDevice>& device);
    // Fills a Bluetooth device's model uid from BlueZ (main thread).
    std::optional<AudioOutputDevice> withBluetoothModel(std::optional<AudioOutputDevice> device);

    static void onContextState(pa_context* context, void* self);
    static void onSubscription(pa_context* context, int type, quint32 index, void* self);
    static void onSinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    // Loop-thread state: the default sink's name and index.
    QByteArray m_defaultSinkName;
    quint32 m_defaultSinkIndex = quint32(-1);
    bool m_loggedNoServer = false;
    // The channel volumes of the default sink, so that a write keeps the balance.
    std::mutex m_volumeLock;
    QByteArray m_volumeSinkName;
    QString m_volumeUid;   // the uid the default sink is known by
    QByteArray m_channelVolumes;   // a pa_cvolume, byte for byte
    // Main-thread mirror, and the device as the server described it.
    std::optional<AudioOutputDevice> m_mirror;
    std::optional<AudioOutputDevice> m_described;
    bool m_hasDescribed = false;
    bool m_watchesBluetooth = false;
};
