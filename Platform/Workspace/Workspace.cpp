#include "Platform/Workspace/Workspace.h"

#include "Platform/Spaces/X11Ewmh.h"
#include "Platform/Workspace/NativeWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

std::unique_ptr<Workspace> Workspace::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedWorkspace>();
    return std::make_unique<NativeWorkspace>();
}

void SimulatedWorkspace::activate(const std::optional<RunningApplication>& application)
{
    m_frontmost = application;
    emit didActivateApplication(application);
}

void SimulatedWorkspace::launch(const RunningApplication& application)
{
    m_running.append(application);
    emit didLaunchApplication(application);
}

void SimulatedWorkspace::terminate(const RunningApplication& application)
{
    m_running.removeAll(application);
    if (m_frontmost == application) m_frontmost.reset();
    emit didTerminateApplication(application);
}

// native

NativeWorkspace::NativeWorkspace(QString procRoot) : m_procRoot(std::move(procRoot))
{
    if (!X11Ewmh::available()) return;
    m_known = clientApplications();
    if (auto active = X11Ewmh::activeWindow())
        if (auto pid = X11Ewmh::pid(*active)) m_frontmostPid = *pid;
    connect(&X11PropertyWatcher::shared(), &X11PropertyWatcher::propertyChanged, this,
            [this](quint32 window, quint32 atom) {
                if (window != X11Ewmh::root()) return;
                if (atom == X11Ewmh::atom("_NET_CLIENT_LIST")) clientListChanged();
                if (atom == X11Ewmh::atom("_NET_ACTIVE_WINDOW")) {
                    std::optional<qint64> pid;
                    if (auto active = X11Ewmh::activeWindow())
                        if (auto p = X11Ewmh::pid(*active)) pid = *p;
                    if (pid == m_frontmostPid) return;
                    m_frontmostPid = pid;
                    emit didActivateApplication(frontmostApplication());
                }
            });
}

std::optional<RunningApplication> NativeWorkspace::application(qint64 pid, const QString& procRoot)
{
    const QString base = QStringLiteral("%1/%2").arg(procRoot).arg(pid);
    if (!QFileInfo::exists(base)) return std::nullopt;
    RunningApplication app;
    app.processIdentifier = pid;
    const QString exe = QFileInfo(base + QStringLiteral("/exe")).symLinkTarget();
    if (!exe.isEmpty()) {
        app.bundlePath = exe;
        app.bundleIdentifier = QFileInfo(exe).fileName();
    }
    QFile comm(base + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        if (!name.isEmpty()) app.localizedName = name;
    }
    return app;
}

std::optional<RunningApplication> NativeWorkspace::frontmostApplication() const
{
    if (!m_frontmostPid) return std::nullopt;
    return application(*m_frontmostPid, m_procRoot);
}

QList<RunningApplication> NativeWorkspace::runningApplications() const { return m_known.values(); }

QMap<qint64, RunningApplication> NativeWorkspace::clientApplications() const
{
    QMap<qint64, RunningApplication> apps;
    for (auto window : X11Ewmh::clientList()) {
        auto pid = X11Ewmh::pid(window);
        if (!pid || apps.contains(*pid)) continue;
        if (auto app = application(*pid, m_procRoot)) apps.insert(*pid, *app);
    }
    return apps;
}

void NativeWorkspace::clientListChanged()
{
    const auto now = clientApplications();
    const auto before = std::exchange(m_known, now);
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!now.contains(it.key())) emit didTerminateApplication(it.value());
    for (auto it = now.begin(); it != now.end(); ++it)
        if (!before.contains(it.key())) emit didLaunchApplication(it.value());
}
