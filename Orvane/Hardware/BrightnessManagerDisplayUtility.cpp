// Brightness reports of the display utility of another maker, shown as the
// brightness HUD on the display they name.
#include "Orvane/Hardware/BrightnessManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Screens/Screens.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
double hudSpeed(HUDSpeed speed)
{
    switch (speed) {
    case HUDSpeed::smooth: return 0.35;
    case HUDSpeed::fast: return 0.3;
    case HUDSpeed::instant: return 0.25;
    }
    return 0.3;
}
}

void BrightnessManager::handleDisplayUtilityBrightness(std::optional<quint32> displayID,
                                                       std::optional<QString> displayUUID,
                                                       std::optional<DisplayTargetPreference> target,
                                                       bool recentKeyPress, float level)
{
    const QList<ScreenInfo> screens = m_screens.screens();
    const auto screenWhere = [&](auto predicate) -> std::optional<ScreenInfo> {
        for (const auto& s : screens)
            if (predicate(s)) return s;
        return std::nullopt;
    };

    std::optional<quint32> display = displayID;
    if (!display && displayUUID) {
        if (auto s = screenWhere([&](const ScreenInfo& s) { return s.uuid.compare(*displayUUID, Qt::CaseInsensitive) == 0; }))
            display = s->displayID;
    }
    if (!display && target) {
        switch (target->kind) {
        case DisplayTargetKind::display: display = target->displayID; break;
        case DisplayTargetKind::internalDisplay:
            if (auto s = screenWhere([](const ScreenInfo& s) { return s.builtIn; })) display = s->displayID;
            break;
        case DisplayTargetKind::externalDisplay:
            if (auto s = screenWhere([](const ScreenInfo& s) { return !s.builtIn; })) display = s->displayID;
            break;
        case DisplayTargetKind::automatic: display = m_targetDisplayID; break;
        }
    }
    if (!display) display = m_targetDisplayID;

    const auto screen = display ? screenWhere([&](const ScreenInfo& s) { return s.displayID == *display; }) : std::nullopt;
    if (!displayUUID && screen) displayUUID = screen->uuid;
    const bool external = screen && !screen->builtIn;

    Scheduler& scheduler = Scheduler::main();
    scheduler.post([self = QPointer(this), external] {
        if (self) self->m_shouldShowExternalDisplaySymbol.set(external);
    });
    m_currentBrightness.set(std::isnan(level) ? 0.0 : std::clamp(double(level), 0.0, 1.0));
    if (!isAllowed()) return;

    auto& settings = SettingsStore::shared();
    const double speed = hudSpeed(settings.get(SettingsKeys::brightnessSpeed));
    const double duration = settings.get(SettingsKeys::brightnessDuration);
    scheduler.post([displayUUID, recentKeyPress, speed, duration] {
        auto& coordinator = NotchCoordinator::shared();
        using Notification = NotchController::Notification;
        if (displayUUID) {
            NotchController* c = coordinator.controller(displayUUID, true);
            if (!c) return;
            coordinator.closeNotificationOnOtherDisplays(Notification::didChangeBrightness, c->displayUUID(), speed);
            c->showNotification(true, Notification::didChangeBrightness, recentKeyPress, {}, speed, duration);
            return;
        }
        coordinator.showNotification(true, Notification::didChangeBrightness, recentKeyPress, std::nullopt, {}, speed,
                                     duration);
    });
}
