#pragma once

#include "Platform/AudioOutput/AudioOutput.h"

#include <QByteArray>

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
    void setVolume(const QString& uid, float level) override;
    void setMuted(const QString& uid, bool muted) override;

    // The transport of a sink from its properties and active port.
    static QString transportFor(const QString& bus, const QString& formFactor, const QString& port);

private:
    void connectContext();
    void requestServerInfo();
    void requestSink(const QByteArray& name);
    void publish(std::optional<AudioOutputDevice> device);
    void applyMirror(const std::optional<AudioOutputDevice>& device);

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
    QByteArray m_channelVolumes;   // a pa_cvolume, byte for byte
    // Main-thread mirror.
    std::optional<AudioOutputDevice> m_mirror;
};
