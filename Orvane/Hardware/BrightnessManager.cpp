#include "Orvane/Hardware/BrightnessManager.h"

#include "Orvane/App/SpaceManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/FocusManager.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Spaces/WindowSpaces.h"

BrightnessManager::BrightnessManager(Screens& screens, WindowSpaces& spaces, QObject* parent)
    : QObject(parent), m_screens(screens), m_spaces(spaces)
{
}

BrightnessManager& BrightnessManager::shared()
{
    auto& platform = Platform::current();
    static BrightnessManager* instance = new BrightnessManager(platform.get<Screens>(), platform.get<WindowSpaces>());
    return *instance;
}

bool BrightnessManager::isAllowed() const
{
    auto& settings = SettingsStore::shared();
    return settings.get(SettingsKeys::enableBrightness)
        && (!FocusManager::shared().isFocusActive() || settings.get(SettingsKeys::allowBrightnessWhenFocused))
        && (!LockManager::shared().isLocked() || settings.get(SettingsKeys::allowBrightnessWhenLocked));
}

void BrightnessManager::refresh(std::optional<quint32> displayID)
{
    if (!displayID) displayID = SpaceManager::activeSpaceDisplayID(m_spaces, m_screens);
    std::optional<ScreenInfo> screen;
    for (const auto& s : m_screens.screens())
        if (displayID && s.displayID == *displayID) screen = s;
    if (!screen) screen = m_screens.mainScreen();
    m_targetDisplayID = screen ? std::optional<quint32>(screen->displayID) : std::nullopt;
    m_shouldShowExternalDisplaySymbol.set(screen && !screen->builtIn);
}
