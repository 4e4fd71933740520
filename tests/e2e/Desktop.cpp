#include "e2e/Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Desktop {

bool paint(const QColor& colour)
{
    // One connection for the program's life: its pixmaps go when it closes.
    static Display* const display = XOpenDisplay(nullptr);
    if (!display || !colour.isValid())
        return false;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const Pixmap tile = XCreatePixmap(display, root, 1, 1, static_cast<unsigned>(DefaultDepth(display, screen)));
    XGCValues values {};
    values.foreground = (static_cast<unsigned long>(colour.red()) << 16)
                        | (static_cast<unsigned long>(colour.green()) << 8) | static_cast<unsigned long>(colour.blue());
    const GC gc = XCreateGC(display, tile, GCForeground, &values);
    XFillRectangle(display, tile, gc, 0, 0, 1, 1);
    XFreeGC(display, gc);
    for (const char* name : {"_XROOTPMAP_ID", "_XSETROOT_ID"}) {
        XChangeProperty(display, root, XInternAtom(display, name, False), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&tile), 1);
    }
    XSetWindowBackgroundPixmap(display, root, tile);
    XClearWindow(display, root);
    XSync(display, False);
    return true;
}

} // namespace Desktop
