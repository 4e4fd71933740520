#pragma once

#include "Platform/Platform.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QVariantMap>

#include <memory>

// The window server's list of on-screen windows and the capture of one window
// alone. X11 has no window that draws the desktop picture for the window server
// to report, so only the simulated list exists; natively the list is empty.
class WindowList {
public:
    // The keys of one entry, as the window server writes them.
    static constexpr const char* ownerNameKey = "kCGWindowOwnerName";
    static constexpr const char* nameKey = "kCGWindowName";
    static constexpr const char* layerKey = "kCGWindowLayer";
    static constexpr const char* numberKey = "kCGWindowNumber";
    static constexpr const char* boundsKey = "kCGWindowBounds";   // {"X","Y","Width","Height"}

    virtual ~WindowList() = default;
    static std::unique_ptr<WindowList> create(Platform::Mode mode);

    // On-screen windows, front to back; bounds in global coordinates, origin top left of the main display.
    virtual QList<QVariantMap> onScreenWindows() const = 0;
    // The part `rect` (global coordinates) of that window alone; null when it cannot be had.
    virtual QImage capture(quint32 windowID, const QRectF& rect) const = 0;
};

class SimulatedWindowList final : public WindowList {
public:
    struct Window {
        quint32 id = 0;
        QString owner;
        QString name;
        qint64 layer = 0;
        QRectF bounds;
        QImage picture;   // drawn stretched over the bounds; null: cannot be captured
    };
    QList<QVariantMap> onScreenWindows() const override;
    QImage capture(quint32 windowID, const QRectF& rect) const override;

    void setWindows(const QList<Window>& windows) { m_windows = windows; }
    // Raw entries, as a window server might hand out damaged ones.
    void setRawEntries(const QList<QVariantMap>& entries) { m_raw = entries; }
    const QList<Window>& windows() const { return m_windows; }

private:
    QList<Window> m_windows;
    QList<QVariantMap> m_raw;
};
