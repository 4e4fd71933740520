#include "Orvane/Effects/HapticFeedback.h"

#include "Runtime/Scheduler.h"

#include <QPointer>
#include <QQmlEngine>

namespace {
HapticFeedback* g_installed = nullptr;
}

HapticFeedback::HapticFeedback(HapticPerformer& performer, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_performer(&performer)
    , m_scheduler(&scheduler)
{
}

HapticFeedback::HapticFeedback() = default;

HapticPerformer& HapticFeedback::performer() const
{
    return m_performer ? *m_performer : Platform::current().get<HapticPerformer>();
}

Scheduler& HapticFeedback::scheduler() const { return m_scheduler ? *m_scheduler : Scheduler::main(); }

HapticFeedback::~HapticFeedback() { m_debounceResetTask.cancel(); }

HapticFeedback& HapticFeedback::shared()
{
    if (g_installed) return *g_installed;
    // Lives for the process.
    static HapticFeedback* instance = new HapticFeedback();
    return *instance;
}

void HapticFeedback::setShared(HapticFeedback* instance) { g_installed = instance; }

HapticFeedback* HapticFeedback::create(QQmlEngine*, QJSEngine*)
{
    HapticFeedback* instance = &shared();
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

bool HapticFeedback::perform(Pattern pattern, bool debounced, double interval)
{
    const auto performed = static_cast<HapticPerformer::Pattern>(pattern);
    if (!debounced) {
        performer().perform(performed);
        return true;
    }
    if (m_hasRecentlyTriggeredHaptic) return false;

    performer().perform(performed);
    m_hasRecentlyTriggeredHaptic = true;
    m_debounceResetTask.cancel();
    // Only the newest reset reopens the window; a cancelled one leaves it alone.
    m_debounceResetTask = scheduler().after(interval, [self = QPointer(this)] {
        if (self) self->m_hasRecentlyTriggeredHaptic = false;
    });
    return true;
}
