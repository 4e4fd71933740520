// Volume reports of the display utility of another maker, shown as the volume HUD.
#include "Orvane/Hardware/VolumeManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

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

void presentVolumeHud()
{
    auto& settings = SettingsStore::shared();
    const double speed = hudSpeed(settings.get(SettingsKeys::volumeSpeed));
    const double duration = settings.get(SettingsKeys::volumeDuration);
    Scheduler::main().post([speed, duration] {
        NotchCoordinator::shared().showNotification(true, NotchController::Notification::didChangeVolume, false,
                                                    std::nullopt, {}, speed, duration);
    });
}
}

void VolumeManager::handleDisplayUtilityVolume(std::optional<float> level, bool muted)
{
    // A volume report without values only shows the HUD as it stands.
    if (!level && !muted) return presentVolumeHud();
    // Muted: the shown level is 0; the device's own level is kept by the device.
    const float shown = muted ? 0.0f : *level;
    Scheduler::main().post([self = QPointer(this), shown, muted] {
        if (self) self->apply(shown, muted);
    });
    if (isAllowed()) presentVolumeHud();
}
