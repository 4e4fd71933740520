#include "Orvane/Updates/UpdateManager.h"

#include "Orvane/App/ModalControllers.h"
#include "Orvane/App/ScreenManager.h"
#include "Orvane/NowPlaying/HelperLink.h"
#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Updates/UpdateDownload.h"
#include "Orvane/Updates/UpdateFeed.h"
#include "Orvane/Updates/UpdateStaging.h"
#include "Orvane/Updates/UpdateTokenSource.h"
#include "Platform/Platform.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "Runtime/Scheduler.h"
#include "Runtime/SerialQueue.h"
#include "Shared/OutsideText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTemporaryFile>

Q_LOGGING_CATEGORY(lcUpdates, "com.pruvelkaston.Orvane.UpdateManager")

namespace {
// Text from the service or the helper, fit for one log line and a label.
QString plain(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!(c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)) out.append(c);
    return out.left(500);
}
}

UpdateManager::UpdateManager(SettingsStore& settings, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_scheduler(scheduler)
    , m_noToken(std::make_unique<NoUpdateToken>())
    , m_tokens(m_noToken.get())
    , m_runningVersion(AppInfo::version())
    , m_runningBuild(AppInfo::build())
    , m_stagingFolder(UpdateStaging::defaultFolder())
    , m_appBundlePath(defaultAppBundlePath())
{
    // Until a service is configured, a fetch cannot be made.
    m_fetch = [](const FetchResult& done) { done(std::nullopt, QString::fromLatin1(noServiceError)); };
    m_systemVersion = [] { return Platform::current().get<SystemVersion>().version(); };
    m_publicKey = [] { return UpdateStaging::trustedKey(); };
    m_helper = [] { return static_cast<HelperProtocolProxy*>(nullptr); };
    m_isFullscreen = [] { return false; };
    m_openWindow = [] { UpdateController::shared().show(); };
}

UpdateManager::~UpdateManager() = default;

UpdateManager& UpdateManager::shared()
{
    static UpdateManager* instance = [] {
        auto* manager = new UpdateManager(SettingsStore::shared(), Scheduler::main());
        if (const auto base = UpdateFeed::configuredBaseUrl())
            manager->setService(*base, *new QNetworkAccessManager(manager));
        manager->setHelper([]() -> HelperProtocolProxy* {
            HelperLink* link = XPCManager::shared().connection();
            return link && link->isOwnerVerified() ? link : nullptr;
        });
        manager->setFullscreenProbe([] { return ScreenManager::shared().isFullscreen(); });
        return manager;
    }();
    return *instance;
}

QString UpdateManager::defaultAppBundlePath()
{
    const QString bin = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (bin.isEmpty()) return {};
    return QDir::cleanPath(bin + QStringLiteral("/.."));
}

void UpdateManager::setService(const QUrl& baseUrl, QNetworkAccessManager& network)
{
    m_network = &network;
    m_serviceOrigin = UpdateFeed::origin(baseUrl);
    m_feed = std::make_unique<UpdateFeed>(network, m_scheduler, *m_tokens, baseUrl);
    m_download = std::make_unique<UpdateDownload>(network, m_scheduler);
    m_fetch = [this](const FetchResult& done) {
        m_feed->fetchLatestRelease(updateChannel() == UpdateChannel::beta,
                                   [done](std::optional<Release> release, std::optional<UpdateError> error) {
                                       done(std::move(release), error ? error->errorDescription() : QString());
                                   });
    };
}

void UpdateManager::setTokenSource(UpdateTokenSource* tokens)
{
    m_tokens = tokens ? tokens : m_noToken.get();
    if (m_feed) m_feed = std::make_unique<UpdateFeed>(*m_network, m_scheduler, *m_tokens, m_feed->baseUrl());
}

bool UpdateManager::earlyBirdUpdates() const { return m_settings.get(SettingsKeys::earlyBirdUpdates); }

UpdateManager::UpdateChannel UpdateManager::updateChannel() const
{
    return earlyBirdUpdates() ? UpdateChannel::beta : UpdateChannel::stable;
}

void UpdateManager::setUpdateState(UpdateAvailability state)
{
    // An offer always has its release.
    if (state == UpdateAvailability::available && !targetRelease()) {
        qCWarning(lcUpdates, "No release is held; the update state stays as it is");
        return;
    }
    m_updateState.set(state);
}

QVariant UpdateManager::targetReleaseValue() const
{
    const auto& release = targetRelease();
    if (!release) return {};
    return QVariantMap{{QStringLiteral("tag_name"), release->tag_name},
                       {QStringLiteral("build_number"), release->build_number ? QVariant(*release->build_number) : QVariant()},
                       {QStringLiteral("displayVersion"), release->displayVersion(false)},
                       {QStringLiteral("displayVersionWithBuild"), release->displayVersion(true)}};
}

QVariantList UpdateManager::changelogValue() const
{
    QVariantList list;
    for (const ChangelogEntry& entry : changelog()) {
        QVariantList notes;
        for (const ChangelogNote& note : entry.body)
            notes.append(QVariantMap{{QStringLiteral("id"), note.id.toString(QUuid::WithoutBraces)},
                                     {QStringLiteral("text"), note.text}});
        list.append(QVariantMap{{QStringLiteral("symbol"), entry.symbol},
                                {QStringLiteral("color"), entry.color},
                                {QStringLiteral("title"), entry.title},
                                {QStringLiteral("notes"), notes}});
    }
    return list;
}

bool UpdateManager::isNewer(const QString& tag, const QString& running)
{
    return UpdateRelease::compareVersions(tag, running) > 0;
}

// Checks

void UpdateManager::clearPendingUpdate()
{
    m_targetRelease.set(std::nullopt);
    m_targetUpdateChannel.reset();
    m_updateState.set(UpdateAvailability::notChecked);
    setProgress(0);
    m_changelog.set({});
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
            if (!weak) return;
            if (weak->isBusy() || weak->updateState() == UpdateAvailability::readyToRestart) {
                qCWarning(lcUpdates, "An update is being installed; its offer is kept while offline");
                return;
            }
            weak->clearPendingUpdate();
        });
        return;
    }
    if (!m_settings.get(SettingsKeys::automaticallyCheckForUpdates)) return;
    m_scheduler.post([weak] {
        if (weak) weak->performScheduledCheck();
    });
    m_checkTimer = m_scheduler.every(checkInterval, [weak] {
        if (weak) weak->performScheduledCheck();
    });
}

