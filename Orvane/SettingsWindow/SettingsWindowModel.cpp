#include "Orvane/SettingsWindow/SettingsWindowModel.h"

#include "Orvane/App/SettingsController.h"
#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/Hardware/BatteryHelper.h"
#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Updates/UpdateManager.h"
#include "Platform/Platform.h"
#include "Platform/PowerSources/PowerSources.h"

#include <QPointer>
#include <QQmlEngine>

SettingsWindowModel::SettingsWindowModel(SettingsController& controller, Scheduler& scheduler, Sources sources,
                                         QObject* parent)
    : QObject(parent), m_controller(controller), m_scheduler(scheduler), m_sources(std::move(sources))
{
    connect(&controller, &SettingsController::currentTabChanged, this, &SettingsWindowModel::tabsChanged);
    connect(&controller, &SettingsController::pendingTabChanged, this, &SettingsWindowModel::tabsChanged);
    connect(this, &SettingsWindowModel::tabsChanged, this, &SettingsWindowModel::sidebarChanged);
    connect(this, &SettingsWindowModel::hasInternalBatteryChanged, this, &SettingsWindowModel::tabsChanged);
    connect(this, &SettingsWindowModel::dayNumberChanged, this, &SettingsWindowModel::sidebarChanged);
    connect(this, &SettingsWindowModel::updateAvailableChanged, this, &SettingsWindowModel::sidebarChanged);
    refreshBattery();
    refreshUpdate();
    refreshDay();
}

SettingsWindowModel& SettingsWindowModel::shared()
{
    static SettingsWindowModel* instance = [] {
        auto* model = new SettingsWindowModel(
            SettingsController::shared(), Scheduler::main(),
            {[] { return BatteryHelper::internalBatteryValue(QStringLiteral("Type")).has_value(); },
             [] { return UpdateManager::shared().updateState() == UpdateManager::UpdateAvailability::available; },
             [] { return CalendarManager::shared().dayNumber(); }});
        QObject::connect(&Platform::current().get<PowerSources>(), &PowerSources::powerSourcesChanged, model,
                         &SettingsWindowModel::refreshBattery);
        QObject::connect(&UpdateManager::shared(), &UpdateManager::updateStateChanged, model,
                         &SettingsWindowModel::refreshUpdate);
        QObject::connect(&CalendarManager::shared(), &CalendarManager::dayLabelsChanged, model,
                         &SettingsWindowModel::refreshDay);
        return model;
    }();
    return *instance;
}

SettingsWindowModel* SettingsWindowModel::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

SettingsTab SettingsWindowModel::effectiveTab(SettingsTab requested) const
{
    if (requested == SettingsTab::fileTray) return SettingsTab::general;
    if (requested == SettingsTab::battery && !hasInternalBattery()) return SettingsTab::general;
    return requested;
}

bool SettingsWindowModel::isEnabled(SettingsTab tab) const
{
    return tab != SettingsTab::fileTray && !(tab == SettingsTab::battery && !hasInternalBattery());
}

void SettingsWindowModel::press(SettingsTab tab)
{
    if (!isEnabled(tab)) return;
    if (m_controller.pendingTab() == tab) return;
    if (effectiveTab(m_controller.currentTab()) == tab) return;
    m_controller.setPendingTab(tab);
    // Each press queues its own commit, so two quick presses land in order.
    m_scheduler.post([controller = QPointer(&m_controller), tab] {
        if (!controller) return;
        controller->setCurrentTab(tab);
        if (controller->pendingTab()) controller->setPendingTab(std::nullopt);
    });
}

void SettingsWindowModel::press(const QString& tabName)
{
    if (const auto tab = SettingsTabs::fromName(tabName)) press(*tab);
}

void SettingsWindowModel::refreshBattery()
{
    m_hasInternalBattery.set(m_sources.hasInternalBattery && m_sources.hasInternalBattery());
}

void SettingsWindowModel::refreshUpdate()
{
    m_updateAvailable.set(m_sources.updateAvailable && m_sources.updateAvailable());
}

void SettingsWindowModel::refreshDay() { m_dayNumber.set(m_sources.dayNumber ? m_sources.dayNumber() : QString()); }

QString SettingsWindowModel::currentTabName() const { return SettingsTabs::name(m_controller.currentTab()); }

QString SettingsWindowModel::pendingTabName() const
{
    const auto pending = m_controller.pendingTab();
    return pending ? SettingsTabs::name(*pending) : QString();
}

QString SettingsWindowModel::effectiveTabName() const
{
    return SettingsTabs::name(effectiveTab(m_controller.currentTab()));
}

QString SettingsWindowModel::effectiveTitle() const { return SettingsTabs::title(effectiveTab(m_controller.currentTab())); }

QVariantMap SettingsWindowModel::tabInfo(const QString& tabName, const QVariant&) const
{
    const auto found = SettingsTabs::fromName(tabName);
    if (!found) return {};
    const SettingsTab tab = *found;
    const auto pending = m_controller.pendingTab();
    const bool active = pending ? *pending == tab : effectiveTab(m_controller.currentTab()) == tab;
    QVariantMap info{
        {"tab", tabName},
        {"title", SettingsTabs::title(tab)},
        {"symbol", SettingsTabs::symbol(tab)},
        {"color", SettingsTabs::colors(tab).value(0)},
        {"isCalendar", tab == SettingsTab::calendar},
        {"text", tab == SettingsTab::calendar ? QVariant(dayNumber()) : QVariant()},
        // The connectivity, display and calendar glyphs fill more of their tile.
        {"mediumScale", tab == SettingsTab::calendar || tab == SettingsTab::connectivity || tab == SettingsTab::display},
        {"enabled", isEnabled(tab)},
        {"active", active},
    };
    if (const auto b = SettingsTabs::badge(tab, updateAvailable())) {
        info.insert("badge", QVariantMap{{"text", b->text},
                                         {"style", b->style == SettingsTabBadge::Style::circle ? "circle" : "capsule"},
                                         {"color", b->color},
                                         {"usesInfoTint", b->usesInfoTint},
                                         {"cutoutText", b->cutoutText},
                                         {"bordered", b->bordered},
                                         {"hidesWhenActive", b->hidesWhenActive},
                                         {"opacity", b->opacity}});
    }
    return info;
}

QVariantList SettingsWindowModel::sidebar() const
{
    QVariantList groups;
    for (const auto& group : SettingsTabs::sidebarGroups()) {
        QVariantList tabs;
        for (SettingsTab tab : group.tabs) tabs.append(tabInfo(SettingsTabs::name(tab)));
        QString title;
        if (group.titleKey == QLatin1String("@appName")) title = AppInfo::name();
        else if (!group.titleKey.isEmpty()) title = qtTrId(group.titleKey.toLatin1().constData());
        groups.append(QVariantMap{{"title", title}, {"tabs", tabs}});
    }
    return groups;
}

QString SettingsWindowModel::paneUrl(const QString& tabName) const
{
    const auto tab = SettingsTabs::fromName(tabName);
    if (!tab) return {};
    return QStringLiteral("qrc:/Orvane/SettingsWindow/") + SettingsTabs::paneFile(*tab);
}
