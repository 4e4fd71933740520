#pragma once

#include "Orvane/App/LogStream.h"
#include "Platform/Screens/Screens.h"

#include <QMetaObject>
#include <QObject>
#include <QRectF>
#include <QVariantMap>

#include <optional>

class LogSource;
class Processes;
class Wallpaper;
class WindowList;
class Workspace;

namespace WallpaperManager {
inline constexpr const char* didChangeNotification = "WallpaperManager.didChangeNotification";
}

// One window of the window server that draws a desktop picture.
struct WallpaperWindow {
    quint32 id = 0;
    QRectF bounds;   // window-server coordinates: origin top left of the main display, y down
    QString name;
    qint64 layer = 0;
    bool operator==(const WallpaperWindow&) const = default;

    // From one entry of the window list; none unless it is the Dock's (or the
    // window manager's) wallpaper window on a negative layer with real bounds.
    static std::optional<WallpaperWindow> fromEntry(const QVariantMap& entry);
    // How well the window fits a screen frame given in window-server coordinates.
    double matchScore(const QRectF& screenFrame) const;
};

// Of the candidates, the one that fits the screen best (the main display's
// without one); the earlier window wins a tie.
std::optional<WallpaperWindow> bestWallpaperWindow(const std::optional<ScreenInfo>& screen,
                                                   const QList<WallpaperWindow>& candidates, const Screens& screens);
std::optional<WallpaperWindow> findWallpaperWindow(const std::optional<ScreenInfo>& screen, const WindowList& windows,
                                                   const Screens& screens);
std::optional<WallpaperWindow> findWallpaperWindow(const std::optional<ScreenInfo>& screen = std::nullopt);
// Whether the picture behind `rect` (model coordinates) of the screen is nearly
// white; none when it cannot tell. Reads the wallpaper window where the window
// server has one, else the desktop's wallpaper picture.
std::optional<bool> sampleWallpaperIsNearlyWhite(const ScreenInfo& screen, const QRectF& rect, const WindowList& windows,
                                                 const Screens& screens, const Wallpaper& wallpaper);
std::optional<bool> sampleWallpaperIsNearlyWhite(const ScreenInfo& screen, const QRectF& rect);

// Tells when the desktop's wallpaper changed: from the wallpaper agent's log
// messages where there is an agent, and from the wallpaper service's own news.
class WallpaperChangeMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr const char* processName = "WallpaperAgent";
    static constexpr const char* exportMessage = "BEGIN - Exporting wallpaper";

    WallpaperChangeMonitor(Workspace& workspace, Processes& processes, LogSource& logs, Wallpaper& wallpaper,
                           QObject* parent = nullptr);
    static WallpaperChangeMonitor& shared();

    bool isMonitoring = false;
    void startObserving();
    void startLogStream();
    bool isReading() const { return bool(m_logTask); }
    int changes() const { return m_changes; }

signals:
    // "WallpaperManager.didChangeNotification".
    void didChange();

private:
    void post();

    Workspace& m_workspace;
    Processes& m_processes;
    LogSource& m_logs;
    QList<QMetaObject::Connection> m_observers;
    LogStream::StreamPtr m_logTask;
    int m_changes = 0;
};