void UpdateManager::performScheduledCheck()
{
    if (!isNetworkSatisfied || !m_settings.get(SettingsKeys::automaticallyCheckForUpdates)) return;
    const QPointer<UpdateManager> weak(this);
    checkForUpdates([weak] {
        if (!weak || !weak->isNetworkSatisfied || !weak->m_settings.get(SettingsKeys::automaticallyCheckForUpdates))
            return;
        if (weak->updateState() == UpdateAvailability::available && !weak->m_isFullscreen())
            weak->showUpdateWindowIfAvailable();
    });
}

void UpdateManager::checkForUpdates(std::function<void()> done)
{
    if (isBusy() || updateState() == UpdateAvailability::readyToRestart) {
        // The offer being installed must not vanish under the install.
        qCWarning(lcUpdates, "An update is being installed; the check is skipped");
        if (done) done();
        return;
    }
    ++m_checks;
    const quint64 generation = ++m_generation;
    clearPendingUpdate();
    m_lastError.set(QString());
    if (!isNetworkSatisfied) {
        // Offline is a failed check, not "up to date": the reason stays until the next check.
        m_updateState.set(UpdateAvailability::unavailable);
        m_lastError.set(QString::fromLatin1(offlineError));
        if (done) done();
        return;
    }
    const QPointer<UpdateManager> weak(this);
    Scheduler* scheduler = &m_scheduler;
    const UpdateChannel channel = updateChannel();
    m_fetch([weak, scheduler, generation, done, channel](std::optional<Release> release, const QString& error) {
        // The state changes on the main loop's next turn, never inside the fetch.
        scheduler->post([weak, generation, done, release, error, channel] {
            if (weak && generation == weak->m_generation) {
                if (!release) {
                    qCWarning(lcUpdates, "Error fetching release: %s", qUtf8Printable(plain(error)));
                    weak->m_lastError.set(error.isEmpty() ? QString::fromLatin1(noServiceError) : plain(error));
                } else {
                    weak->evaluateRelease(*release, weak->m_runningVersion, channel);
                }
            }
            if (done) done();
        });
    });
}

