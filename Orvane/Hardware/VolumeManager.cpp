#include "Orvane/Hardware/VolumeManager.h"

#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Status/FocusManager.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QLoggingCategory>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcVolume, "com.pruvelkaston.Orvane.VolumeManager")

VolumeManager::VolumeManager(QObject* parent) : QObject(parent) {}

VolumeManager& VolumeManager::shared()
{
    static VolumeManager* instance = new VolumeManager;
    return *instance;
}

VolumeManager* VolumeManager::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

bool VolumeManager::isAllowed() const
{
    auto& settings = SettingsStore::shared();
    return settings.get(SettingsKeys::enableVolume)
        && (!FocusManager::shared().isFocusActive() || settings.get(SettingsKeys::allowVolumeWhenFocused))
        && (!LockManager::shared().isLocked() || settings.get(SettingsKeys::allowVolumeWhenLocked));
}

void VolumeManager::apply(float volume, bool muted)
{
    if (std::isnan(volume)) {
        qCWarning(lcVolume) << "ignoring a volume that is not a number";
    } else {
        m_volume.set(std::clamp(volume, 0.0f, 1.0f));
    }
    m_isMuted.set(muted);
}

void installVolumeSimulator()
{
    SimulatorControl::shared().addMethod("SetVolume", "db", "", {"level", "muted"}, [](const QVariantList& args) {
        const double level = args.value(0).toDouble();
        if (!std::isfinite(level)) {
            SimulatorControl::fail(QStringLiteral("SetVolume takes a level from 0 to 1"));
            return QVariantList{};
        }
        VolumeManager::shared().apply(float(level), args.value(1).toBool());
        return QVariantList{};
    });
}
