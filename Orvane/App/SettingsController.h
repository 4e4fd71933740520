#pragma once

#include "Orvane/SettingsWindow/SettingsTab.h"
#include "Runtime/Observable.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class Applications;
class Scheduler;
class SettingsStore;
class SettingsWindow;

// Owns the one settings window and the tab selection its sidebar and panes read.
class SettingsController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int currentTab READ currentTabIndex NOTIFY currentTabChanged)
    Q_PROPERTY(int pendingTab READ pendingTabIndex NOTIFY pendingTabChanged)
public:
    SettingsController(SettingsStore& settings, Applications& applications, Scheduler& scheduler,
                       std::function<bool()> hasInternalBattery, QObject* parent = nullptr);
    static SettingsController& shared();

    SettingsWindow* windowController() const { return m_window.get(); }

    SettingsTab currentTab() const { return m_currentTab.value(); }
    // Applies the tab on every write; observers hear only a change.
    void setCurrentTab(SettingsTab tab);
    std::optional<SettingsTab> pendingTab() const { return m_pendingTab.value(); }
    void setPendingTab(std::optional<SettingsTab> tab) { m_pendingTab.set(tab); }
    SettingsTab effectiveTab() const;

    void open();
    void close();
    // The object whose commands the settings window's menu runs.
    void setCommands(QObject* commands) { m_commands = commands; }

signals:
    void currentTabChanged();
    void pendingTabChanged();

private:
    void applyCurrentTab();
    int currentTabIndex() const { return int(currentTab()); }
    int pendingTabIndex() const { return m_pendingTab.value() ? int(*m_pendingTab.value()) : -1; }

    SettingsStore& m_settings;
    Applications& m_applications;
    Scheduler& m_scheduler;
    std::function<bool()> m_hasInternalBattery;
    QObject* m_commands = nullptr;
    std::unique_ptr<SettingsWindow, void (*)(SettingsWindow*)> m_window;
    Observable<SettingsTab> m_currentTab{this, &SettingsController::currentTabChanged, SettingsTab::general};
    Observable<std::optional<SettingsTab>> m_pendingTab{this, &SettingsController::pendingTabChanged};
};
