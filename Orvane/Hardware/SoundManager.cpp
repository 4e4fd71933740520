#include "Orvane/Hardware/SoundManager.h"

SoundManager::SoundManager(QObject* parent) : QObject(parent) {}

SoundManager& SoundManager::shared()
{
    static auto* instance = new SoundManager;
    return *instance;
}

std::optional<SoundManager::Playback> SoundManager::play(const QString&, const QString&, std::optional<float>, double)
{
    return std::nullopt;
}

void SoundManager::playOneShot(const QString&, const QString&, std::optional<float>) {}
void SoundManager::stop(const QString&, double) {}
void SoundManager::stopPlayer(const QString&, quint64) {}
void SoundManager::preloadReusableSound(const QString&, const QString&, std::optional<float>) {}
void SoundManager::playReusableSound(const QString&, const QString&, std::optional<float>) {}
void SoundManager::loadAlertSound(const QString&, const QString&) {}

std::optional<quint32> SoundManager::soundID(const QString&) const
{
    return std::nullopt;
}

void SoundManager::playAlertSound(const QString& name)
{
    if (!soundID(name)) return;
}
