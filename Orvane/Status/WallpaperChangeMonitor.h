#pragma once

#include <QMetaObject>
#include <QObject>

class Workspace;

namespace WallpaperManager {
inline constexpr const char* didChangeNotification = "WallpaperManager.didChangeNotification";
}

// Tells when the desktop's wallpaper changed. Reading the wallpaper agent
// arrives with the ambient status sources; the monitor already restarts its
// reader when the agent restarts.
class WallpaperChangeMonitor : public QObject {
    Q_OBJECT
public:
    explicit WallpaperChangeMonitor(Workspace& workspace, QObject* parent = nullptr);
    static WallpaperChangeMonitor& shared();

    bool isMonitoring = false;
    void startObserving();
    void startLogStream();
    int streamStarts() const { return m_streamStarts; }

signals:
    // "WallpaperManager.didChangeNotification".
    void didChange();

private:
    Workspace& m_workspace;
    QList<QMetaObject::Connection> m_observers;
    int m_streamStarts = 0;
};
