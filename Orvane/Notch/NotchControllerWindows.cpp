#include "Orvane/App/SpaceManager.h"
#include "Orvane/Notch/NotchBackdropPanel.h"
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Notch/NotchPanel.h"
#include "Orvane/Notch/NotchSwipeMonitor.h"
#include "Runtime/Animation.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNotchController, "com.pruvelkaston.Orvane.NotchController")

QRectF NotchController::panelFrame(const ScreenInfo& screen)
{
    // Fixed size, hanging from the top edge of the screen, centred on it.
    const QRectF& f = screen.frame;
    return QRectF(f.x() + f.width() / 2 - 312, f.y() + f.height() - 320, 624, 320);
}

void NotchController::makeWindows(const ScreenInfo& screen)
{
    const bool prepared = std::exchange(m_windowsPrepared, false);
    if (!prepared && (m_windowController || m_backdropWindowController)) return;
    updateNotchGeometry(screen);
    const QRect frame = m_env.screens.toQt(panelFrame(screen));
    const bool hidden = hideFromScreenCapture();

    if (!prepared) {
        // The backdrop goes in first, so the notch panel ends above it.
        m_backdropWindowController = std::make_unique<NotchBackdropPanel>(this);
        m_windowController = std::make_unique<NotchPanel>(this);
    } else {
        m_windowController->finishBuilding();
    }
    applySharingType(hidden);
    m_backdropWindowController->setGeometry(frame);
    m_windowController->setGeometry(frame);
    m_backdropWindowController->present(m_windowController.get());
    m_windowController->show();
    m_windowController->raise();

    installTopEdgeMonitors();
    if (m_swipeMonitor) m_swipeMonitor->start();
    addWindowsToSpace();
    updatePointerMask();
}

void NotchController::prepareWindows(const ScreenInfo& screen)
{
    if (m_windowController || m_backdropWindowController) return;
    updateNotchGeometry(screen);
    m_backdropWindowController = std::make_unique<NotchBackdropPanel>(this);
    m_windowController = std::make_unique<NotchPanel>(this, NotchPanel::Build::inSlices);
    m_windowsPrepared = true;
}

void NotchController::rebuildWindows(const ScreenInfo& screen)
{
    removeWindowsFromSpace();
    m_windowsPrepared = false;
    // Closed windows go at the next turn: this may run inside one of their own events.
    if (m_backdropWindowController) {
        m_backdropWindowController->withdraw();
        m_backdropWindowController.release()->deleteLater();
    }
    if (m_windowController) {
        m_windowController->hide();
        m_windowController.release()->deleteLater();
    }
    makeWindows(screen);
}

void NotchController::showWindows(const ScreenInfo& screen)
{
    if (m_windowsPrepared) {
        makeWindows(screen);
        return;
    }
    if (!m_backdropWindowController || !m_windowController) {
        rebuildWindows(screen);
        return;
    }
    updateNotchGeometry(screen);
    repositionWindows(screen);
    addWindowsToSpace();
    m_backdropWindowController->present(m_windowController.get());
    m_windowController->show();
    m_windowController->raise();
    updatePointerMask();
}

void NotchController::repositionWindows(const ScreenInfo& screen)
{
    const QRect frame = m_env.screens.toQt(panelFrame(screen));
    if (m_backdropWindowController) m_backdropWindowController->setGeometry(frame);
    if (m_windowController) m_windowController->setGeometry(frame);
}

void NotchController::addWindowsToSpace()
{
    if (!m_space) return;
    QSet<QWindow*> windows = m_space->windows();
    if (m_backdropWindowController) windows.insert(m_backdropWindowController.get());
    if (m_windowController) windows.insert(m_windowController.get());
    m_space->setWindows(windows);
}

void NotchController::removeWindowsFromSpace()
{
    if (!m_space) return;
    QSet<QWindow*> windows = m_space->windows();
    if (m_backdropWindowController) windows.remove(m_backdropWindowController.get());
    if (m_windowController) windows.remove(m_windowController.get());
    m_space->setWindows(windows);
}

void NotchController::applySharingType(bool hidden)
{
    // X11 has no way to keep a window out of another client's capture: the wish
    // is not honoured and the settings pane shows the option as unavailable.
    if (NotchCoordinator::isScreenCaptureExclusionSupported()) return;
    if (hidden && (m_windowController || m_backdropWindowController)) {
        static bool told = false;
        if (!std::exchange(told, true))
            qCInfo(lcNotchController) << "hiding the notch from screen capture is not supported on this platform";
    }
}

void NotchController::tearDownWindows()
{
    if (!m_windowController && !m_backdropWindowController) return;
    visibilityDebounce.cancel();
    visibilityDebounce = {};
    m_windowsPrepared = false;
    withoutAnimation([this] { setIsVisible(false); });
    removeTopEdgeMonitors();
    if (m_swipeMonitor) m_swipeMonitor->stop();
    removeWindowsFromSpace();
    if (m_backdropWindowController) {
        m_backdropWindowController->withdraw();
        m_backdropWindowController.release()->deleteLater();
    }
    if (m_windowController) {
        m_windowController->hide();
        m_windowController.release()->deleteLater();
    }
}

QRectF NotchController::pointerRegionInPanel() const
{
    const auto s = screen();
    if (!s || !isVisible()) return {};
    const QRectF region = swipeRegion();
    if (region.isNull()) return {};
    // Model coordinates (y up) into the panel's own (y down from its top edge).
    const QRectF panel = panelFrame(*s);
    const double panelTop = panel.y() + panel.height();
    const double regionTop = region.y() + region.height();
    return QRectF(region.x() - panel.x(), panelTop - regionTop, region.width(), region.height());
}

void NotchController::updatePointerMask()
{
    if (!m_windowController) return;
    const QRectF region = pointerRegionInPanel();
    m_windowController->setPointerRegion(region.isEmpty() ? QRegion() : QRegion(region.toAlignedRect()));
}
