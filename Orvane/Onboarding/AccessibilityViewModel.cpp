/*
 * Steps a looping demo of brightness and volume levels, and runs the wait for accessibility trust
 * when the user continues. The demo is a chain of one-shot timers: each step draws a level,
 * publishes it through `changed` and schedules the next, until the cycle ends and the other kind
 * takes over. Continuing emits `wentOn` at once if the process is trusted; otherwise it posts the
 * request and waits for trust, app activation or a second press after a release delay. Both halves
 * share the scheduler and the closed flag, which `stop` sets for good.
 */
#include "Orvane/Onboarding/AccessibilityViewModel.h"

#include "Orvane/Onboarding/AppActivation.h"
#include "Platform/Accessibility/AccessibilityTrust.h"
#include "Platform/Screens/Screens.h"
#include "Runtime/Scheduler.h"

#include <cmath>

namespace {
// Bounds for drawn levels and the least distance from the level shown before. The volume's lower
// bound is above 0, so a volume level of exactly 0 can only mean mute.
struct Range {
    double lower, upper, minimumChange;
};
constexpr Range brightnessRange{0.35, 1.0, 0.18};
constexpr Range volumeRange{0.1, 1.0, 0.22};

bool passes(const ScreenInfo& screen)
{
    const auto nonEmpty = [](const std::optional<QRectF>& r) { return r && !r->isEmpty(); };
    return screen.safeAreaTop > 0 && nonEmpty(screen.auxiliaryTopLeftArea) && nonEmpty(screen.auxiliaryTopRightArea);
}
}

