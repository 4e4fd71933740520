// The media-key manager's side of the display utility of another maker: the
// take-over and restore requests, and its on-screen-display reports turned
// into the notch's brightness and volume HUDs.
#include "Orvane/Hardware/BetterDisplayIntegrationRequestData.h"
#include "Orvane/Hardware/BetterDisplayOsdNotificationData.h"
#include "Orvane/Hardware/MediaKeyManager.h"
#include "Orvane/Hardware/VolumeManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Accessibility/AccessibilityTrust.h"
#include "Platform/DisplayUtility/DisplayUtility.h"
#include "Runtime/Scheduler.h"

#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

namespace {
// A report this large is not a report; it is dropped unread.
constexpr qsizetype maximumReportBytes = 64 * 1024;
// A report this soon after a brightness key press shows on the display the key aimed at.
constexpr double keyPressWindow = 1.0;

bool isProcessTrusted() { return Platform::current().get<AccessibilityTrust>().isProcessTrusted(); }
}

DisplayUtility& MediaKeyManager::defaultDisplayUtility() { return Platform::current().get<DisplayUtility>(); }
Scheduler& MediaKeyManager::defaultBetterDisplayScheduler() { return Scheduler::main(); }
bool MediaKeyManager::isBetterDisplayRunningAtStart() { return defaultDisplayUtility().isRunning(); }

MediaKeyManager::BetterDisplayReports MediaKeyManager::sharedBetterDisplayReports()
{
    return {[](std::optional<quint32> displayID, std::optional<QString> displayUUID,
               std::optional<BrightnessManager::DisplayTargetPreference> target, bool recentKeyPress, float level) {
                BrightnessManager::shared().handleDisplayUtilityBrightness(displayID, std::move(displayUUID), target,
                                                                           recentKeyPress, level);
            },
            [](std::optional<float> level, bool muted) { VolumeManager::shared().handleDisplayUtilityVolume(level, muted); }};
}

void MediaKeyManager::refreshBetterDisplayMonitoring()
{
    if (isProcessTrusted() && m_settings.get(SettingsKeys::enableBrightness)) {
        observeBetterDisplayNotifications();
        refreshBetterDisplayRunning();
        updateBetterDisplayIntegration();
        return;
    }
    // Without trust, with only the volume HUD, and with both HUDs off, the
    // utility shows its own on-screen display again; with both off it would
    // otherwise stay hidden while ours is off too.
    for (const auto& c : std::exchange(m_subscriptions, {})) disconnect(c);
    isBetterDisplayNotificationObservationEnabled = false;
    isUsingBetterDisplayBrightness = false;
    sendBetterDisplayIntegrationRequest(true, true, false);
}

void MediaKeyManager::observeBetterDisplayNotifications()
{
    if (isBetterDisplayNotificationObservationEnabled) return;
    isBetterDisplayNotificationObservationEnabled = true;
    // Only the utility's own service delivers these: natively nothing does, so
    // no other process on the bus can drive the HUDs or the take-over.
    m_subscriptions.append(connect(&m_displayUtility, &DisplayUtility::received, this,
                                   [this](const QString& name, const QString& object) {
        const QPointer<MediaKeyManager> self(this);
        if (name == QLatin1String(betterDisplayOsdNotificationName)) {
            handleBetterDisplayOsdNotification(object);
        } else if (name == QLatin1String(betterDisplayLaunchedNotificationName)) {
            m_betterDisplayScheduler.post([self] {
                if (!self) return;
                self->isBetterDisplayRunning = true;
                self->updateBetterDisplayIntegration();
            });
        } else if (name == QLatin1String(betterDisplayTerminatedNotificationName)) {
            m_betterDisplayScheduler.post([self] {
                if (!self) return;
                self->isBetterDisplayRunning = false;
                self->sendBetterDisplayIntegrationRequest(true, true, false);
                self->isUsingBetterDisplayBrightness = false;
            });
        }
    }));
}

void MediaKeyManager::refreshBetterDisplayRunning() { isBetterDisplayRunning = m_displayUtility.isRunning(); }

void MediaKeyManager::updateBetterDisplayIntegration()
{
    if (m_settings.get(SettingsKeys::enableBrightness) && isBetterDisplayRunning && isProcessTrusted()) {
        if (isUsingBetterDisplayBrightness) return;
        // Taken over only once the request is out: an unsent request leaves the
        // utility's own display on, so our keys must keep working.
        if (sendBetterDisplayIntegrationRequest(false, false, true)) isUsingBetterDisplayBrightness = true;
        return;
    }
    sendBetterDisplayIntegrationRequest(true, true, false);
    isUsingBetterDisplayBrightness = false;
}

bool MediaKeyManager::sendBetterDisplayIntegrationRequest(bool osdShowBasic, bool osdShowCustom,
                                                          bool osdIntegrationNotification)
{
    const QJsonObject request =
        BetterDisplayIntegrationRequestData::make(osdShowBasic, osdShowCustom, osdIntegrationNotification).toJson();
    const std::optional<QByteArray> bytes = encodeBetterDisplayRequest
        ? encodeBetterDisplayRequest(request)
        : std::optional<QByteArray>(QJsonDocument(request).toJson(QJsonDocument::Compact));
    if (!bytes) return false;
    m_displayUtility.post(QString::fromLatin1(betterDisplayRequestNotificationName), QString::fromUtf8(*bytes));
    return true;
}

void MediaKeyManager::handleBetterDisplayOsdNotification(const QString& object)
{
    if (!isUsingBetterDisplayBrightness) return;
    if (object.size() > maximumReportBytes) return;   // a UTF-8 text is never shorter than its UTF-16 count
    const QByteArray bytes = object.toUtf8();
    if (bytes.size() > maximumReportBytes) return;
    const auto report = BetterDisplayOsdNotificationData::decode(bytes);
    if (!report) return;

    const bool hasScale = report->value && report->maxValue && *report->maxValue > 0;
    switch (report->systemIconID.value_or(1)) {
    case 1: {
        if (!hasScale || !betterDisplayReports.brightness) return;
        const float level = float(*report->value / *report->maxValue);
        std::optional<BrightnessManager::DisplayTargetPreference> target;
        bool recentKeyPress = false;
        {
            std::lock_guard lock(brightnessKeyStateLock);
            if (lastBrightnessKeyPressState
                && m_betterDisplayScheduler.now() - lastBrightnessKeyPressState->timestamp <= keyPressWindow) {
                target = lastBrightnessKeyPressState->targetPreference;
                recentKeyPress = true;
            }
        }
        betterDisplayReports.brightness(report->resolvedDisplayID(), report->resolvedUUID(), target, recentKeyPress,
                                        level);
        return;
    }
    case 3:
    case 4: {
        if (!betterDisplayReports.volume) return;
        std::optional<float> level;
        if (hasScale) level = std::clamp(float(*report->value / *report->maxValue), 0.0f, 1.0f);
        betterDisplayReports.volume(level, report->systemIconID == 4);
        return;
    }
    default: return;
    }
}