bool UpdateManager::evaluateRelease(Release release, const QString& runningVersion, UpdateChannel channel)
{
    if (const auto parsed = release.parsedName()) {
        release.tag_name = parsed->first;
        if (!release.build_number) release.build_number = QString::number(parsed->second);
    }
    if (!release.isSupportedBySystem(m_systemVersion())) {
        qCInfo(lcUpdates, "The release asks for a newer system than this one; it is not offered");
        m_targetRelease.set(std::nullopt);
        m_targetUpdateChannel.reset();
        m_updateState.set(UpdateAvailability::unavailable);
        return false;
    }
    bool isUpdate = UpdateRelease::compareVersions(release.tag_name, runningVersion) > 0;
    if (!isUpdate && earlyBirdUpdates() && release.build_number) {
        // A pre-release may carry the same version with a later build.
        const auto running = UpdateRelease::parseInteger(m_runningBuild);
        const auto offered = release.buildNumberValue();
        isUpdate = running && offered && *running < *offered;
    }
    if (isUpdate) {
        m_targetRelease.set(release);
        m_targetUpdateChannel = channel;
        updateChangelog(release);
        m_updateState.set(UpdateAvailability::available);
    } else {
        m_targetRelease.set(std::nullopt);
        m_targetUpdateChannel.reset();
        m_updateState.set(UpdateAvailability::unavailable);
    }
    return isUpdate;
}

std::optional<ChangelogEntry> UpdateManager::changelogEntry(const Release::Section& section)
{
    ChangelogEntry entry;
    // The notes come from the network: each cut to what a row shows, and no more rows than a card lists.
    for (const QString& item : section.items) {
        if (entry.body.size() == OutsideText::maximumCount) break;
        const QString line = OutsideText::shown(item.trimmed()).trimmed();
        if (!line.isEmpty()) entry.body.append({QUuid::createUuid(), line});
    }
    if (entry.body.isEmpty()) return std::nullopt;
    if (section.marker == QString::fromUtf8("\U0001F4E3")) {
        entry.symbol = QStringLiteral("megaphone.fill");
        entry.color = QStringLiteral("OrvaneTealColor");
        entry.title = qtTrId("update.changelog.important");
    } else if (section.marker == QString::fromUtf8("\u2728")) {
        entry.symbol = QStringLiteral("sparkles");
        entry.color = QStringLiteral("OrvanePinkColor");
        entry.title = qtTrId("update.changelog.newFeatures");
    } else if (section.marker == QString::fromUtf8("\U0001F41E")) {
        entry.symbol = QStringLiteral("ladybug.fill");
        entry.color = QStringLiteral("OrvaneStoneColor");
        entry.title = qtTrId("update.changelog.bugFixes");
    } else {
        return std::nullopt;
    }
    return entry;
}

void UpdateManager::updateChangelog(const Release& release)
{
    QList<ChangelogEntry> entries;
    for (const auto& section : release.sections) {
        if (entries.size() == OutsideText::maximumCount) break;
        if (auto entry = changelogEntry(section)) entries.append(*entry);
    }
    m_changelog.set(entries);
}

