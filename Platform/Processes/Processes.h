#pragma once

#include "Platform/Platform.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct ProcessInfo {
    qint32 pid = 0;
    qint32 parentPid = 0;
    QString name;          // the short process name (what "-x" matches)
    QString commandLine;   // arguments joined by single spaces
};

// The process table and the process-grep operations over it. Natively the
// table is read from /proc; no program is run.
class Processes {
public:
    virtual ~Processes() = default;
    virtual QList<ProcessInfo> list() const = 0;

    struct Result {
        int exitStatus = 1;   // 0 found, 1 nothing matched, 2 bad arguments
        QByteArray output;
    };
    // "-x NAME" (exact name), "-P PPID[,PPID]" (children), "-lf PATTERN" (extended
    // regular expression over full command lines, listing "pid command line"),
    // "-f PATTERN"; the calling process itself is never listed.
    Result pgrep(const QStringList& arguments) const;

    static std::unique_ptr<Processes> create(Platform::Mode mode);
};

class SimulatedProcesses final : public Processes {
public:
    SimulatedProcesses();   // the system daemons the application reads are running
    QList<ProcessInfo> list() const override { return m_list; }
    void setList(const QList<ProcessInfo>& list) { m_list = list; }
    void add(const ProcessInfo& info);
    void remove(qint32 pid);
    // The pid of the first process with this name; 0 when none runs.
    qint32 pidOf(const QString& name) const;
    qint32 ensure(const QString& name);   // adds the process when it is missing

private:
    QList<ProcessInfo> m_list;
    qint32 m_nextPid = 500;
};

class ProcProcesses final : public Processes {
public:
    explicit ProcProcesses(QString procRoot = QStringLiteral("/proc")) : m_root(std::move(procRoot)) {}
    QList<ProcessInfo> list() const override;

private:
    QString m_root;
};