AccessibilityViewModel::AccessibilityViewModel(Services services, bool hasNotch, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_hasNotch(hasNotch)
{
}

AccessibilityViewModel::~AccessibilityViewModel()
{
    m_demo.cancel();
    m_trustCheck.cancel();
    m_release.cancel();
}

// The first built-in screen decides alone, even when another screen would pass. Only without a
// built-in one can any screen qualify; an empty list gives false.
bool AccessibilityViewModel::hasNotch(const QList<ScreenInfo>& screens)
{
    for (const ScreenInfo& screen : screens)
        if (screen.builtIn) return passes(screen);
    for (const ScreenInfo& screen : screens)
        if (passes(screen)) return true;
    return false;
}

double AccessibilityViewModel::randomDemoValue(double lower, double upper, double current, double minimumChange,
                                               const RandomSource& random)
{
    // With brightness at 0.5, a random 0.3 gives 0.35 + 0.3 * 0.65 = 0.545, which is only 0.045
    // away and is drawn again. If all draws fail, 1.0 wins, being 0.5 away against 0.15 for the
    // lower end.
    for (int i = 0; i < drawsPerLevel; ++i) {
        const double value = lower + random() * (upper - lower);
        if (std::abs(value - current) >= minimumChange) return value;
    }
    // Draws kept landing too close: the farther end, the upper one on a tie.
    return std::abs(lower - current) > std::abs(upper - current) ? lower : upper;
}

void AccessibilityViewModel::startDemo()
{
    m_demo.cancel();
    if (m_closed) return;
    scheduleStep(0);
}

void AccessibilityViewModel::stopDemo() { m_demo.cancel(); }

// `m_demo` holds just the one pending timer, so cancelling it breaks the whole chain.
void AccessibilityViewModel::scheduleStep(int step)
{
    const QPointer self(this);
    if (step == stepsPerCycle) {
        m_demo = m_services.scheduler.after(endOfCyclePause, [self] {
            if (self) self->endCycle();
        });
        return;
    }
    m_demo = m_services.scheduler.after(stepPause, [self, step] {
        if (!self) return;
        self->applyDemoValue(self->nextLevel());
        self->scheduleStep(step + 1);
    });
}

// Reads `m_valueIndex` before `applyDemoValue` raises it, so index 2 is the third step. Two
// unmuted steps thus force a 0 on the third, and once muted the cycle draws only audible levels.
double AccessibilityViewModel::nextLevel()
{
    const auto& random = m_services.random;
    if (m_kind == Kind::brightness)
        return randomDemoValue(brightnessRange.lower, brightnessRange.upper, m_progress, brightnessRange.minimumChange,
                               random);
    const auto level = [&] {
        return randomDemoValue(volumeRange.lower, volumeRange.upper, m_progress, volumeRange.minimumChange, random);
    };
    // A volume cycle mutes at the latest on its third step.
    if (!m_hasMutedInCurrentVolumeCycle && m_valueIndex == 2) return 0;
    if (m_hasMutedInCurrentVolumeCycle) return level();
    return random() < 0.5 ? 0 : level();
}

void AccessibilityViewModel::applyDemoValue(double level)
{
    ++m_valueIndex;
    m_progress = level;
    m_muted = level == 0 && m_kind == Kind::volume;
    if (m_kind == Kind::volume && m_muted) m_hasMutedInCurrentVolumeCycle = true;
    emit changed();
}

void AccessibilityViewModel::endCycle()
{
    m_hasNotification = false;
    emit changed();
    const QPointer self(this);
    // The kind changes while the notification is hidden. The old kind's last level still serves as
    // the current one, so the new level keeps its distance from it.
    m_demo = m_services.scheduler.after(switchPause, [self] {
        if (!self) return;
        auto& s = *self;
        s.m_kind = s.m_kind == Kind::brightness ? Kind::volume : Kind::brightness;
        s.m_valueIndex = 0;
        const Range& range = s.m_kind == Kind::volume ? volumeRange : brightnessRange;
        s.m_progress = randomDemoValue(range.lower, range.upper, s.m_progress, range.minimumChange, s.m_services.random);
        s.m_muted = false;
        s.m_hasMutedInCurrentVolumeCycle = false;
        s.m_hasNotification = true;
        emit s.changed();
        s.scheduleStep(0);
    });
}

void AccessibilityViewModel::watchActivation(AppActivation* activation)
{
    connect(activation, &AppActivation::didBecomeActive, this, &AccessibilityViewModel::handleDidBecomeActive);
}

void AccessibilityViewModel::continueAction()
{
    if (m_closed) return;
    if (m_waiting) {
        // Released after the wait: go on without asking again.
        if (m_released) {
            stopWaiting();
            goOn();
        }
        return;
    }
    if (m_services.trust.isProcessTrusted()) return goOn();
    const auto request = m_services.requestTrust;
    // The lambda holds a copy of the request, so it doesn't depend on this object still existing.
    m_services.scheduler.post([request] {
        if (request) request();
    });
    m_waiting = true;
    m_released = false;
    emit changed();
    const QPointer self(this);
    m_trustCheck = m_services.scheduler.every(trustCheckInterval, [self] {
        if (!self || !self->m_waiting || !self->m_services.trust.isProcessTrusted()) return;
        self->stopWaiting();
        self->goOn();
    });
    // Release doesn't end the wait: the trust check keeps running, and the next `continueAction`
    // may go on untrusted.
    m_release = m_services.scheduler.after(waitingRelease, [self] {
        if (!self || !self->m_waiting) return;
        self->m_released = true;
        emit self->changed();
    });
}

void AccessibilityViewModel::stop()
{
    m_closed = true;
    m_demo.cancel();
    m_trustCheck.cancel();
    m_release.cancel();
}

// Activation ends a wait whatever the trust state; outside a wait it does nothing.
void AccessibilityViewModel::handleDidBecomeActive()
{
    if (!m_waiting || m_closed) return;
    stopWaiting();
    goOn();
}

// Runs before `goOn` so that `wentOn` listeners find no wait in progress and neither timer can
// fire for it again.
void AccessibilityViewModel::stopWaiting()
{
    m_waiting = false;
    m_released = false;
    m_trustCheck.cancel();
    m_release.cancel();
    emit changed();
}

void AccessibilityViewModel::goOn() { emit wentOn(); }
