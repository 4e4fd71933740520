#include "Orvane/Hardware/MediaKeyManager.h"

#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"

MediaKeyManager::MediaKeyManager(SettingsStore& settings, DistributedNotificationCenter& distributed, QObject* parent)
    : QObject(parent), m_settings(settings), m_distributed(distributed)
{
    refreshMonitoring();
}

MediaKeyManager& MediaKeyManager::shared()
{
    static MediaKeyManager* instance =
        new MediaKeyManager(SettingsStore::shared(), Platform::current().get<DistributedNotificationCenter>());
    return *instance;
}

void MediaKeyManager::refreshMonitoring()
{
    m_isMonitoringAllowed = m_settings.get(SettingsKeys::enableBrightness) || m_settings.get(SettingsKeys::enableVolume);
    refreshBetterDisplayMonitoring();
}

void MediaKeyManager::stopBackgroundObservation()
{
    for (const auto& c : std::exchange(m_subscriptions, {})) disconnect(c);
    hasQueuedRevokedPermissionStop = false;
    isBackgroundObservationEnabled = false;
    isBetterDisplayNotificationObservationEnabled = false;
    isUsingBetterDisplayBrightness = false;
}
