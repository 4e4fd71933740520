#pragma once

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QRegion>

#include <optional>

struct xcb_connection_t;

// Small helpers over the X11 connection Qt already holds, for the EWMH
// properties the shell reads (active window, client list, window state) and the
// hints that keep a panel above everything. All calls are harmless without X11.
namespace X11Ewmh {
using Window = quint32;
using Atom = quint32;

xcb_connection_t* connection();   // nullptr when the application does not run on xcb
bool available();
Window root();
Atom atom(const char* name);

// Whether a compositing manager owns the first screen's selection (translucent
// windows and window opacity show only then); false without X11.
bool compositingManagerRunning();

// A window's shapes, in its own coordinates at `ratio` device pixels a unit: the
// bounding shape is what is drawn (an empty region draws nothing), the input shape
// where it takes the pointer within that. No region: the whole window.
enum class ShapeKind { bounding, input };
void setShape(Window window, ShapeKind kind, const std::optional<QRegion>& region, double ratio = 1);

// What the X server shows on the first screen: the root window's own pixels, with
// stacking, shapes and whatever a compositing manager drew; null without X11.
QImage rootPixels();

std::optional<Window> activeWindow();
QList<Window> clientList();
QList<Atom> windowState(Window window);
bool isFullscreen(Window window);
std::optional<quint32> pid(Window window);
std::optional<quint32> desktop(Window window);
std::optional<quint32> currentDesktop();
// In root coordinates (Qt's global device pixels).
QRect geometry(Window window);

// Keeps a window above every other one on every desktop, out of the taskbar
// and the pager. Works before and after the window is mapped.
void keepAbove(Window window, bool mapped);
void releaseAbove(Window window, bool mapped);
void setSkipTaskbar(Window window, bool skip, bool mapped);
}

// Property changes on the root window (and on windows asked for), as signals.
class X11PropertyWatcher final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    static X11PropertyWatcher& shared();
    void watchWindow(X11Ewmh::Window window);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void propertyChanged(X11Ewmh::Window window, X11Ewmh::Atom atom);
    // A compositing manager started or ended (its selection changed owner).
    void compositingManagerChanged();

private:
    X11PropertyWatcher();
    int m_fixesEventBase = -1;
};
