#include "Orvane/App/ActivationPolicy.h"

#include "Orvane/App/ModalControllers.h"
#include "Orvane/App/SettingsController.h"
#include "Platform/Simulator/WindowTags.h"
#include "Platform/Spaces/X11Ewmh.h"

#include <QWindow>

ActivationPolicy& ActivationPolicy::shared()
{
    static ActivationPolicy* instance = new ActivationPolicy;
    return *instance;
}

void ActivationPolicy::setPolicy(Policy policy)
{
    if (policy == m_policy) return;
    m_policy = policy;
    ++m_changes;
    apply();
    emit policyChanged();
}

void ActivationPolicy::apply()
{
    if (!X11Ewmh::available()) return;
    const bool skip = m_policy != Policy::regular;
    for (QWindow* window : WindowTags::taggedWindows()) {
        const QString kind = WindowTags::kind(window);
        if (kind != QLatin1String("settings") && kind != QLatin1String("onboarding") && kind != QLatin1String("about")
            && kind != QLatin1String("update"))
            continue;
        if (window->handle()) X11Ewmh::setSkipTaskbar(quint32(window->winId()), skip, window->isVisible());
    }
}

bool ActivationPolicy::isAnyWindowHeld()
{
    return SettingsController::shared().windowController() || UpdateController::shared().windowController()
        || MusicController::shared().windowController() || IntroController::shared().windowController()
        || BluetoothController::shared().windowController() || AccessibilityController::shared().windowController()
        || BrowserController::shared().windowController() || AboutController::shared().windowController()
        || CalendarController::shared().windowController();
}

void ActivationPolicy::setActivationPolicyIfNeeded()
{
    auto& activation = shared();
    const bool held = isAnyWindowHeld();
    const Policy policy = activation.policy();
    if (held && policy == Policy::regular) return;
    if (!held && policy != Policy::regular) return;
    activation.setPolicy(held ? Policy::regular : Policy::accessory);
}
