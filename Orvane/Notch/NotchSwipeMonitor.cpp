#include "Orvane/Notch/NotchSwipeMonitor.h"

#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchSwipes.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Runtime/Scheduler.h"

#include <cmath>

// Accumulates the motion of one swipe and recognises the steps that move it in
// its own direction. All four handlers see the same events, so at most one of
// them recognises a given step.
class NotchSwipeMonitor::ScrollHandler {
public:
    using Action = std::function<void(double magnitude, double delta, EventPhase phase, EventPhase momentumPhase)>;

    ScrollHandler(NotchSwipeDirection direction, Action action)
        : direction(direction)
        , action(std::move(action))
    {
    }

    bool handle(const InputEvent& event, bool naturalMovement)
    {
        if (event.type != InputEventType::scrollWheel) return false;
        // A notched wheel gives no swipe.
        if (!event.hasPreciseScrollingDeltas) return false;
        if (event.phase == EventPhase::none && event.momentumPhase == EventPhase::none) return false;

        double dx = event.scrollingDeltaX;
        double dy = event.scrollingDeltaY;
        // An upward finger motion gives a negative dy whatever the scrolling preference.
        if (!event.isDirectionInvertedFromDevice) dy = -dy;
        if (naturalMovement == event.isDirectionInvertedFromDevice) dx = -dx;

        accumulatedScrollDeltaX += dx;
        accumulatedScrollDeltaY += dy;
        const double aX = accumulatedScrollDeltaX;
        const double aY = accumulatedScrollDeltaY;

        bool recognised = false;
        switch (direction) {
        case NotchSwipeDirection::left:
            if (aX < 0 && std::abs(aX) > std::abs(aY)) {
                action(std::abs(aX), dx, event.phase, event.momentumPhase);
                recognised = true;
            }
            break;
        case NotchSwipeDirection::right:
            if (aX > 0 && aX > std::abs(aY)) {
                action(aX, dx, event.phase, event.momentumPhase);
                recognised = true;
            }
            break;
        case NotchSwipeDirection::up:
            if (aY < 0 && std::abs(aX) < std::abs(aY)) {
                action(std::abs(aY), dy, event.phase, event.momentumPhase);
                recognised = true;
            }
            break;
        case NotchSwipeDirection::down:
            if (aY > 0 && std::abs(aX) < std::abs(aY)) {
                action(std::abs(aY), dy, event.phase, event.momentumPhase);
                recognised = true;
            }
            break;
        }

        // A cancelled gesture ends as surely as an ended one: keeping its sum would
        // let later scrolls anywhere on the screen pass for a swipe under way.
        if (isFinal(event.phase) || isFinal(event.momentumPhase)) clear();
        return recognised;
    }

    void clear()
    {
        accumulatedScrollDeltaX = 0;
        accumulatedScrollDeltaY = 0;
    }

    static bool isFinal(EventPhase phase) { return phase == EventPhase::ended || phase == EventPhase::cancelled; }

    const NotchSwipeDirection direction;
    const Action action;
    double accumulatedScrollDeltaX = 0;
    double accumulatedScrollDeltaY = 0;
};

NotchSwipeMonitor::NotchSwipeMonitor(NotchController* controller, double topPadding)
    : m_notchController(controller)
    , m_topPadding(topPadding)
{
}

// Released with its controller, which has stopped it already.
NotchSwipeMonitor::~NotchSwipeMonitor() = default;

void NotchSwipeMonitor::start()
{
    if (m_swipeHandlers.empty()) {
        for (const NotchSwipeDirection direction : {NotchSwipeDirection::left, NotchSwipeDirection::right,
                                                    NotchSwipeDirection::down, NotchSwipeDirection::up}) {
            QPointer<NotchSwipeMonitor> weak(this);
            m_swipeHandlers.push_back(std::make_unique<ScrollHandler>(
                direction, [weak, direction](double, double delta, EventPhase phase, EventPhase momentumPhase) {
                    if (weak) weak->dispatch(direction, delta, phase, momentumPhase);
                }));
        }
    }
    if (!m_notchController) return;
    if (!m_monitors) m_monitors = &Platform::current().get<EventMonitors>();
    Scheduler& scheduler = m_notchController->scheduler();

    if (!m_globalMouseMonitor) {
        // Events of other applications: filtered on a later turn; nothing to consume.
        m_globalMouseMonitor = m_monitors->addGlobalMonitor(
            scrollWheelMask, [weak = QPointer(this), &scheduler](const InputEvent& event) {
                scheduler.post([weak, event] {
                    if (weak) weak->handle(event);
                });
            });
    }
    if (!m_localMouseMonitor) {
        // Our own windows: filtered at once, and the scroll still reaches the views.
        m_localMouseMonitor = m_monitors->addLocalMonitor(
            scrollWheelMask, [weak = QPointer(this)](const InputEvent& event) -> std::optional<InputEvent> {
                if (weak) weak->handle(event);
                return event;
            });
    }
}

void NotchSwipeMonitor::stop()
{
    if (m_globalMouseMonitor) {
        m_monitors->removeMonitor(*m_globalMouseMonitor);
        m_globalMouseMonitor.reset();
    }
    if (m_localMouseMonitor) {
        m_monitors->removeMonitor(*m_localMouseMonitor);
        m_localMouseMonitor.reset();
    }
    for (auto& handler : m_swipeHandlers) handler->clear();
}

bool NotchSwipeMonitor::hasAccumulation() const
{
    for (const auto& handler : m_swipeHandlers)
        if (handler->accumulatedScrollDeltaX != 0 || handler->accumulatedScrollDeltaY != 0) return true;
    return false;
}

bool NotchSwipeMonitor::handle(const InputEvent& event)
{
    if (event.type != InputEventType::scrollWheel) return false;
    NotchController* controller = m_notchController;
    if (!controller) return false;

    EventMonitors& monitors = m_monitors ? *m_monitors : Platform::current().get<EventMonitors>();
    const QPointF location = monitors.mouseLocation();
    const QRectF region = controller->swipeRegion();
    // Every edge counts as inside; the top edge reaches a little above the notch.
    const bool inside = !region.isNull() && location.x() >= region.left() && location.x() <= region.right()
        && location.y() >= region.top() && location.y() <= region.bottom() + m_topPadding;

    // Outside the notch only a swipe already under way goes on.
    if (!inside && !hasAccumulation()) {
        for (auto& handler : m_swipeHandlers) handler->clear();
        return false;
    }

    const bool naturalMovement = controller->settings().get(SettingsKeys::naturalMovement);
    bool recognised = false;
    for (auto& handler : m_swipeHandlers) recognised = handler->handle(event, naturalMovement) || recognised;
    return recognised;
}

void NotchSwipeMonitor::dispatch(NotchSwipeDirection direction, double delta, EventPhase phase, EventPhase momentumPhase)
{
    if (!m_notchController) return;
    // The gesture runs on a later turn, with the settings read anew for every step.
    m_notchController->scheduler().post([weak = QPointer(this), direction, delta, phase, momentumPhase] {
        if (!weak || !weak->m_notchController) return;
        const NotchSwipes swipes = weak->m_notchController->swipes();
        switch (direction) {
        case NotchSwipeDirection::left: swipes.handleLeftSwipe(phase, momentumPhase, delta); break;
        case NotchSwipeDirection::right: swipes.handleRightSwipe(phase, momentumPhase, delta); break;
        case NotchSwipeDirection::down: swipes.handleDownSwipe(phase, momentumPhase, delta); break;
        case NotchSwipeDirection::up: swipes.handleUpSwipe(phase, momentumPhase, delta); break;
        }
    });
}