void UpdateManager::resetUpdateState()
{
    if (isBusy() || updateState() == UpdateAvailability::readyToRestart) {
        qCWarning(lcUpdates, "An update is being installed; the reset is skipped");
        return;
    }
    auto& controller = UpdateController::shared();
    if (controller.windowController()) controller.close(controller.windowController());
    m_targetRelease.set(std::nullopt);
    m_targetUpdateChannel.reset();
    m_updateState.set(UpdateAvailability::unavailable);
    setProgress(0);
    m_changelog.set({});
}

void UpdateManager::showUpdateWindowIfAvailable()
{
    if (updateState() == UpdateAvailability::available && m_openWindow) m_openWindow();
}

// Install

QString UpdateManager::stagedArchivePath() const
{
    const auto& release = targetRelease();
    if (!release) return {};
    const auto asset = release->zipAsset();
    if (!asset) return {};
    const auto name = UpdateStaging::stagedName(asset->name, release->tag_name);
    if (!name) return {};
    return QDir(m_stagingFolder).filePath(*name);
}

void UpdateManager::failInstall(UpdateAvailability state, const QString& reason)
{
    m_installing = false;
    if (state == UpdateAvailability::available && !targetRelease()) state = UpdateAvailability::unavailable;
    m_updateState.set(state);
    setProgress(0);
    m_lastError.set(reason);
    if (auto done = std::exchange(m_installDone, nullptr)) done();
}

void UpdateManager::finishInstall(quint64 install, bool succeeded)
{
    if (install != m_installGeneration || !m_installing) return;
    m_installing = false;
    if (succeeded) {
        m_updateState.set(UpdateAvailability::readyToRestart);
        setProgress(1.0);
    }
    if (auto done = std::exchange(m_installDone, nullptr)) done();
}

void UpdateManager::prepareUpdate(std::function<void()> done)
{
    if (isBusy()) {
        qCWarning(lcUpdates, "An update is already being installed; the install is skipped");
        if (done) done();
        return;
    }
    m_installing = true;
    m_installDone = std::move(done);
    const quint64 install = ++m_installGeneration;
    ++m_generation;   // a check still in flight must not replace what the install decides
    m_lastError.set(QString());
    setProgress(0.025);
    setProgress(0.075);
    const QPointer<UpdateManager> weak(this);
    Scheduler* scheduler = &m_scheduler;
    m_fetch([weak, scheduler, install](std::optional<Release> release, const QString& error) {
        scheduler->post([weak, install, release, error] {
            if (!weak || install != weak->m_installGeneration || !weak->m_installing) return;
            UpdateManager& self = *weak;
            if (!release) {
                const QString reason = error.isEmpty() ? QString::fromLatin1(noServiceError) : plain(error);
                qCWarning(lcUpdates, "Error refreshing release before install: %s", qUtf8Printable(reason));
                self.failInstall(UpdateAvailability::available, reason);
                return;
            }
            self.setProgress(0.125);
            const UpdateChannel channel = self.updateChannel();
            if (!self.evaluateRelease(*release, self.m_runningVersion, channel)) {
                self.failInstall(UpdateAvailability::unavailable, QString::fromLatin1(noLongerAnUpdateError));
                return;
            }
            const auto asset = self.targetRelease()->zipAsset();
            if (!asset) {
                qCWarning(lcUpdates, "Update failed: %s", noArchiveError);
                self.failInstall(UpdateAvailability::available, QString::fromLatin1(noArchiveError));
                return;
            }
            // Nothing is fetched that could not be trusted afterwards.
            if (asset->sha256.isEmpty() || asset->signature.isEmpty() || self.m_publicKey().isEmpty()) {
                qCWarning(lcUpdates, "Update failed: %s", unverifiableError);
                self.failInstall(UpdateAvailability::available, QString::fromLatin1(unverifiableError));
                return;
            }
            self.setProgress(0.175);
            const QString staged = self.stagedArchivePath();
            QString folderError;
            if (staged.isEmpty() || !UpdateStaging::prepareFolder(self.m_stagingFolder, &folderError)) {
                const QString reason = staged.isEmpty() ? QStringLiteral("The update archive's name cannot be used.")
                                                        : folderError;
                qCWarning(lcUpdates, "Update failed: %s", qUtf8Printable(reason));
                self.failInstall(UpdateAvailability::available, reason);
                return;
            }
            const UpdateTokenSource::Result token = self.m_tokens->token(channel == UpdateChannel::beta);
            if (!token.error.isEmpty()) {
                qCWarning(lcUpdates, "Error preparing update authorization: %s", qUtf8Printable(plain(token.error)));
                self.failInstall(UpdateAvailability::available, plain(token.error));
                return;
            }
            self.setProgress(0.2);
            self.downloadAsset(*asset, token.token, staged, install);
        });
    });
}

