#include "Platform/Spaces/NativeWindowSpaces.h"

#include "Platform/Screens/Screens.h"
#include "Platform/Spaces/X11Ewmh.h"

#include <QLoggingCategory>
#include <QScreen>
#include <QWindow>

Q_LOGGING_CATEGORY(lcSpaces, "com.pruvelkaston.Orvane.WindowSpaces")

NativeWindowSpaces::NativeWindowSpaces(const Screens& screens) : m_screens(screens)
{
    if (!X11Ewmh::available()) {
        qCInfo(lcSpaces) << "No X11 connection: panels get no space hints and no display counts as full screen";
        return;
    }
    auto& watcher = X11PropertyWatcher::shared();
    connect(&watcher, &X11PropertyWatcher::propertyChanged, this, [this](quint32 window, quint32 atom) {
        if (window == X11Ewmh::root()) {
            if (atom == X11Ewmh::atom("_NET_ACTIVE_WINDOW") || atom == X11Ewmh::atom("_NET_CURRENT_DESKTOP")) {
                // Follow the new active window's state (full screen toggles).
                if (auto active = X11Ewmh::activeWindow(); active && *active != m_watchedActive) {
                    m_watchedActive = *active;
                    X11PropertyWatcher::shared().watchWindow(*active);
                }
                emit activeSpaceChanged();
            }
        } else if (window == m_watchedActive && atom == X11Ewmh::atom("_NET_WM_STATE")) {
            emit activeSpaceChanged();
        }
    });
}

WindowSpaces::SpaceID NativeWindowSpaces::createSpace(int) { return ++m_nextSpace; }
void NativeWindowSpaces::setAbsoluteLevel(SpaceID, int) {}

void NativeWindowSpaces::showSpaces(const QList<SpaceID>& spaces)
{
    for (auto s : spaces)
        for (const auto& w : m_members.value(s))
            if (w) apply(w);
}

void NativeWindowSpaces::hideSpaces(const QList<SpaceID>&) {}
void NativeWindowSpaces::destroySpace(SpaceID space)
{
    for (const auto& w : m_members.take(space))
        if (w && !isMember(w)) forgetShown(w);
}

void NativeWindowSpaces::apply(QWindow* window)
{
    // Flags first: Qt writes its own state atoms when it maps the window.
    const Qt::WindowFlags wanted = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    if ((window->flags() & wanted) != wanted) window->setFlags(window->flags() | wanted);
    if (!X11Ewmh::available()) return;
    X11Ewmh::keepAbove(quint32(window->winId()), window->isVisible());
}

bool NativeWindowSpaces::isMember(QWindow* window) const
{
    for (const auto& members : m_members)
        if (members.contains(window)) return true;
    return false;
}

void NativeWindowSpaces::addWindowsToSpaces(const QList<QWindow*>& windows, const QList<SpaceID>& spaces)
{
    for (auto s : spaces) {
        for (auto* w : windows) {
            if (!w) continue;
            m_members[s].append(QPointer<QWindow>(w));
            apply(w);
            // The window manager forgets desktop and state hints when a window is
            // unmapped: they are given again each time it is shown, once showing is
            // done (Qt may make the native window anew after it says it is visible).
            // One connection per window, however many spaces hold it.
            if (m_shownConnections.contains(w)) continue;
            const auto shown = connect(w, &QWindow::visibleChanged, this, [this, guard = QPointer<QWindow>(w)](bool visible) {
                if (!visible || !guard || !guard->isVisible() || !isMember(guard)) return;
                if (X11Ewmh::available()) X11Ewmh::keepAbove(quint32(guard->winId()), true);
            }, Qt::QueuedConnection);
            const auto gone = connect(w, &QObject::destroyed, this, [this, w] { m_shownConnections.remove(w); });
            m_shownConnections.insert(w, {shown, gone});
        }
    }
}

void NativeWindowSpaces::forgetShown(QWindow* window)
{
    const auto connections = m_shownConnections.take(window);
    disconnect(connections.first);
    disconnect(connections.second);
}

void NativeWindowSpaces::removeWindowsFromSpaces(const QList<QWindow*>& windows, const QList<SpaceID>& spaces)
{
    for (auto s : spaces) {
        auto& members = m_members[s];
        for (auto* w : windows) {
            members.removeAll(QPointer<QWindow>(w));
            if (w && X11Ewmh::available()) X11Ewmh::releaseAbove(quint32(w->winId()), w->isVisible());
        }
    }
    for (auto* w : windows)
        if (w && !isMember(w)) forgetShown(w);
}

NativeWindowSpaces::Layout NativeWindowSpaces::readLayout() const
{
    Layout layout;
    const auto screens = m_screens.screens();
    const quint32 desktop = X11Ewmh::currentDesktop().value_or(0);
    int fullscreenScreen = -1;
    int activeScreen = -1;
    if (auto active = X11Ewmh::activeWindow()) {
        const QRect geometry = X11Ewmh::geometry(*active);
        for (int i = 0; i < screens.size(); ++i) {
            const QScreen* q = screens[i].qscreen;
            if (!q) continue;
            const double ratio = q->devicePixelRatio();
            const QRect native(q->geometry().topLeft() * ratio, q->geometry().size() * ratio);
            if (native.contains(geometry.center())) {
                activeScreen = i;
                if (X11Ewmh::isFullscreen(*active)) fullscreenScreen = i;
                break;
            }
        }
    }
    for (int i = 0; i < screens.size(); ++i) {
        const bool fullscreen = i == fullscreenScreen;
        // One space per desktop and screen; a full-screen window makes a space of its own.
        const SpaceID id = SpaceID(desktop) * 256 + SpaceID(i + 1) + (fullscreen ? 128 : 0);
        layout.types.insert(id, fullscreen ? 4 : 0);
        if (i == activeScreen || (activeScreen < 0 && screens[i].main)) layout.active = id;
        layout.records.append(QVariantMap{
            {displayIdentifierKey, screens[i].uuid},
            {currentSpaceKey, QVariantMap{{managedSpaceIDKey, QVariant::fromValue<qulonglong>(id)},
                                          {spaceTypeKey, fullscreen ? 4 : 0}}},
        });
    }
    return layout;
}

WindowSpaces::SpaceID NativeWindowSpaces::activeSpace() { return readLayout().active; }

QVariant NativeWindowSpaces::managedDisplaySpaces()
{
    if (!X11Ewmh::available()) return {};
    return readLayout().records;
}

quint32 NativeWindowSpaces::spaceType(SpaceID space) { return readLayout().types.value(space, 0); }
