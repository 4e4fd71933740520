#pragma once

#include "Platform/Workspace/Workspace.h"

#include <QMap>

// X11 and /proc: the frontmost application is the owner of the EWMH active
// window; launches and terminations are applications gaining their first or
// losing their last window in the client list.
class NativeWorkspace final : public Workspace {
    Q_OBJECT
public:
    explicit NativeWorkspace(QString procRoot = QStringLiteral("/proc"));
    std::optional<RunningApplication> frontmostApplication() const override;
    QList<RunningApplication> runningApplications() const override;

    // The application of a process, from /proc; nullopt when it is gone.
    static std::optional<RunningApplication> application(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

private:
    QMap<qint64, RunningApplication> clientApplications() const;
    void clientListChanged();

    QString m_procRoot;
    QMap<qint64, RunningApplication> m_known;
    std::optional<qint64> m_frontmostPid;
};
