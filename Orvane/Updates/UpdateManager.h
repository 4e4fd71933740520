#pragma once

#include "Orvane/Updates/UpdateError.h"
#include "Orvane/Updates/UpdateRelease.h"
#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVersionNumber>

#include <functional>
#include <memory>
#include <optional>

class HelperProtocolProxy;
class QNetworkAccessManager;
class Scheduler;
class SerialQueue;
class SettingsStore;
class UpdateDownload;
class UpdateFeed;
class UpdateTokenSource;

struct ChangelogNote {
    QUuid id;
    QString text;
    bool operator==(const ChangelogNote&) const = default;
};

// One section of the offered release's notes, as the update window shows it.
struct ChangelogEntry {
    QString symbol;   // system symbol name
    QString color;    // palette colour name
    QString title;    // already translated
    QList<ChangelogNote> body;
    bool operator==(const ChangelogEntry&) const = default;
};

// The self-updater: asks the update service for the latest release, judges it
// against this installation, downloads and verifies its archive into a private
// staging folder, and hands that to the helper program, which installs it.
// One update operation runs at a time: while an install runs or a restart is
// due, checks are skipped rather than dropping the offer.
class UpdateManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(UpdateAvailability updateState READ updateState NOTIFY updateStateChanged)
    // {tag_name, build_number, displayVersion, displayVersionWithBuild} of the offered release, or null.
    Q_PROPERTY(QVariant targetRelease READ targetReleaseValue NOTIFY targetReleaseChanged)
    // Why the last check, install or hand-over failed; empty when it did not (or none ran).
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(double progressBar READ progressBar NOTIFY progressBarChanged)
    // [{symbol, color, title, notes: [{id, text}]}]
    Q_PROPERTY(QVariantList changelog READ changelogValue NOTIFY changelogChanged)
public:
    enum class UpdateAvailability { notChecked, available, unavailable, readyToRestart };
    Q_ENUM(UpdateAvailability)
    enum class UpdateChannel { stable, beta };
    using Release = UpdateRelease;

    static constexpr double checkInterval = 21600.0;
    static constexpr double helperReplyTimeout = 120.0;
    static constexpr const char* noServiceError = "No update service is configured.";
    static constexpr const char* offlineError = "The network is not reachable.";
    static constexpr const char* unverifiableError = "This update cannot be verified.";
    static constexpr const char* tamperedError = "The downloaded update failed verification.";
    static constexpr const char* noArchiveError = "This release has no archive to install.";
    static constexpr const char* noLongerAnUpdateError = "This release is no longer an update.";
    static constexpr const char* missingArchiveError = "The downloaded update is missing.";
    static constexpr const char* helperUnavailableError = "Update helper unavailable.";
    static constexpr const char* helperSilentError = "The update helper did not answer.";
    static constexpr const char* nothingToInstallError = "No downloaded update is ready to install.";

    // Answers with the latest release, or with none and the reason.
    using FetchResult = std::function<void(std::optional<Release> release, QString error)>;
    using ReleaseFetch = std::function<void(FetchResult done)>;

    UpdateManager(SettingsStore& settings, Scheduler& scheduler, QObject* parent = nullptr);
    ~UpdateManager() override;
    static UpdateManager& shared();

    // Observable state
    UpdateAvailability updateState() const { return m_updateState.value(); }
    // Views may write any value, except `available` without a release to offer.
    void setUpdateState(UpdateAvailability state);
    const std::optional<Release>& targetRelease() const { return m_targetRelease.value(); }
    std::optional<UpdateChannel> targetUpdateChannel() const { return m_targetUpdateChannel; }
    double progressBar() const { return m_progressBar.value(); }
    const QList<ChangelogEntry>& changelog() const { return m_changelog.value(); }
    QString lastError() const { return m_lastError.value(); }
    bool earlyBirdUpdates() const;
    UpdateChannel updateChannel() const;
    // An install runs or a restart hand-over waits for the helper.
    bool isBusy() const { return m_installing || m_handingOver; }
    bool isInstalling() const { return m_installing; }

    // Set by the application state from the network path (not observable).
    bool isNetworkSatisfied = false;

    // Collaborators (shared() wires the application's own)
    // The fetch of the latest release; tests and the service replace it.
    void setReleaseFetch(ReleaseFetch fetch) { m_fetch = std::move(fetch); }
    // Fetches from the update service at `baseUrl` (its origin also receives the token).
    void setService(const QUrl& baseUrl, QNetworkAccessManager& network);
    void setTokenSource(UpdateTokenSource* tokens);
    void setRunningVersion(const QString& version) { m_runningVersion = version; }
    void setRunningBuild(const QString& build) { m_runningBuild = build; }
    void setSystemVersion(std::function<QVersionNumber()> version) { m_systemVersion = std::move(version); }
    void setStagingFolder(const QString& folder) { m_stagingFolder = folder; }
    QString stagingFolder() const { return m_stagingFolder; }
    void setPublicKey(std::function<QByteArray()> key) { m_publicKey = std::move(key); }
    void setHelper(std::function<HelperProtocolProxy*()> helper) { m_helper = std::move(helper); }
    void setAppBundlePath(const QString& path) { m_appBundlePath = path; }
    void setFullscreenProbe(std::function<bool()> probe) { m_isFullscreen = std::move(probe); }
    void setWindowOpener(std::function<void()> open) { m_openWindow = std::move(open); }
    static bool isNewer(const QString& tag, const QString& running);
    // The application folder above the running executable's bin/.
    static QString defaultAppBundlePath();

    // Checks
    void scheduleUpdateChecks();
    // Clears the offered release, then checks; `done` runs once the check is over, whatever it found.
    void checkForUpdates(std::function<void()> done = {});
    void performScheduledCheck();
    void resetUpdateState();
    void showUpdateWindowIfAvailable();
    // Judges a fetched release; true when it is an update (and is now offered).
    bool evaluateRelease(Release release, const QString& runningVersion, UpdateChannel channel);
    static std::optional<ChangelogEntry> changelogEntry(const Release::Section& section);
    bool hasCheckTimer() const { return m_checkTimer.has_value(); }
    int checks() const { return m_checks; }

    // Install and restart
    // Refreshes the release, downloads and verifies its archive; `done` runs once it is over.
    void prepareUpdate(std::function<void()> done = {});
    // Hands the staged archive to the helper program.
    void installUpdate();
    // Where the offered release's archive is (or would be) staged; empty when it cannot be.
    QString stagedArchivePath() const;
    struct HandOver {
        QString zipPath;
        std::optional<QString> reply;   // none until the helper answered; "" for success
    };
    const std::optional<HandOver>& lastHandOver() const { return m_handOver; }

