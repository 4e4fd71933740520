#include "Platform/Spaces/X11Ewmh.h"

#include <QGuiApplication>
#include <QHash>
#include <QMutex>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace X11Ewmh {
namespace {
constexpr quint32 netWmStateRemove = 0;
constexpr quint32 netWmStateAdd = 1;
constexpr quint32 allDesktops = 0xFFFFFFFF;

struct Reply {
    xcb_get_property_reply_t* reply = nullptr;
    ~Reply() { std::free(reply); }
};

bool readProperty(Window window, const char* name, xcb_atom_t type, Reply& out)
{
    auto* c = connection();
    if (!c || !window) return false;
    auto cookie = xcb_get_property(c, 0, window, atom(name), type, 0, 1024);
    out.reply = xcb_get_property_reply(c, cookie, nullptr);
    return out.reply && out.reply->format == 32;
}

QList<quint32> values32(Window window, const char* name, xcb_atom_t type)
{
    Reply r;
    QList<quint32> list;
    if (!readProperty(window, name, type, r)) return list;
    const int count = xcb_get_property_value_length(r.reply) / 4;
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(r.reply));
    for (int i = 0; i < count; ++i) list.append(data[i]);
    return list;
}

void clientMessage(Window window, const char* type, std::initializer_list<quint32> data)
{
    auto* c = connection();
    if (!c) return;
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(type);
    int i = 0;
    for (quint32 v : data) event.data.data32[i++] = v;
    xcb_send_event(c, 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

void changeState(Window window, const QList<const char*>& states, bool add, bool mapped)
{
    auto* c = connection();
    if (!c || !window) return;
    if (mapped) {
        // A mapped window's state belongs to the window manager: ask it.
        for (const char* s : states)
            clientMessage(window, "_NET_WM_STATE", {add ? netWmStateAdd : netWmStateRemove, atom(s), 0, 1, 0});
    } else {
        QList<Atom> current = windowState(window);
        for (const char* s : states) {
            const Atom a = atom(s);
            if (add && !current.contains(a)) current.append(a);
            if (!add) current.removeAll(a);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                            current.size(), current.constData());
    }
    xcb_flush(c);
}
}

xcb_connection_t* connection()
{
    auto* app = qGuiApp;
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool available() { return connection() != nullptr; }

Window root()
{
    auto* c = connection();
    if (!c) return 0;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : 0;
}

bool compositingManagerRunning()
{
    auto* c = connection();
    const Atom selection = c ? atom("_NET_WM_CM_S0") : 0;
    if (!selection) return false;
    auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != 0;
    std::free(reply);
    return owned;
}

namespace {
Display* xlibDisplay()
{
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}
}

void setShape(Window window, ShapeKind kind, const std::optional<QRegion>& region, double ratio)
{
    Display* display = xlibDisplay();
    if (!display || !window) return;
    const int which = kind == ShapeKind::bounding ? ShapeBounding : ShapeInput;
    if (!region) {
        XShapeCombineMask(display, window, which, 0, 0, 0, ShapeSet);
    } else {
        QList<XRectangle> rectangles;
        for (const QRect& area : *region) {
            const QRect r = ratio == 1 ? area
                                       : QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio,
                                                area.height() * ratio).toAlignedRect();
            rectangles.append(XRectangle{short(r.x()), short(r.y()), ushort(r.width()), ushort(r.height())});
        }
        XShapeCombineRectangles(display, window, which, 0, 0, rectangles.data(), int(rectangles.size()), ShapeSet,
                                Unsorted);
    }
    XFlush(display);
}

QImage rootPixels()
{
    auto* c = connection();
    if (!c) return {};
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!screen) return {};
    const int width = screen->width_in_pixels, height = screen->height_in_pixels;
    // Row by row: one request for the whole screen could pass the server's
    // largest reply on a big display.
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    constexpr int band = 64;
    for (int top = 0; top < height; top += band) {
        const int rows = std::min(band, height - top);
        auto* reply = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, qint16(top), quint16(width), quint16(rows), ~0u),
            nullptr);
        // Only the common 24- and 32-bit depths, stored as 32 bits a pixel in the server's order.
        const bool usable = reply && reply->depth >= 24
            && xcb_get_image_data_length(reply) >= width * rows * 4;
        if (!usable) {
            std::free(reply);
            return {};
        }
        const uint8_t* data = xcb_get_image_data(reply);
        // The server's padding byte is no alpha: every pixel on screen is opaque.
        const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        for (int y = 0; y < rows; ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(top + y));
            const uint8_t* in = data + size_t(y) * width * 4;
            for (int x = 0; x < width; ++x, in += 4) {
                const quint32 value = lsbFirst ? quint32(in[0]) | quint32(in[1]) << 8 | quint32(in[2]) << 16
                                               : quint32(in[3]) | quint32(in[2]) << 8 | quint32(in[1]) << 16;
                line[x] = 0xff000000u | value;
            }
        }
        std::free(reply);
    }
    return image;
}

