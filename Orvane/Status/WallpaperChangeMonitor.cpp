#include "Orvane/Status/WallpaperChangeMonitor.h"

#include "Platform/Workspace/Workspace.h"

WallpaperChangeMonitor::WallpaperChangeMonitor(Workspace& workspace, QObject* parent)
    : QObject(parent), m_workspace(workspace)
{
}

WallpaperChangeMonitor& WallpaperChangeMonitor::shared()
{
    static WallpaperChangeMonitor* instance = new WallpaperChangeMonitor(Platform::current().get<Workspace>());
    return *instance;
}

void WallpaperChangeMonitor::startObserving()
{
    if (!m_observers.isEmpty()) return;
    auto restart = [this](const RunningApplication& app) {
        if (app.localizedName == QStringLiteral("WallpaperAgent")) startLogStream();
    };
    m_observers.append(connect(&m_workspace, &Workspace::didLaunchApplication, this, restart));
    m_observers.append(connect(&m_workspace, &Workspace::didTerminateApplication, this, restart));
}

void WallpaperChangeMonitor::startLogStream()
{
    if (!isMonitoring) return;
    ++m_streamStarts;
}