signals:
    void updateStateChanged();
    void targetReleaseChanged();
    void lastErrorChanged();
    void progressBarChanged();
    void changelogChanged();

private:
    void clearPendingUpdate();
    void updateChangelog(const Release& release);
    void setProgress(double value) { m_progressBar.set(value); }
    void applyDownloadProgress(double value, quint64 install);
    void failInstall(UpdateAvailability state, const QString& reason);
    void downloadAsset(const Release::Asset& asset, const std::optional<QString>& token, const QString& staged,
                       quint64 install);
    void verifyDownload(const Release::Asset& asset, const QString& temporary, const QString& staged, quint64 install);
    void finishInstall(quint64 install, bool succeeded);
    void handleInstallFailure(const QString& text);
    QVariant targetReleaseValue() const;
    QVariantList changelogValue() const;

    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    Observable<UpdateAvailability> m_updateState{this, &UpdateManager::updateStateChanged, UpdateAvailability::notChecked};
    Observable<std::optional<Release>> m_targetRelease{this, &UpdateManager::targetReleaseChanged, std::nullopt,
                                                       Notify::onEveryWrite};
    Observable<double> m_progressBar{this, &UpdateManager::progressBarChanged, 0.0};
    Observable<QList<ChangelogEntry>> m_changelog{this, &UpdateManager::changelogChanged, {}, Notify::onEveryWrite};
    Observable<QString> m_lastError{this, &UpdateManager::lastErrorChanged, QString()};
    std::optional<UpdateChannel> m_targetUpdateChannel;

    ReleaseFetch m_fetch;
    std::unique_ptr<UpdateFeed> m_feed;
    std::unique_ptr<UpdateTokenSource> m_noToken;
    UpdateTokenSource* m_tokens = nullptr;
    QString m_serviceOrigin;
    QNetworkAccessManager* m_network = nullptr;
    std::unique_ptr<UpdateDownload> m_download;
    std::unique_ptr<SerialQueue> m_hashQueue;
    QString m_runningVersion;
    QString m_runningBuild;
    QString m_stagingFolder;
    QString m_appBundlePath;
    std::function<QVersionNumber()> m_systemVersion;
    std::function<QByteArray()> m_publicKey;
    std::function<HelperProtocolProxy*()> m_helper;
    std::function<bool()> m_isFullscreen;
    std::function<void()> m_openWindow;

    quint64 m_generation = 0;          // of checks and installs: a newer one supersedes a pending answer
    quint64 m_installGeneration = 0;
    bool m_installing = false;
    bool m_handingOver = false;
    std::function<void()> m_installDone;
    TaskHandle m_helperTimeout;
    std::optional<HandOver> m_handOver;
    std::optional<TaskHandle> m_checkTimer;
    int m_checks = 0;
};
