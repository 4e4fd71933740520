// Pointer tracking at the top screen edge over the notch, and the notch's
// context menu. Both work where no window of ours takes the pointer, so they
// listen through the event monitors rather than the panels' own events.
#include "Orvane/App/SettingsController.h"
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchPanel.h"
#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Settings/AttributedString.h"
#include "Orvane/Settings/CallbackMenu.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Input/EventMonitors.h"
#include "Runtime/Animation.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QMenu>
#include <QPointer>

namespace {
EventMonitors& monitors() { return Platform::current().get<EventMonitors>(); }

// Every edge counts as inside; a null rectangle holds nothing.
bool regionContains(const QRectF& region, const QPointF& p)
{
    return !region.isNull() && p.x() >= region.left() && p.x() <= region.right() && p.y() >= region.top()
        && p.y() <= region.bottom();
}

const Animation pressSpring = Animation::springWithDuration(0.6, 0.35);
}

void NotchController::installTopEdgeMonitors()
{
    QPointer<NotchController> weak(this);
    if (!topEdgeGlobalMouseMonitor) {
        // Other applications' clicks can only be observed, on a later turn.
        Scheduler& scheduler = m_env.scheduler;
        topEdgeGlobalMouseMonitor = monitors().addGlobalMonitor(leftRightMouseMask, [weak, &scheduler](const InputEvent& event) {
            scheduler.post([weak, event] {
                if (weak) weak->handleTopEdgeMouseEvent(event);
            });
        });
    }
    if (!topEdgeLocalMouseMonitor) {
        // Clicks on our own windows are handled at once and may be consumed.
        topEdgeLocalMouseMonitor = monitors().addLocalMonitor(leftRightMouseMask, [weak](const InputEvent& event) -> std::optional<InputEvent> {
            if (weak && weak->handleTopEdgeMouseEvent(event)) return std::nullopt;
            return event;
        });
    }
}

void NotchController::removeTopEdgeMonitors()
{
    if (topEdgeGlobalMouseMonitor) {
        monitors().removeMonitor(*topEdgeGlobalMouseMonitor);
        topEdgeGlobalMouseMonitor.reset();
    }
    if (topEdgeLocalMouseMonitor) {
        monitors().removeMonitor(*topEdgeLocalMouseMonitor);
        topEdgeLocalMouseMonitor.reset();
    }
    // Ends a press under way without touching its pressed look.
    topEdgePressStarted = false;
}

QRectF NotchController::topEdgeRegion() const
{
    const auto s = screen();
    if (!isEnabled() || isHidden() || !s) return {};
    const NotchMetricInputs inputs = hitRegionMetricInputs();
    const bool styled = isNotchStyled();
    double width = currentWidth(inputs);
    if (styled) width += 2 * currentTopCornerRadius(inputs);
    // The thin strip along the top edge of the screen, over the notch.
    const double height = styled ? 1 : 2.5;
    const QRectF& frame = s->frame;
    return QRectF(frame.center().x() - width / 2, frame.y() + frame.height() - height, width, height);
}

QRectF NotchController::contextMenuRegion() const
{
    const auto s = screen();
    if (!isEnabled() || isHidden() || !s) return {};
    if (!hasNotch() && !hasPresentableContent() && !isExpanded() && !isExpanding() && !isCollapsing()) return {};
    const NotchMetricInputs inputs = hitRegionMetricInputs();
    const double width = currentWidth(inputs);
    const double height = currentHeight(inputs) + (isNotchStyled() ? 0 : 2.5);
    const QRectF& frame = s->frame;
    return QRectF(frame.center().x() - width / 2, frame.y() + frame.height() - height, width, height);
}

bool NotchController::handleTopEdgeMouseEvent(const InputEvent& event)
{
    const QPointF location = monitors().mouseLocation();
    switch (event.type) {
    case InputEventType::leftMouseDown:
        if (regionContains(topEdgeRegion(), location)) {
            topEdgePressStarted = true;
            pressTopEdge();
            return true;
        }
        topEdgePressStarted = false;
        return false;
    case InputEventType::leftMouseUp:
        return handleTopEdgeMouseUp(location);
    case InputEventType::rightMouseDown:
        return handleTopEdgeRightMouseDown(event);
    default:
        return false;
    }
}

void NotchController::pressTopEdge()
{
    if (!isVisible() || isExpanded()) return;
    withAnimation(m_env.scheduler, pressSpring, [this] { setIsPressed(true); });
}

bool NotchController::handleTopEdgeMouseUp(const QPointF& location)
{
    if (!topEdgePressStarted) return false;
    topEdgePressStarted = false;
    if (regionContains(topEdgeRegion(), location)) releaseTopEdge();
    else withAnimation(m_env.scheduler, pressSpring, [this] { setIsPressed(false); });
    return true;
}

void NotchController::releaseTopEdge()
{
    if (!isVisible()) return;
    if (!isExpanded()) {
        setTopEdgeOpenStartedAt(Clock::main().now());
        setExpanded(true, false, false);
        // The expansion clears the pressed look itself.
        if (isExpanded() || isExpanding()) return;
    }
    withAnimation(m_env.scheduler, pressSpring, [this] { setIsPressed(false); });
}

bool NotchController::handleTopEdgeRightMouseDown(const InputEvent& event)
{
    const QPointF location = monitors().mouseLocation();
    if (!regionContains(topEdgeRegion(), location)) {
        // Below the top strip the click counts only on the notch panel itself.
        QWindow* panel = m_windowController.get();
        if (event.window != panel) return false;
        if (!regionContains(contextMenuRegion(), location)) return false;
    }
    topEdgePressStarted = false;
    setIsPressed(false);
    showContextMenu(location, event);
    return true;
}

void NotchController::showContextMenu(const QPointF& location, const InputEvent&)
{
    if (!m_windowController || !m_windowController->contentItem()) return;
    std::unique_ptr<QMenu> menu = makeContextMenu();
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(m_env.screens.pointToQt(location).toPoint());
}

std::unique_ptr<QMenu> NotchController::makeContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    QAction* version = menu->addAction(QString());
    //: The version row of the notch's context menu; %1 is the version.
    AttributedString{qtTrId("common.version").arg(AppInfo::displayVersion()), {}}.resizingFont(11).applyTo(*version);
    version->setEnabled(false);
    // Until onboarding has finished there is no settings window to open.
    if (!m_env.settings.get(SettingsKeys::isFirstLaunch)) {
        MenuItems::addCallbackItem(*menu, qtTrId("menu.settings"), QStringLiteral(","),
                                   [weak = QPointer(this)] {
                                       if (weak) weak->openSettingsFromMenu();
                                   });
    }
    MenuItems::addQuitItem(*menu, m_env.scheduler);
    return menu;
}

void NotchController::openSettingsFromMenu()
{
    m_env.scheduler.post([weak = QPointer(this)] {
        SettingsController::shared().open();
        if (weak) weak->setExpanded(false, true, false);
    });
}
