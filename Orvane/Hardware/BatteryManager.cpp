#include "Orvane/Hardware/BatteryManager.h"

#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/FocusManager.h"

BatteryManager::BatteryManager(SettingsStore& settings, QObject* parent) : QObject(parent), m_settings(settings) {}

BatteryManager& BatteryManager::shared()
{
    static BatteryManager* instance = new BatteryManager(SettingsStore::shared());
    return *instance;
}

bool BatteryManager::isAllowed() const
{
    return m_settings.get(SettingsKeys::enableBattery)
        && (!FocusManager::shared().isFocusActive() || m_settings.get(SettingsKeys::allowBatteryWhenFocused))
        && (!LockManager::shared().isLocked() || m_settings.get(SettingsKeys::allowBatteryWhenLocked));
}
