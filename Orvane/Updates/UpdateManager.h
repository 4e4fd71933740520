#pragma once

#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class Scheduler;
class SettingsStore;

// The self-updater. It holds the availability state, runs the check schedule
// while the network is up, and checks the latest release through a release
// fetch that the updates subsystem provides (none is configured until then).
class UpdateManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(UpdateAvailability updateState READ updateState NOTIFY updateStateChanged)
    // {tag_name, build_number} of the offered release, or null.
    Q_PROPERTY(QVariant targetRelease READ targetReleaseValue NOTIFY targetReleaseChanged)
    // Why the last check failed; empty when it did not (or none ran).
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
public:
    enum class UpdateAvailability { notChecked, available, unavailable, readyToRestart };
    Q_ENUM(UpdateAvailability)
    static constexpr double checkInterval = 21600.0;
    static constexpr const char* noServiceError = "No update service is configured.";
    static constexpr const char* offlineError = "The network is not reachable.";

    struct Release {
        QString tag_name;
        std::optional<QString> build_number;
        bool operator==(const Release&) const = default;
        // The tag, and the build number in parentheses when asked for and present.
        QString displayVersion(bool withBuildNumber) const;
    };
    // Answers with the latest release, or with none and the reason.
    using FetchResult = std::function<void(std::optional<Release> release, QString error)>;
    using ReleaseFetch = std::function<void(FetchResult done)>;

    UpdateManager(SettingsStore& settings, Scheduler& scheduler, QObject* parent = nullptr);
    static UpdateManager& shared();

    UpdateAvailability updateState() const { return m_updateState.value(); }
    void setUpdateState(UpdateAvailability state) { m_updateState.set(state); }

    // Set by the application state from the network path (not observable).
    bool isNetworkSatisfied = false;

    const std::optional<Release>& targetRelease() const { return m_targetRelease.value(); }
    QString lastError() const { return m_lastError.value(); }
    // The fetch of the latest release; tests and the updates subsystem replace it.
    void setReleaseFetch(ReleaseFetch fetch) { m_fetch = std::move(fetch); }
    // The running version the fetched release is compared with.
    void setRunningVersion(const QString& version) { m_runningVersion = version; }
    static bool isNewer(const QString& tag, const QString& running);

    void scheduleUpdateChecks();
    // Clears the offered release, then checks; `done` runs once the check is over, whatever it found.
    void checkForUpdates(std::function<void()> done = {});
    void resetUpdateState();
    void showUpdateWindowIfAvailable();
    bool hasCheckTimer() const { return m_checkTimer.has_value(); }
    int checks() const { return m_checks; }

signals:
    void updateStateChanged();
    void targetReleaseChanged();
    void lastErrorChanged();

private:
    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    Observable<UpdateAvailability> m_updateState{this, &UpdateManager::updateStateChanged, UpdateAvailability::notChecked};
    Observable<std::optional<Release>> m_targetRelease{this, &UpdateManager::targetReleaseChanged, std::nullopt};
    Observable<QString> m_lastError{this, &UpdateManager::lastErrorChanged, QString()};
    ReleaseFetch m_fetch;
    QString m_runningVersion;
    quint64 m_generation = 0;
    std::optional<TaskHandle> m_checkTimer;
    int m_checks = 0;
    QVariant targetReleaseValue() const;
};
