/*
 * Follows pointer motion through a global and a local monitor until the pointer enters the area
 * around a notch, then calls back once through the scheduler. Both monitors feed the same check,
 * which removes them on the first hit; the destructor removes them if no hit came.
 */
#include "Orvane/NotchViews/NotchApproachWatch.h"

#include "Platform/Input/EventMonitors.h"
#include "Runtime/Scheduler.h"

#include <utility>

namespace {
EventMonitors& monitors() { return Platform::current().get<EventMonitors>(); }
}

NotchApproachWatch::NotchApproachWatch(NotchController& controller, Scheduler& scheduler,
                                       std::function<void()> approached, QObject* parent)
    : QObject(parent)
    , m_controller(&controller)
    , m_scheduler(scheduler)
    , m_approached(std::move(approached))
{
    // The handlers hold a guarded pointer, so one that runs after the watch is gone does nothing.
    QPointer<NotchApproachWatch> weak(this);
    m_global = monitors().addGlobalMonitor(mouseMovedMask, [weak](const InputEvent& event) {
        if (weak) weak->moved(event.location);
    });
    m_local = monitors().addLocalMonitor(mouseMovedMask, [weak](const InputEvent& event) -> std::optional<InputEvent> {
        if (weak) weak->moved(event.location);
        // The event is handed back unchanged; this watch only observes.
        return event;
    });
}

NotchApproachWatch::~NotchApproachWatch() { stopWatching(); }

QRectF NotchApproachWatch::region(const NotchController& controller)
{
    const auto screen = controller.screen();
    if (!screen) return {};
    const QRectF& frame = screen->frame;
    // The margin counts on both sides but only once in height, as nothing lies above the top edge.
    // An opened size of 400 by 200 gives 520 by 260.
    const double width = controller.notchExpandedWidth() + 2 * margin;
    const double height = controller.notchExpandedHeight() + margin;
    // The notch hangs from the top edge's middle; y grows upwards.
    return QRectF(frame.center().x() - width / 2, frame.y() + frame.height() - height, width, height);
}

void NotchApproachWatch::moved(const QPointF& location)
{
    if (m_told || !m_controller) return;
    const QRectF near = region(*m_controller);
    // Edges count as inside. With y growing upwards, top() is the area's lower edge on screen.
    if (near.isNull() || location.x() < near.left() || location.x() > near.right() || location.y() < near.top()
        || location.y() > near.bottom())
        return;
    // Set before the post, so further motion cannot queue a second call.
    m_told = true;
    stopWatching();
    // Not from inside the monitors' dispatch: the answer may end this watch.
    m_scheduler.post([weak = QPointer(this)] {
        if (weak && weak->m_approached) weak->m_approached();
    });
}

void NotchApproachWatch::stopWatching()
{
    // The exchange empties the id before removal, so a second call, as from the destructor,
    // removes nothing twice.
    if (m_global) monitors().removeMonitor(*std::exchange(m_global, std::nullopt));
    if (m_local) monitors().removeMonitor(*std::exchange(m_local, std::nullopt));
}
