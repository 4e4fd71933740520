#include "Orvane/Updates/UpdateManager.h"

#include "Orvane/App/ModalControllers.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcUpdates, "com.pruvelkaston.Orvane.UpdateManager")

UpdateManager::UpdateManager(SettingsStore& settings, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_settings(settings), m_scheduler(scheduler)
{
}

UpdateManager& UpdateManager::shared()
{
    static UpdateManager* instance = new UpdateManager(SettingsStore::shared(), Scheduler::main());
    return *instance;
}

void UpdateManager::scheduleUpdateChecks()
{
    if (m_checkTimer) {
        m_checkTimer->cancel();
        m_checkTimer.reset();
    }
    const QPointer<UpdateManager> weak(this);
    if (!isNetworkSatisfied) {
        m_scheduler.post([weak] {
            if (weak && weak->updateState() == UpdateAvailability::available)
                weak->setUpdateState(UpdateAvailability::notChecked);
        });
        return;
    }
    if (!m_settings.get(SettingsKeys::automaticallyCheckForUpdates)) return;
    m_scheduler.post([weak] {
        if (weak) weak->checkForUpdates();
    });
    m_checkTimer = m_scheduler.every(checkInterval, [weak] {
        if (weak) weak->checkForUpdates();
    });
}

void UpdateManager::checkForUpdates()
{
    ++m_checks;
    if (updateState() == UpdateAvailability::available) setUpdateState(UpdateAvailability::notChecked);
    if (!isNetworkSatisfied) {
        setUpdateState(UpdateAvailability::unavailable);
        return;
    }
    // The release service client arrives with the updates subsystem; until then
    // a check is a fetch that cannot be made, which leaves the state as it is.
    qCInfo(lcUpdates) << "No release service is available to check for updates";
}

void UpdateManager::resetUpdateState()
{
    auto& controller = UpdateController::shared();
    if (controller.windowController()) controller.close(controller.windowController());
    setUpdateState(UpdateAvailability::unavailable);
}

void UpdateManager::showUpdateWindowIfAvailable()
{
    if (updateState() == UpdateAvailability::available) UpdateController::shared().show();
}