void UpdateManager::downloadAsset(const Release::Asset& asset, const std::optional<QString>& token,
                                  const QString& staged, quint64 install)
{
    const QPointer<UpdateManager> weak(this);
    if (!m_hashQueue)
        m_hashQueue = std::make_unique<SerialQueue>(AppInfo::identifier() + QStringLiteral(".UpdateVerification"),
                                                    &m_scheduler);
    const QByteArray key = m_publicKey();
    auto startDownload = [weak, asset, token, staged, install] {
        if (!weak || install != weak->m_installGeneration) return;
        UpdateManager& self = *weak;
        if (!self.m_download) {
            qCWarning(lcUpdates, "Error downloading asset: %s", noServiceError);
            self.failInstall(UpdateAvailability::available, QString::fromLatin1(noServiceError));
            return;
        }
        QTemporaryFile temporary(QDir(self.m_stagingFolder).filePath(QStringLiteral(".download-XXXXXX")));
        temporary.setAutoRemove(false);
        if (!temporary.open()) {
            const QString reason = QStringLiteral("Could not write the update archive: %1").arg(temporary.errorString());
            qCWarning(lcUpdates, "Error downloading asset: %s", qUtf8Printable(reason));
            self.failInstall(UpdateAvailability::available, reason);
            return;
        }
        const QString path = temporary.fileName();
        temporary.close();
        self.setProgress(0.225);
        self.m_download->start(
            asset.url, token, self.m_serviceOrigin, path,
            [weak, install](double value) {
                if (weak) weak->applyDownloadProgress(value, install);
            },
            [weak, asset, path, staged, install](std::optional<UpdateError> error) {
                if (!weak || install != weak->m_installGeneration) {
                    QFile::remove(path);
                    return;
                }
                if (error) {
                    QFile::remove(path);
                    const QString reason = plain(error->errorDescription());
                    qCWarning(lcUpdates, "Error downloading asset: %s", qUtf8Printable(reason));
                    weak->failInstall(UpdateAvailability::available, reason);
                    return;
                }
                weak->verifyDownload(asset, path, staged, install);
            });
    };
    if (!QFileInfo::exists(staged)) {
        startDownload();
        return;
    }
    // A staged archive is reused only when it still verifies.
    m_hashQueue->async<UpdateStaging::Verdict>(
        [staged, asset, key] { return UpdateStaging::verify(staged, asset.sha256, asset.signature, key); },
        [weak, staged, asset, install, startDownload](UpdateStaging::Verdict verdict) {
            if (!weak || install != weak->m_installGeneration) return;
            if (verdict == UpdateStaging::Verdict::verified && UpdateStaging::writeSignature(staged, asset.signature)) {
                weak->finishInstall(install, true);
                return;
            }
            qCWarning(lcUpdates, "The staged update archive no longer verifies; it is fetched anew");
            UpdateStaging::remove(staged);
            startDownload();
        });
}

