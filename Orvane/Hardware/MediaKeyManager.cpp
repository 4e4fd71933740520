#include "Orvane/Hardware/MediaKeyManager.h"

#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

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
}

void MediaKeyManager::stopBackgroundObservation()
{
    for (const auto& c : std::exchange(m_subscriptions, {})) disconnect(c);
    hasQueuedRevokedPermissionStop = false;
    isBackgroundObservationEnabled = false;
    isBetterDisplayNotificationObservationEnabled = false;
    isUsingBetterDisplayBrightness = false;
}

void MediaKeyManager::sendBetterDisplayIntegrationRequest(bool osdShowBasic, bool osdShowCustom,
                                                          bool osdIntegrationNotification)
{
    auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    const QJsonObject request{
        {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
        {"commands", QJsonArray{"set"}},
        {"parameters", QJsonObject{{"osdShowBasic", onOff(osdShowBasic)},
                                   {"osdShowCustom", onOff(osdShowCustom)},
                                   {"osdIntegrationNotification", onOff(osdIntegrationNotification)}}},
    };
    m_distributed.post(QStringLiteral("com.betterdisplay.BetterDisplay.request"),
                       QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
}
