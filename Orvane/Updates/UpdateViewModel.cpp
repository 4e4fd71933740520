/*
 * Moves the update window between its offer and its restart layout as the manager's state changes.
 * An install runs the manager's preparation, waits out a pause on the scheduler and then picks the
 * layout; a later change away from readyToRestart brings the offer back. Manager, settings,
 * scheduler, haptics and window are reached through Services, so the same logic runs on the shared
 * objects or on ones passed in. The card flags follow the manager's change log by position.
 */
#include "Orvane/Updates/UpdateViewModel.h"

#include "Orvane/App/ModalControllers.h"
#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Updates/UpdateManager.h"
#include "Platform/Haptics/HapticPerformer.h"
#include "Platform/Platform.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

namespace {
// A QPointer turns null when its model is destroyed, so current() does not return a dangling
// pointer.
QPointer<UpdateViewModel>& currentModel()
{
    static QPointer<UpdateViewModel> model;
    return model;
}
}

UpdateViewModel* UpdateViewModel::current() { return currentModel(); }

UpdateViewModel::UpdateViewModel(QObject* parent)
    : UpdateViewModel(Services{UpdateManager::shared(), SettingsStore::shared(), Scheduler::main(),
                               Platform::current().get<HapticPerformer>(),
                               [](double height) {
                                   // The window is looked up on each call, not captured, so a
                                   // resize or close without a window does nothing.
                                   auto& controller = UpdateController::shared();
                                   if (controller.windowController())
                                       controller.animateHeight(controller.windowController(), height);
                               },
                               [] {
                                   auto& controller = UpdateController::shared();
                                   if (controller.windowController()) controller.close(controller.windowController());
                               }},
                      parent)
{
    // Only this constructor registers the model, and a newer one takes the place; a model built
    // from given Services does not become current().
    currentModel() = this;
}

// Services holds references, so the manager, settings, scheduler and haptics must outlive the
// model.
UpdateViewModel::UpdateViewModel(Services services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
    connect(&m_services.manager, &UpdateManager::updateStateChanged, this, &UpdateViewModel::updateStateChanged);
    m_services.settings.subscribe(SettingsKeys::earlyBirdUpdates, this,
                                  [this](bool, bool) { emit earlyBirdUpdatesChanged(); });
    connect(&m_services.manager, &UpdateManager::changelogChanged, this, &UpdateViewModel::changelogChanged);
    // The signal tells only of later changes, so the entries already there are read once here.
    changelogChanged();
}

// Stops a pause still pending. A preparation that finishes later finds its QPointer null and does
// nothing.
UpdateViewModel::~UpdateViewModel() { m_pause.cancel(); }

bool UpdateViewModel::earlyBirdUpdates() const { return m_services.settings.get(SettingsKeys::earlyBirdUpdates); }

QString UpdateViewModel::currentVersion() const
{
    return earlyBirdUpdates() ? AppInfo::versionAndBuild() : AppInfo::version();
}

QString UpdateViewModel::restartTitle() const { return qtTrId("update.action.restart").arg(AppInfo::name()); }

void UpdateViewModel::setInstalling(bool installing)
{
    if (m_isInstalling == installing) return;
    m_isInstalling = installing;
    emit isInstallingChanged();
}

void UpdateViewModel::setShowsRestartState(bool shows)
{
    if (m_showsRestartState == shows) return;
    m_showsRestartState = shows;
    emit showsRestartStateChanged();
}

void UpdateViewModel::mainAction()
{
    if (m_showsRestartState) restart();
    else install();
}

void UpdateViewModel::install()
{
    // The button takes no clicks while installing.
    if (m_isInstalling || m_showsRestartState) return;
    // Set before the preparation starts, so a second click meets the guard above, and a completion
    // that came at once would find the flag already set.
    setInstalling(true);
    const QPointer<UpdateViewModel> weak(this);
    UpdateManager* manager = &m_services.manager;
    Scheduler* scheduler = &m_services.scheduler;
    manager->prepareUpdate([weak, scheduler] {
        if (!weak) return;
        // The bar stays at its last value for a moment before the layout changes.
        weak->m_pause.cancel();
        weak->m_pause = scheduler->after(pause, [weak] {
            if (!weak) return;
            UpdateViewModel& self = *weak;
            // The state is read after the pause, not when the preparation ends, so a change in
            // between counts. States other than readyToRestart fall through to the offer.
            if (self.m_services.manager.updateState() == UpdateManager::UpdateAvailability::readyToRestart) {
                if (self.m_services.settings.get(SettingsKeys::enableHaptics))
                    self.m_services.haptics.perform(HapticPerformer::Pattern::generic);
                self.setInstalling(false);
                self.setShowsRestartState(true);
                if (self.m_services.resizeWindow) self.m_services.resizeWindow(restartHeight);
                return;
            }
            self.setInstalling(false);
        });
    });
}

void UpdateViewModel::restart()
{
    if (!m_showsRestartState) return;
    m_services.manager.installUpdate();
}

void UpdateViewModel::remindLater()
{
    if (m_isInstalling || m_showsRestartState) return;
    if (m_services.closeWindow) m_services.closeWindow();
}

void UpdateViewModel::updateStateChanged()
{
    // Becoming ready is left to install, which changes the layout only after its pause; acting
    // here would cut that short.
    if (m_services.manager.updateState() == UpdateManager::UpdateAvailability::readyToRestart) return;
    if (!m_showsRestartState) return;
    setShowsRestartState(false);
    // Back in the offer, the window grows again so its footer is whole.
    if (m_services.resizeWindow) m_services.resizeWindow(offerHeight);
}

// Defined here because the header only forward-declares UpdateManager, and the conversion to
// QObject* needs the full type.
QObject* UpdateViewModel::managerObject() const { return &m_services.manager; }

void UpdateViewModel::changelogChanged()
{
    // Cards are keyed by their place: a card keeps its state while the notes are refreshed.
    const auto& entries = m_services.manager.changelog();
    QList<bool> expanded;
    // With flags [true, false] and three entries, the first two keep theirs and the third starts
    // open only if its symbol is "megaphone.fill". Flags past the last entry are dropped.
    for (qsizetype i = 0; i < entries.size(); ++i)
        expanded.append(i < m_expanded.size() ? m_expanded[i] : entries[i].symbol == QLatin1String("megaphone.fill"));
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    emit expandedChanged();
}

void UpdateViewModel::toggleExpanded(int index)
{
    // The index comes from QML and may lie outside the current list; such a call changes nothing.
    if (index < 0 || index >= m_expanded.size()) return;
    m_expanded[index] = !m_expanded[index];
    emit expandedChanged();
}

QVariantList UpdateViewModel::expandedValue() const
{
    QVariantList list;
    for (bool value : m_expanded) list.append(value);
    return list;
}
