/*
 * Decides whether the application in front is a tracked game and asks for a notch refresh when the
 * answer changes. The hideWhileGaming setting turns the watching on and off through
 * updateMonitoring(). Both the first check and later activations go through isGame(), and store()
 * records a change at once but posts the refresh to the scheduler.
 */
#include "Orvane/App/GameManager.h"

#include "Orvane/App/ScreenManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

// The tracked entries must be lower case, because isGame() lowers its input first; a capital
// letter here would never match.
GameManager::GameManager(SettingsStore& settings, Workspace& workspace, Scheduler& scheduler,
                         std::function<void()> refreshNotchVisibility, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_workspace(workspace)
    , m_scheduler(scheduler)
    , m_refreshNotchVisibility(std::move(refreshNotchVisibility))
    , m_trackedGameBundleIdentifiers({
          QStringLiteral("com.riotgames.leagueoflegends"),
          QStringLiteral("com.riotgames.leagueoflegends.gameclient"),
          QStringLiteral("com.riotgames.leagueclient"),
          QStringLiteral("com.riotgames.leagueclientux"),
          QStringLiteral("com.nvidia.gfnpc.mall"),
      })
    , m_trackedGamePathFragments({QStringLiteral("/application support/minecraft/runtime/")})
{
    updateMonitoring();
}

GameManager& GameManager::shared()
{
    // Never deleted, so it takes no part in static destruction at exit.
    static GameManager* instance = new GameManager(
        SettingsStore::shared(), Platform::current().get<Workspace>(), Scheduler::main(), [] {
            ScreenManager::shared().update();
            NotchCoordinator::shared().updateVisibility();
        });
    return *instance;
}

void GameManager::updateMonitoring()
{
    if (m_settings.get(SettingsKeys::hideWhileGaming)) {
        startMonitoring();
        return;
    }
    stopObserving();
    // Without this reset the last game would still count as running after the watching has
    // stopped.
    if (m_isGaming) store(false);
}

void GameManager::startMonitoring()
{
    startObserving();
    // A game already in front sends no new activation, so it has to be looked up here.
    const bool gaming = isGame(m_workspace.frontmostApplication());
    if (gaming != m_isGaming) store(gaming);
}

void GameManager::startObserving()
{
    // Keeps a repeated call from connecting twice and handling each activation twice.
    if (m_frontmostApplicationObserver) return;
    m_frontmostApplicationObserver = connect(&m_workspace, &Workspace::didActivateApplication, this,
                                             [this](const std::optional<RunningApplication>& application) {
                                                 handleApplicationActivation(application);
                                             });
}

void GameManager::stopObserving()
{
    if (!m_frontmostApplicationObserver) return;
    disconnect(m_frontmostApplicationObserver);
    m_frontmostApplicationObserver = {};
}

void GameManager::handleApplicationActivation(const std::optional<RunningApplication>& application)
{
    const bool gaming = isGame(application);
    if (gaming != m_isGaming) store(gaming);
}

void GameManager::store(bool gaming)
{
    m_isGaming = gaming;
    // The QPointer drops the refresh if the manager is gone by then. Two quick changes post two
    // refreshes, and both see the latest value.
    m_scheduler.post([self = QPointer(this)] {
        if (self) self->refreshNotchVisibility();
    });
}

bool GameManager::isGame(const std::optional<RunningApplication>& application) const
{
    if (!application) return false;
    // An untracked identifier does not settle the matter; the path is still tried. A runtime under
    // "/Library/Application Support/Minecraft/runtime/" matches once lowered.
    if (application->bundleIdentifier
        && m_trackedGameBundleIdentifiers.contains(application->bundleIdentifier->toLower()))
        return true;
    if (!application->bundlePath) return false;
    const QString path = application->bundlePath->toLower();
    for (const auto& fragment : m_trackedGamePathFragments)
        if (path.contains(fragment)) return true;
    return false;
}

void GameManager::refreshNotchVisibility()
{
    if (m_refreshNotchVisibility) m_refreshNotchVisibility();
}
