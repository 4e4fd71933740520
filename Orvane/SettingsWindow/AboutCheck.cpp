#include "Orvane/SettingsWindow/AboutCheck.h"

#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Updates/UpdateManager.h"
#include "Platform/Haptics/HapticPerformer.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

AboutCheck::AboutCheck(QObject* parent)
    : AboutCheck(UpdateManager::shared(), SettingsStore::shared(), Scheduler::main(),
                 Platform::current().get<HapticPerformer>(),
                 [] { UpdateManager::shared().showUpdateWindowIfAvailable(); }, parent)
{
}

AboutCheck::AboutCheck(UpdateManager& updates, SettingsStore& settings, Scheduler& scheduler, HapticPerformer& haptics,
                       std::function<void()> showUpdateWindow, QObject* parent)
    : QObject(parent)
    , m_updates(updates)
    , m_settings(settings)
    , m_scheduler(scheduler)
    , m_haptics(haptics)
    , m_showUpdateWindow(std::move(showUpdateWindow))
{
}

void AboutCheck::setLoading(bool loading)
{
    if (m_isLoading == loading) return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void AboutCheck::run()
{
    if (m_isLoading) return;
    setLoading(true);
    const QPointer<AboutCheck> weak(this);
    UpdateManager* updates = &m_updates;
    // The window opener outlives the pane with the check.
    const std::function<void()> show = m_showUpdateWindow;
    m_updates.checkForUpdates([weak, updates, show] {
        if (updates->updateState() == UpdateManager::UpdateAvailability::available) {
            if (show) show();
            if (weak) weak->setLoading(false);
            return;
        }
        if (weak) weak->finished();
    });
}

void AboutCheck::finished()
{
    const QPointer<AboutCheck> weak(this);
    // A failed check ends as one that found nothing: the pane shows no error.
    m_scheduler.after(resetDelay, [weak] {
        if (!weak) return;
        if (weak->m_settings.get(SettingsKeys::enableHaptics)) weak->m_haptics.perform(HapticPerformer::Pattern::generic);
        weak->setLoading(false);
    });
}
