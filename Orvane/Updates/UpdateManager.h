#pragma once

#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QObject>

#include <optional>

class Scheduler;
class SettingsStore;

// The self-updater. Fetching releases arrives with the updates subsystem; this
// holds the availability state and runs the check schedule while the network is up.
class UpdateManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(UpdateAvailability updateState READ updateState NOTIFY updateStateChanged)
public:
    enum class UpdateAvailability { notChecked, available, unavailable, readyToRestart };
    Q_ENUM(UpdateAvailability)
    static constexpr double checkInterval = 21600.0;

    UpdateManager(SettingsStore& settings, Scheduler& scheduler, QObject* parent = nullptr);
    static UpdateManager& shared();

    UpdateAvailability updateState() const { return m_updateState.value(); }
    void setUpdateState(UpdateAvailability state) { m_updateState.set(state); }

    // Set by the application state from the network path (not observable).
    bool isNetworkSatisfied = false;

    void scheduleUpdateChecks();
    void checkForUpdates();
    void resetUpdateState();
    void showUpdateWindowIfAvailable();
    bool hasCheckTimer() const { return m_checkTimer.has_value(); }
    int checks() const { return m_checks; }

signals:
    void updateStateChanged();

private:
    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    Observable<UpdateAvailability> m_updateState{this, &UpdateManager::updateStateChanged, UpdateAvailability::notChecked};
    std::optional<TaskHandle> m_checkTimer;
    int m_checks = 0;
};
