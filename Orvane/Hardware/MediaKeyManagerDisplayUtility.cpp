// The media-key manager's side of the display utility of another maker: the
// take-over and restore requests, and its on-screen-display reports turned
// into the notch's brightness and volume HUDs.
#include "Orvane/Hardware/BetterDisplayIntegrationRequestData.h"
#include "Orvane/Hardware/BetterDisplayOsdNotificationData.h"
#include "Orvane/Hardware/BrightnessManager.h"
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
}

DisplayUtility& MediaKeyManager::defaultDisplayUtility() { return Platform::current().get<DisplayUtility>(); }
bool MediaKeyManager::isBetterDisplayRunningAtStart() { return defaultDisplayUtility().isRunning(); }

void MediaKeyManager::setUsingBetterDisplayBrightness(bool taken)
{
    isUsingBetterDisplayBrightness = taken;
    // The brightness keys are ours to hold only while the utility has not taken them.
    updateKeyGrabs();
}

void MediaKeyManager::refreshBetterDisplayMonitoring()
{
    if (m_services.trust.isProcessTrusted() && m_settings.get(SettingsKeys::enableBrightness)) {
        observeBetterDisplayNotifications();
        refreshBetterDisplayRunning();
        updateBetterDisplayIntegration();
        updateKeyGrabs();
        return;
    }
    // Without trust, with only the volume HUD, and with both HUDs off, the
    // utility shows its own on-screen display again; with both off it would
    // otherwise stay hidden while ours is off too.
    for (const auto& c : std::exchange(m_subscriptions, {})) disconnect(c);
    isBetterDisplayNotificationObservationEnabled = false;
    sendBetterDisplayIntegrationRequest(true, true, false);
    setUsingBetterDisplayBrightness(false);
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
            m_services.scheduler.post([self] {
                if (!self) return;
                self->isBetterDisplayRunning = true;
                self->updateBetterDisplayIntegration();
            });
        } else if (name == QLatin1String(betterDisplayTerminatedNotificationName)) {
            m_services.scheduler.post([self] {
                if (!self) return;
                self->isBetterDisplayRunning = false;
                self->sendBetterDisplayIntegrationRequest(true, true, false);
                self->setUsingBetterDisplayBrightness(false);
            });
        }
    }));
}

void MediaKeyManager::refreshBetterDisplayRunning() { isBetterDisplayRunning = m_displayUtility.isRunning(); }

void MediaKeyManager::updateBetterDisplayIntegration()
{
    if (m_settings.get(SettingsKeys::enableBrightness) && isBetterDisplayRunning && m_services.trust.isProcessTrusted()) {
        if (isUsingBetterDisplayBrightness) return;
        // Taken over only once the request is out: an unsent request leaves the
        // utility's own display on, so our keys must keep working.
        if (sendBetterDisplayIntegrationRequest(false, false, true)) setUsingBetterDisplayBrightness(true);
        return;
    }
    sendBetterDisplayIntegrationRequest(true, true, false);
    setUsingBetterDisplayBrightness(false);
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
    const auto scaled = [&] { return float(*report->value / *report->maxValue); };
    VolumeManager& volume = m_services.volume;
    switch (report->systemIconID.value_or(1)) {
    case 1: {
        if (!hasScale) return;
        // The key path records every first press of a brightness key, also
        // those that pass to the utility: its report then shows where the key aimed.
        std::optional<DisplayTargetPreference> target;
        bool recentKeyPress = false;
        const auto press = m_path.lastBrightnessKeyPressState();
        if (press && m_services.scheduler.now() - press->timestamp <= betterDisplayKeyPressWindow) {
            target = press->targetPreference;
            recentKeyPress = true;
        }
        m_services.brightness.handleExternalBrightnessChange(report->resolvedDisplayID(), report->resolvedUUID(), target,
                                                             recentKeyPress, scaled());
        return;
    }
    case 3: {
        // Without a scale the HUD shows the volume as it stands.
        if (!hasScale) return volume.showHUD(false, false, false);
        const float level = std::clamp(scaled(), 0.0f, 1.0f);
        m_services.scheduler.post([target = QPointer(&volume), level] {
            if (target) target->updateVolumeState(level, level, false);
        });
        if (volume.isAllowed()) volume.showHUD(false, false, false);
        return;
    }
    case 4: {
        // Muted: the shown level is 0 and the device's level is kept for unmuting.
        const float level = std::clamp(hasScale ? scaled() : volume.actualVolume(), 0.0f, 1.0f);
        m_services.scheduler.post([target = QPointer(&volume), level] {
            if (target) target->updateVolumeState(level, 0.0f, true);
        });
        if (volume.isAllowed()) volume.showHUD(false, false, false);
        return;
    }
    default: return;
    }
}
