/*
 * Turns log messages of two system processes into one shown or not shown flag. With the setting
 * on, applySetting connects the workspace signals and opens a stream for the process IDs found at
 * that moment; each message passes through handle and phraseState to setActive. A stream is bound
 * to its process IDs, so the launch or end of a monitored process replaces it, and one that ends
 * by itself is reopened after a pause. m_logTask marks an open reader: startLogStream opens no
 * second one, so cancelLogTask has to come first when a new stream is wanted.
 */
#include "Orvane/App/MissionControlManager.h"

#include "Orvane/App/PermissionHelper.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Processes/Processes.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMissionControl, "com.pruvelkaston.Orvane.MissionControlManager")

namespace {
// Matched as case-sensitive substrings, so spelling and spacing must stay exactly as the processes
// log them.
const QStringList shownPhrases{
    QStringLiteral("Change expose mode off -> missionControl"),
    QStringLiteral("Acquiring control for .missionControl"),
    QStringLiteral("Changing from mode .none to .showAllWindows"),
};
const QStringList hiddenPhrases{
    QStringLiteral("Change expose mode missionControl -> off"),
    QStringLiteral("Releasing control for .missionControl"),
    QStringLiteral("Changing from mode .showAllWindows to .none"),
};
}

MissionControlManager::MissionControlManager(SettingsStore& settings, Workspace& workspace, Processes& processes,
                                             LogSource& logs, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_workspace(workspace)
    , m_processes(processes)
    , m_logs(logs)
    , m_scheduler(scheduler)
    , m_monitoredProcesses({{QStringLiteral("com.apple.dock"), QStringLiteral("Dock")},
                            {QStringLiteral("com.apple.WindowManager"), QStringLiteral("WindowManager")}})
{
    // Detection starts shortly after creation, not inside it.
    m_scheduler.post([self = QPointer(this)] {
        // The manager may be gone by the time the scheduler runs this.
        if (self) self->applySetting();
    });
}

MissionControlManager::~MissionControlManager()
{
    cancelLogTask();
    for (const auto& c : m_cancellables) disconnect(c);
}

MissionControlManager& MissionControlManager::shared()
{
    auto& platform = Platform::current();
    // Built on the first call and not deleted here; the services of the platform current at that
    // moment stay in use from then on.
    static MissionControlManager* instance = new MissionControlManager(
        SettingsStore::shared(), platform.get<Workspace>(), platform.get<Processes>(), platform.get<LogSource>(),
        Scheduler::main());
    return *instance;
}

bool MissionControlManager::isSupported() { return Platform::current().isSimulated(); }

bool MissionControlManager::hideWhileInMissionControl() const
{
    return m_settings.get(SettingsKeys::hideWhileInMissionControl);
}

int MissionControlManager::phraseState(const QString& message)
{
    for (const auto& p : shownPhrases)
        if (message.contains(p, Qt::CaseSensitive)) return 1;
    for (const auto& p : hiddenPhrases)
        if (message.contains(p, Qt::CaseSensitive)) return -1;
    return 0;
}

void MissionControlManager::applySetting()
{
    if (hideWhileInMissionControl()) {
        if (!m_isMonitoringEnabled) {
            // Guards against connecting the workspace signals twice when the setting is applied
            // again, and must be true before startLogStream, which otherwise gives up.
            m_isMonitoringEnabled = true;
            startObserving();
        }
        startLogStream();
    } else {
        stopMonitoring();
    }
}

// Either field is enough, compared exactly: an application without a bundle identifier but named
// "Dock" still matches.
bool MissionControlManager::isMonitored(const RunningApplication& application) const
{
    if (application.bundleIdentifier)
        for (const auto& p : m_monitoredProcesses)
            if (*application.bundleIdentifier == p.bundleIdentifier) return true;
    if (application.localizedName)
        for (const auto& p : m_monitoredProcesses)
            if (*application.localizedName == p.processName) return true;
    return false;
}

void MissionControlManager::startObserving()
{
    const QPointer<MissionControlManager> weak(this);
    m_cancellables.append(connect(&m_workspace, &Workspace::didLaunchApplication, this,
                                  [weak](const RunningApplication& application) {
                                      if (!weak || !weak->isMonitored(application)) return;
                                      weak->m_scheduler.post([weak] {
                                          if (!weak) return;
                                          // The open stream still reads the old process IDs.
                                          weak->cancelLogTask();
                                          weak->startLogStream();
                                      });
                                  }));
    m_cancellables.append(connect(&m_workspace, &Workspace::didTerminateApplication, this,
                                  [weak](const RunningApplication& application) {
                                      if (!weak || !weak->isMonitored(application)) return;
                                      weak->m_scheduler.post([weak] {
                                          if (!weak) return;
                                          // Opening a new stream leaves the flag as it is, so a
                                          // shown state reported by the ended process has to be
                                          // cleared here.
                                          weak->setActive(false);
                                          weak->cancelLogTask();
                                          weak->startLogStream();
                                      });
                                  }));
}

void MissionControlManager::setActive(bool active)
{
    if (m_isMissionControlActive == active) return;
    // Stored before the signal, so a receiver that asks isMissionControlActive gets the new value.
    m_isMissionControlActive = active;
    emit stateDidChange(this);
}

void MissionControlManager::cancelLogTask()
{
    // Comes before the early return: after readerEnded there is no task, yet a restart is still
    // pending and must be called off.
    m_restart.cancel();
    if (!m_logTask) return;
    // Emptied before cancel, so an end callback arriving from it finds no task and does not
    // schedule a restart.
    auto task = std::exchange(m_logTask, nullptr);
    m_readProcessIDs.clear();
    task->cancel();
}

void MissionControlManager::startLogStream()
{
    if (!m_isMonitoringEnabled || !hideWhileInMissionControl() || m_logTask) {
        setActive(false);
        return;
    }
    QList<qint32> pids;
    for (const auto& p : m_monitoredProcesses)
        pids += PermissionHelper::processIDs({QStringLiteral("-x"), p.processName}, m_processes);
    // The lists of the two processes are joined unsorted, and unique drops only neighbours: 812,
    // 640, 812 becomes 640, 812.
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    // No retry is scheduled here; the launch signal of a monitored process brings the next
    // attempt.
    if (pids.isEmpty()) {
        setActive(false);
        return;
    }
    m_restart.cancel();
    m_readProcessIDs = pids;
    m_logTask = LogStream::logs(pids, ActivityStreamOptions::processOnly, m_logs);
    const QPointer<MissionControlManager> weak(this);
    // Weak, because the stream holds the callback: a shared pointer in it would keep the stream
    // alive through itself.
    const std::weak_ptr<LogStream::Stream> task = m_logTask;
    m_logTask->consume(
        this,
        [weak](const LogMessage& message) {
            if (weak) weak->handle(message);
        },
        [weak, task] {
            // The late end of a stream that was already replaced must not take down its successor.
            if (weak && weak->m_logTask && weak->m_logTask == task.lock()) weak->readerEnded();
        });
}

void MissionControlManager::handle(const LogMessage& message)
{
    const int state = phraseState(message.message);
    // A message with no known phrase leaves the flag alone. The setting is read again for each
    // message, so one that arrives after it was turned off has no effect.
    if (state == 0 || !hideWhileInMissionControl()) return;
    setActive(state > 0);
}

void MissionControlManager::readerEnded()
{
    // Every process's source stopped: a shown state can no longer end by a
    // message, so clear it and read again after a pause.
    qCInfo(lcMissionControl) << "The log stream of" << m_readProcessIDs << "ended; reading again in"
                             << readerRestartDelay << "s";
    // Must be empty before the restart runs, or startLogStream would take the ended stream for an
    // open one.
    m_logTask = nullptr;
    m_readProcessIDs.clear();
    setActive(false);
    m_restart = m_scheduler.after(readerRestartDelay, [weak = QPointer(this)] {
        if (weak) weak->startLogStream();
    });
}

void MissionControlManager::stopMonitoring()
{
    // Cleared first, so a restart already posted by a workspace signal stops in startLogStream.
    m_isMonitoringEnabled = false;
    cancelLogTask();
    for (const auto& c : m_cancellables) disconnect(c);
    m_cancellables.clear();
    setActive(false);
}
