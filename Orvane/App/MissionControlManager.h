#pragma once

#include "Orvane/App/LogStream.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/TaskHandle.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

class Processes;
class Scheduler;
class SettingsStore;
class LogSource;

// Whether Mission Control is shown, read live from the unified log of the Dock
// and the window manager. Works only while hideWhileInMissionControl is on;
// announces every change of the flag with stateDidChange.
class MissionControlManager : public QObject {
    Q_OBJECT
public:
    static constexpr const char* stateDidChangeNotification = "MissionControlManager.stateDidChange";
    // Pause before a reader whose stream ended on its own is started again.
    static constexpr double readerRestartDelay = 5.0;

    struct MonitoredProcess {
        QString bundleIdentifier;
        QString processName;
    };

    MissionControlManager(SettingsStore& settings, Workspace& workspace, Processes& processes, LogSource& logs,
                          Scheduler& scheduler, QObject* parent = nullptr);
    ~MissionControlManager() override;
    static MissionControlManager& shared();
    // Whether Mission Control can be seen at all: only the simulated platform
    // has it; the Linux desktop has no such overview to follow.
    static bool isSupported();

    bool isMissionControlActive() const { return m_isMissionControlActive; }
    bool isMonitoringEnabled() const { return m_isMonitoringEnabled; }
    void setMonitoringEnabled(bool enabled) { m_isMonitoringEnabled = enabled; }
    bool isReading() const { return bool(m_logTask); }
    QList<qint32> readProcessIDs() const { return m_readProcessIDs; }

    // Starts or stops the detection as hideWhileInMissionControl asks.
    void applySetting();
    void startObserving();
    void startLogStream();
    void stopMonitoring();

    // +1 shown, -1 not shown, 0 neither (shown wins when both appear).
    static int phraseState(const QString& message);

signals:
    // Posted with the manager as sender whenever isMissionControlActive changes.
    void stateDidChange(MissionControlManager* sender);

private:
    bool hideWhileInMissionControl() const;
    bool isMonitored(const RunningApplication& application) const;
    void setActive(bool active);
    void cancelLogTask();
    void handle(const LogMessage& message);
    void readerEnded();

    SettingsStore& m_settings;
    Workspace& m_workspace;
    Processes& m_processes;
    LogSource& m_logs;
    Scheduler& m_scheduler;
    const QList<MonitoredProcess> m_monitoredProcesses;
    QList<QMetaObject::Connection> m_cancellables;
    LogStream::StreamPtr m_logTask;
    QList<qint32> m_readProcessIDs;
    TaskHandle m_restart;
    bool m_isMonitoringEnabled = false;
    bool m_isMissionControlActive = false;
};