Atom atom(const char* name)
{
    static QMutex mutex;
    static QHash<QByteArray, Atom> cache;
    QMutexLocker lock(&mutex);
    const QByteArray key(name);
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    auto* c = connection();
    if (!c) return 0;
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, key.size(), key.constData()), nullptr);
    const Atom a = reply ? reply->atom : 0;
    std::free(reply);
    if (a) cache.insert(key, a);
    return a;
}

std::optional<Window> activeWindow()
{
    const auto list = values32(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    if (list.isEmpty() || list.first() == 0) return std::nullopt;
    return list.first();
}

QList<Window> clientList() { return values32(root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW); }
QList<Atom> windowState(Window window) { return values32(window, "_NET_WM_STATE", XCB_ATOM_ATOM); }
bool isFullscreen(Window window) { return windowState(window).contains(atom("_NET_WM_STATE_FULLSCREEN")); }

std::optional<quint32> pid(Window window)
{
    const auto list = values32(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

std::optional<quint32> desktop(Window window)
{
    const auto list = values32(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

std::optional<quint32> currentDesktop()
{
    const auto list = values32(root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

QRect geometry(Window window)
{
    auto* c = connection();
    if (!c || !window) return {};
    auto* geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geo) return {};
    QRect rect(geo->x, geo->y, geo->width, geo->height);
    std::free(geo);
    auto* translated = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root(), 0, 0), nullptr);
    if (translated) {
        rect.moveTo(translated->dst_x, translated->dst_y);
        std::free(translated);
    }
    return rect;
}

void keepAbove(Window window, bool mapped)
{
    auto* c = connection();
    if (!c || !window) return;
    changeState(window, {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                         "_NET_WM_STATE_SKIP_PAGER"},
                true, mapped);
    if (mapped) clientMessage(window, "_NET_WM_DESKTOP", {allDesktops, 1, 0, 0, 0});
    else {
        const quint32 all = allDesktops;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &all);
    }
    xcb_flush(c);
}

void releaseAbove(Window window, bool mapped)
{
    changeState(window, {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY"}, false, mapped);
}

void setSkipTaskbar(Window window, bool skip, bool mapped)
{
    changeState(window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}, skip, mapped);
}
}

X11PropertyWatcher& X11PropertyWatcher::shared()
{
    static X11PropertyWatcher* watcher = new X11PropertyWatcher;
    return *watcher;
}

X11PropertyWatcher::X11PropertyWatcher()
{
    if (!X11Ewmh::available()) return;
    watchWindow(X11Ewmh::root());
    // A compositing manager owns a selection while it runs: the server reports each
    // change of its owner.
    int errorBase = 0;
    if (Display* display = X11Ewmh::xlibDisplay(); display && XFixesQueryExtension(display, &m_fixesEventBase, &errorBase)) {
        int major = 5, minor = 0;
        XFixesQueryVersion(display, &major, &minor);
        XFixesSelectSelectionInput(display, X11Ewmh::root(), X11Ewmh::atom("_NET_WM_CM_S0"),
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                                       | XFixesSelectionClientCloseNotifyMask);
        XFlush(display);
    } else {
        m_fixesEventBase = -1;
    }
    qGuiApp->installNativeEventFilter(this);
}

void X11PropertyWatcher::watchWindow(X11Ewmh::Window window)
{
    auto* c = X11Ewmh::connection();
    if (!c || !window) return;
    // Keep what Qt (or anyone in this process) already selected on the window.
    auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    quint32 mask = attributes ? attributes->your_event_mask : 0;
    std::free(attributes);
    if (mask & XCB_EVENT_MASK_PROPERTY_CHANGE) return;
    mask |= XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

bool X11PropertyWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
        auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
        emit propertyChanged(property->window, property->atom);
    } else if (m_fixesEventBase >= 0 && (event->response_type & ~0x80) == m_fixesEventBase + XFixesSelectionNotify) {
        emit compositingManagerChanged();
    }
    return false;
}
