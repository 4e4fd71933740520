#include "Orvane/Updates/UpdateManager.h"

#include "Orvane/App/ModalControllers.h"
#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVersionNumber>

Q_LOGGING_CATEGORY(lcUpdates, "com.pruvelkaston.Orvane.UpdateManager")

UpdateManager::UpdateManager(SettingsStore& settings, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_settings(settings), m_scheduler(scheduler), m_runningVersion(AppInfo::version())
{
    // Until the updates subsystem gives it its feed, a fetch cannot be made.
    m_fetch = [](const FetchResult& done) { done(std::nullopt, QString::fromLatin1(noServiceError)); };
}

QString UpdateManager::Release::displayVersion(bool withBuildNumber) const
{
    if (withBuildNumber && build_number && !build_number->isEmpty())
        return QStringLiteral("%1 (%2)").arg(tag_name, *build_number);
    return tag_name;
}

QVariant UpdateManager::targetReleaseValue() const
{
    const auto& release = targetRelease();
    if (!release) return {};
    return QVariantMap{{QStringLiteral("tag_name"), release->tag_name},
                       {QStringLiteral("build_number"), release->build_number ? QVariant(*release->build_number) : QVariant()}};
}

bool UpdateManager::isNewer(const QString& tag, const QString& running)
{
    auto parse = [](QString text) {
        if (text.startsWith(QLatin1Char('v'), Qt::CaseInsensitive)) text.remove(0, 1);
        return QVersionNumber::fromString(text);
    };
    const QVersionNumber offered = parse(tag);
    return !offered.isNull() && QVersionNumber::compare(offered, parse(running)) > 0;
}

UpdateManager& UpdateManager::shared()
{
    static UpdateManager* instance = new UpdateManager(SettingsStore::shared(), Scheduler::main());
    return *instance;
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
            if (weak && weak->updateState() == UpdateAvailability::available)
                weak->setUpdateState(UpdateAvailability::notChecked);
        });
        return;
    }
    if (!m_settings.get(SettingsKeys::automaticallyCheckForUpdates)) return;
    m_scheduler.post([weak] {
        if (weak) weak->checkForUpdates();
    });
    m_checkTimer = m_scheduler.every(checkInterval, [weak] {
        if (weak) weak->checkForUpdates();
    });
}

void UpdateManager::checkForUpdates(std::function<void()> done)
{
    ++m_checks;
    const quint64 generation = ++m_generation;
    m_targetRelease.set(std::nullopt);
    setUpdateState(UpdateAvailability::notChecked);
    m_lastError.set(QString());
    if (!isNetworkSatisfied) {
        // Offline is a failed check, not "up to date": the reason stays until the next check.
        setUpdateState(UpdateAvailability::unavailable);
        m_lastError.set(QString::fromLatin1(offlineError));
        if (done) done();
        return;
    }
    const QPointer<UpdateManager> weak(this);
    Scheduler* scheduler = &m_scheduler;
    m_fetch([weak, scheduler, generation, done](std::optional<Release> release, const QString& error) {
        // The state changes on the main loop's next turn, never inside the fetch.
        scheduler->post([weak, generation, done, release, error] {
            if (weak && generation == weak->m_generation) {
                if (!release) {
                    qCWarning(lcUpdates, "Error fetching release: %s", qUtf8Printable(error));
                    weak->m_lastError.set(error.isEmpty() ? QString::fromLatin1(noServiceError) : error);
                } else if (isNewer(release->tag_name, weak->m_runningVersion)) {
                    weak->m_targetRelease.set(release);
                    weak->setUpdateState(UpdateAvailability::available);
                } else {
                    weak->setUpdateState(UpdateAvailability::unavailable);
                }
            }
            if (done) done();
        });
    });
}

void UpdateManager::resetUpdateState()
{
    auto& controller = UpdateController::shared();
    if (controller.windowController()) controller.close(controller.windowController());
    setUpdateState(UpdateAvailability::unavailable);
}

void UpdateManager::showUpdateWindowIfAvailable()
{
    if (updateState() == UpdateAvailability::available) UpdateController::shared().show();
}
