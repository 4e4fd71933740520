#include "Orvane/App/ScreenManager.h"

#include "Orvane/App/GameManager.h"
#include "Orvane/App/MissionControlManager.h"
#include "Orvane/App/SpaceManager.h"
#include "Orvane/Hardware/BrightnessManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Spaces/WindowSpaces.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

ScreenManager::ScreenManager(SettingsStore& settings, Screens& screens, WindowSpaces& spaces,
                             DistributedNotificationCenter& distributed, LockManager& lock, GameManager& games,
                             MissionControlManager& missionControl, Scheduler& scheduler, Actions actions,
                             QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_screens(screens)
    , m_spaces(spaces)
    , m_lock(lock)
    , m_games(games)
    , m_missionControl(missionControl)
    , m_scheduler(scheduler)
    , m_actions(std::move(actions))
{
    update();
    connect(&distributed, &DistributedNotificationCenter::received, this, [this](const QString& name, const QString&) {
        if (name == QLatin1String("com.apple.screenLockUIIsShown") || name == QLatin1String("com.apple.screenLockUIIsHidden"))
            handleRefreshingChange();
    });
    connect(&m_spaces, &WindowSpaces::activeSpaceChanged, this, &ScreenManager::handleRefreshingChange);
    connect(&m_screens, &Screens::screenParametersChanged, this, &ScreenManager::handleScreenParametersChange);
    connect(&m_missionControl, &MissionControlManager::stateDidChange, this, &ScreenManager::handleRefreshingChange);
    // The coordinator comes into being once start-up has returned to the run loop.
    m_scheduler.post([self = QPointer(this)] {
        if (self && self->m_actions.updateVisibility) self->m_actions.updateVisibility();
    });
}

ScreenManager& ScreenManager::shared()
{
    static ScreenManager* instance = [] {
        auto& missionControl = MissionControlManager::shared();
        auto& platform = Platform::current();
        Actions actions{
            [] { NotchCoordinator::shared().updateVisibility(); },
            [] { NotchCoordinator::shared().reloadDisplays(false); },
            [] { BrightnessManager::shared().refresh(std::nullopt); },
        };
        return new ScreenManager(SettingsStore::shared(), platform.get<Screens>(), platform.get<WindowSpaces>(),
                                 platform.get<DistributedNotificationCenter>(), LockManager::shared(),
                                 GameManager::shared(), missionControl, Scheduler::main(), std::move(actions));
    }();
    return *instance;
}

void ScreenManager::refreshNotches()
{
    Scheduler::main().post([] { NotchCoordinator::shared().updateVisibility(); });
}

void ScreenManager::handleRefreshingChange()
{
    update();
    m_scheduler.post([self = QPointer(this)] {
        if (self && self->m_actions.updateVisibility) self->m_actions.updateVisibility();
    });
}

void ScreenManager::handleScreenParametersChange()
{
    update();
    m_scheduler.post([self = QPointer(this)] {
        if (!self) return;
        if (self->m_actions.refreshBrightness) self->m_actions.refreshBrightness();
        if (self->m_actions.reloadDisplays) self->m_actions.reloadDisplays();
        if (self->m_actions.updateVisibility) self->m_actions.updateVisibility();
    });
}

void ScreenManager::update()
{
    std::optional<ScreenInfo> screen;
    switch (m_settings.get(SettingsKeys::showOnDisplay)) {
    case DisplayType::builtInDisplay:
        for (const auto& s : m_screens.screens())
            if (s.builtIn) {
                screen = s;
                break;
            }
        break;
    case DisplayType::mainScreen:
    case DisplayType::allDisplays:
        screen = m_screens.mainScreen();
        break;
    case DisplayType::specificDisplay:
        if (const auto uuid = m_settings.get(SettingsKeys::showOnDisplayUUID)) screen = m_screens.screen(*uuid);
        break;
    }
    m_isFullscreen = screen ? SpaceManager::isFullscreenSpace(*screen, m_spaces) : false;
}

ScreenManager::Conditions ScreenManager::conditions(const ScreenInfo& screen, bool hasNotch) const
{
    Conditions c;
    c.hasNotch = hasNotch;
    c.lockScreenActive = m_lock.isLockScreenActive();
    c.isLocked = m_lock.isLocked();
    c.hasScreensaver = m_lock.hasScreensaver();
    c.showOnScreenSaver = m_settings.get(SettingsKeys::showOnScreenSaver);
    c.hideWhileInFullscreen = m_settings.get(SettingsKeys::hideWhileInFullscreen);
    c.isFullscreenSpace = c.hideWhileInFullscreen && SpaceManager::isFullscreenSpace(screen, m_spaces);
    c.hideWhileGaming = m_settings.get(SettingsKeys::hideWhileGaming);
    c.isGaming = m_games.isGaming();
    c.hideWhileInMissionControl = m_settings.get(SettingsKeys::hideWhileInMissionControl);
    c.isMissionControlActive = m_missionControl.isMissionControlActive();
    return c;
}

bool ScreenManager::shouldHide(const Conditions& c)
{
    const bool away = (c.isLocked && !c.lockScreenActive) || (c.hasScreensaver && !c.showOnScreenSaver);
    const bool fullscreen = c.hideWhileInFullscreen && c.isFullscreenSpace && !c.lockScreenActive;
    const bool gaming = c.hideWhileGaming && c.isGaming && !c.lockScreenActive;
    const bool missionControl = c.hideWhileInMissionControl && c.isMissionControlActive;
    return !c.hasNotch && (away || fullscreen || gaming || missionControl);
}

bool ScreenManager::shouldSuppress(const Conditions& c)
{
    const bool away = (c.isLocked && !c.lockScreenActive) || (c.hasScreensaver && !c.showOnScreenSaver);
    const bool fullscreen = c.hideWhileInFullscreen && c.isFullscreenSpace && !c.lockScreenActive;
    const bool gaming = c.hideWhileGaming && c.isGaming && !c.lockScreenActive;
    const bool missionControl = c.hideWhileInMissionControl && c.isMissionControlActive;
    return fullscreen || gaming || (c.hasNotch && (away || missionControl));
}

bool ScreenManager::shouldHideNotch(const std::optional<ScreenInfo>& screen, bool hasNotch) const
{
    if (!screen) return false;
    return shouldHide(conditions(*screen, hasNotch));
}

bool ScreenManager::shouldSuppressNotch(const std::optional<ScreenInfo>& screen, bool hasNotch) const
{
    if (!screen) return false;
    return shouldSuppress(conditions(*screen, hasNotch));
}

bool ScreenManager::shouldHideNotch(const NotchController& controller) const
{
    const auto screen = controller.screen();
    return shouldHideNotch(screen, screen && controller.hasNotch());
}

bool ScreenManager::shouldSuppressNotch(const NotchController& controller) const
{
    const auto screen = controller.screen();
    return shouldSuppressNotch(screen, screen && controller.hasNotch());
}
