#include "Platform/AudioOutput/AudioOutput.h"

#include "Platform/AudioOutput/PulseAudioOutput.h"

#include <algorithm>

std::unique_ptr<AudioOutput> AudioOutput::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedAudioOutput>();
    return std::make_unique<PulseAudioOutput>();
}

SimulatedAudioOutput::SimulatedAudioOutput() : m_device(builtInSpeakers()) {}

AudioOutputDevice SimulatedAudioOutput::builtInSpeakers()
{
    AudioOutputDevice d;
    d.uid = QStringLiteral("BuiltInSpeakerDevice");
    d.name = QStringLiteral("Built-in Speakers");
    d.transport = QStringLiteral("builtIn");
    return d;
}

void SimulatedAudioOutput::setVolume(const QString& uid, float level)
{
    if (!m_device || m_device->uid != uid || !m_device->volumeSettable) return;
    writes.append({uid, QStringLiteral("volume"), level});
    const float clamped = std::clamp(level, 0.0f, 1.0f);
    if (m_device->volume == clamped) return;
    m_device->volume = clamped;
    emit deviceVolumeChanged(uid);
}

void SimulatedAudioOutput::setMuted(const QString& uid, bool muted)
{
    if (!m_device || m_device->uid != uid) return;
    writes.append({uid, QStringLiteral("mute"), muted ? 1.0 : 0.0});
    if (m_device->muted == muted) return;
    m_device->muted = muted;
    emit deviceMuteChanged(uid);
}

void SimulatedAudioOutput::setDevice(const std::optional<AudioOutputDevice>& device)
{
    m_described = true;
    if (m_device == device) return;
    // Another name, transport or model under the same uid is another device to its listeners.
    const bool sameDevice = m_device && device && m_device->uid == device->uid && m_device->name == device->name
        && m_device->transport == device->transport && m_device->modelUID == device->modelUID
        && m_device->objectID == device->objectID;
    const auto before = m_device;
    m_device = device;
    if (!sameDevice) {
        emit defaultDeviceChanged();
        return;
    }
    if (before->volume != device->volume) emit deviceVolumeChanged(device->uid);
    if (before->muted != device->muted) emit deviceMuteChanged(device->uid);
}

void SimulatedAudioOutput::setDeviceState(float volume, bool muted)
{
    if (!m_device) return;
    auto d = *m_device;
    d.volume = std::clamp(volume, 0.0f, 1.0f);
    d.muted = muted;
    setDevice(d);
}
