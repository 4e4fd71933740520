#pragma once

#include "Orvane/SettingsWindow/SettingsTab.h"
#include "Runtime/Observable.h"
#include "Runtime/Scheduler.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;
class SettingsController;

// What the settings window's sidebar and header read: the tabs with their
// titles, tiles and badges, the selected and pending tab, and the press on a
// row. The battery test and the day of the month (the calendar model's) are kept
// here as observable values, refreshed when their sources change, never per frame.
class SettingsWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentTab READ currentTabName NOTIFY tabsChanged)
    Q_PROPERTY(QString pendingTab READ pendingTabName NOTIFY tabsChanged)
    Q_PROPERTY(QString effectiveTab READ effectiveTabName NOTIFY tabsChanged)
    Q_PROPERTY(QString effectiveTitle READ effectiveTitle NOTIFY tabsChanged)
    Q_PROPERTY(bool hasInternalBattery READ hasInternalBattery NOTIFY hasInternalBatteryChanged)
    Q_PROPERTY(QString dayNumber READ dayNumber NOTIFY dayNumberChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateAvailableChanged)
    Q_PROPERTY(QVariantList sidebar READ sidebar NOTIFY sidebarChanged)
public:
    struct Sources {
        std::function<bool()> hasInternalBattery;
        std::function<bool()> updateAvailable;
        std::function<QString()> dayNumber;
    };
    SettingsWindowModel(SettingsController& controller, Scheduler& scheduler, Sources sources, QObject* parent = nullptr);
    static SettingsWindowModel& shared();
    static SettingsWindowModel* create(QQmlEngine*, QJSEngine*);

    // The tab a request shows: the file tray shows General, and so does the
    // battery tab on a machine without an internal battery.
    SettingsTab effectiveTab(SettingsTab requested) const;
    // Whether a row takes presses.
    bool isEnabled(SettingsTab tab) const;
    // A press on a row: ignored for a disabled, pending or shown tab; otherwise
    // the row lights at once and the tab is committed on the next turn.
    void press(SettingsTab tab);
    Q_INVOKABLE void press(const QString& tabName);

    bool hasInternalBattery() const { return m_hasInternalBattery.value(); }
    QString dayNumber() const { return m_dayNumber.value(); }
    bool updateAvailable() const { return m_updateAvailable.value(); }
    QVariantList sidebar() const;
    // The tile, title and badge of one tab, as the sidebar and header draw them.
    Q_INVOKABLE QVariantMap tabInfo(const QString& tabName, const QVariant& dependsOn = {}) const;
    Q_INVOKABLE QString paneUrl(const QString& tabName) const;

    // Re-read by their owners' change signals.
    void refreshBattery();
    void refreshDay();
    void refreshUpdate();

signals:
    void tabsChanged();
    void hasInternalBatteryChanged();
    void dayNumberChanged();
    void updateAvailableChanged();
    void sidebarChanged();

private:
    QString currentTabName() const;
    QString pendingTabName() const;
    QString effectiveTabName() const;
    QString effectiveTitle() const;

    SettingsController& m_controller;
    Scheduler& m_scheduler;
    Sources m_sources;
    Observable<bool> m_hasInternalBattery{this, &SettingsWindowModel::hasInternalBatteryChanged, false};
    Observable<QString> m_dayNumber{this, &SettingsWindowModel::dayNumberChanged};
    Observable<bool> m_updateAvailable{this, &SettingsWindowModel::updateAvailableChanged, false};
};
