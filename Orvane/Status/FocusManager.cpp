#include "Orvane/Status/FocusManager.h"

#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"

FocusManager::FocusManager(SettingsStore& settings, QObject* parent) : QObject(parent), m_settings(settings)
{
    updateMonitoring();
}

FocusManager& FocusManager::shared()
{
    static FocusManager* instance = new FocusManager(SettingsStore::shared());
    return *instance;
}

bool FocusManager::shouldShowFocusActivity() const
{
    return m_settings.get(SettingsKeys::enableFocus)
        && (!LockManager::shared().isLocked() || m_settings.get(SettingsKeys::allowFocusWhenLocked));
}

void FocusManager::updateMonitoring()
{
    using namespace SettingsKeys;
    m_isMonitoring = m_settings.get(enableFocus)
        || (m_settings.get(enableLockScreen)
            && (m_settings.get(allowFocusWhenLocked) || m_settings.get(allowFocusWidgetWhenLocked)));
}