void UpdateManager::verifyDownload(const Release::Asset& asset, const QString& temporary, const QString& staged,
                                   quint64 install)
{
    const QPointer<UpdateManager> weak(this);
    const QByteArray key = m_publicKey();
    m_hashQueue->async<UpdateStaging::Verdict>(
        [temporary, asset, key] { return UpdateStaging::verify(temporary, asset.sha256, asset.signature, key); },
        [weak, temporary, staged, asset, install](UpdateStaging::Verdict verdict) {
            if (!weak || install != weak->m_installGeneration) {
                QFile::remove(temporary);
                return;
            }
            if (verdict != UpdateStaging::Verdict::verified) {
                QFile::remove(temporary);
                const char* reason = verdict == UpdateStaging::Verdict::mismatch ? tamperedError : unverifiableError;
                qCWarning(lcUpdates, "Update failed: %s", reason);
                weak->failInstall(UpdateAvailability::available, QString::fromLatin1(reason));
                return;
            }
            UpdateStaging::remove(staged);
            if (!QFile::rename(temporary, staged) || !UpdateStaging::writeSignature(staged, asset.signature)) {
                QFile::remove(temporary);
                UpdateStaging::remove(staged);
                const QString reason = QStringLiteral("Could not stage the update archive.");
                qCWarning(lcUpdates, "Update failed: %s", qUtf8Printable(reason));
                weak->failInstall(UpdateAvailability::available, reason);
                return;
            }
            weak->finishInstall(install, true);
        });
}

void UpdateManager::applyDownloadProgress(double value, quint64 install)
{
    // A late value of a finished download must not lift the bar again.
    if (install != m_installGeneration || !m_installing) return;
    setProgress(std::max(progressBar(), value));
}

void UpdateManager::handleInstallFailure(const QString& text)
{
    m_handingOver = false;
    m_helperTimeout.cancel();
    const QString reason = plain(text);
    qCWarning(lcUpdates, "Update failed: %s", qUtf8Printable(reason));
    setUpdateState(targetRelease() ? UpdateAvailability::available : UpdateAvailability::unavailable);
    m_lastError.set(reason);
}

void UpdateManager::installUpdate()
{
    if (m_installing || m_handingOver) {
        qCWarning(lcUpdates, "An update is already being installed; the restart is skipped");
        return;
    }
    m_lastError.set(QString());
    const QString staged = stagedArchivePath();
    if (staged.isEmpty() || updateState() != UpdateAvailability::readyToRestart) {
        qCWarning(lcUpdates, "Update failed: %s", nothingToInstallError);
        m_lastError.set(QString::fromLatin1(nothingToInstallError));
        return;
    }
    if (!QFileInfo::exists(staged) || !QFileInfo::exists(staged + QStringLiteral(".sig"))) {
        qCWarning(lcUpdates, "Update archive missing before install");
        m_updateState.set(UpdateAvailability::available);
        m_lastError.set(QString::fromLatin1(missingArchiveError));
        return;
    }
    HelperProtocolProxy* helper = m_helper();
    if (!helper) {
        handleInstallFailure(QString::fromLatin1(helperUnavailableError));
        return;
    }
    m_handingOver = true;
    m_handOver = HandOver{staged, std::nullopt};
    const quint64 handOver = ++m_installGeneration;
    const QPointer<UpdateManager> weak(this);
    // The helper may never answer (a broken link, a bus error): the wait ends here.
    m_helperTimeout = m_scheduler.after(helperReplyTimeout, [weak, handOver] {
        if (!weak || handOver != weak->m_installGeneration || !weak->m_handingOver) return;
        weak->handleInstallFailure(QString::fromLatin1(helperSilentError));
    });
    helper->installUpdateWithZipPath(staged, m_appBundlePath, [weak, handOver](bool failed, const QString& text) {
        if (!weak || handOver != weak->m_installGeneration || !weak->m_handingOver) return;
        if (weak->m_handOver) weak->m_handOver->reply = failed ? plain(text) : QString();
        if (failed) {
            weak->handleInstallFailure(text.isEmpty() ? QStringLiteral("The update could not be installed.") : text);
            return;
        }
        // The helper ends this instance and starts the new version.
        weak->m_handingOver = false;
        weak->m_helperTimeout.cancel();
    });
}
