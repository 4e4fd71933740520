#include "Orvane/App/SettingsController.h"

#include "Orvane/App/ActivationPolicy.h"
#include "Orvane/App/MemoryRelease.h"
#include "Orvane/Hardware/BatteryHelper.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/SettingsWindow/SettingsWindow.h"
#include "Platform/Permissions/Applications.h"
#include "Platform/Simulator/WindowTags.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

SettingsController::SettingsController(SettingsStore& settings, Applications& applications, Scheduler& scheduler,
                                       std::function<bool()> hasInternalBattery, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_applications(applications)
    , m_scheduler(scheduler)
    , m_hasInternalBattery(std::move(hasInternalBattery))
    , m_window(nullptr,
               [](SettingsWindow* w) {
                   // Everything the view queues for deletion goes before the window it refers to.
                   w->releaseView();
                   QObject::connect(w, &QObject::destroyed, [] { MemoryRelease::afterWindowClosed(); });
                   w->deleteLater();
               })
{
}

SettingsController& SettingsController::shared()
{
    static SettingsController* instance =
        new SettingsController(SettingsStore::shared(), Platform::current().get<Applications>(), Scheduler::main(),
                               [] { return BatteryHelper::internalBatteryValue(QStringLiteral("Type")).has_value(); });
    return *instance;
}

void SettingsController::setCurrentTab(SettingsTab tab)
{
    m_currentTab.set(tab);
    applyCurrentTab();
}

SettingsTab SettingsController::effectiveTab() const
{
    const SettingsTab tab = currentTab();
    if (tab == SettingsTab::fileTray) return SettingsTab::general;
    if (tab == SettingsTab::battery && !(m_hasInternalBattery && m_hasInternalBattery())) return SettingsTab::general;
    return tab;
}

void SettingsController::applyCurrentTab()
{
    m_scheduler.post([self = QPointer(this)] {
        if (self && self->m_window) self->m_window->setTitle(SettingsTabs::title(self->effectiveTab()));
    });
}

void SettingsController::open()
{
    if (m_settings.get(SettingsKeys::isFirstLaunch)) {
        // Onboarding is not finished: only bring the application forward.
        m_applications.activateSelf();
        return;
    }
    if (!m_window) {
        m_window.reset(new SettingsWindow(m_commands));
        WindowTags::tag(m_window.get(), QStringLiteral("settings"));
    }
    applyCurrentTab();
    ActivationPolicy::shared().setPolicy(ActivationPolicy::Policy::regular);
    m_scheduler.post([self = QPointer(this)] {
        if (!self || !self->m_window) return;
        self->m_window->show();
        self->m_window->raise();
        self->m_window->requestActivate();
        self->m_window->orderFrontRegardless();
        self->m_applications.activateSelf();
    });
}

void SettingsController::close()
{
    // Let go of the window before closing it: a close made here is not the user's, so the
    // window's close check finds no window held and leaves the tab alone. It is freed on
    // the next turn, view and all, and made anew on the next opening.
    if (const auto window = std::move(m_window)) window->close();
    ActivationPolicy::setActivationPolicyIfNeeded();
}
