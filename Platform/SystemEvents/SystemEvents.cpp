#include "Platform/SystemEvents/SystemEvents.h"

std::unique_ptr<SystemEvents> SystemEvents::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedSystemEvents>();
    return std::make_unique<NativeSystemEvents>();
}

const QStringList& SystemEvents::eventNames()
{
    static const QStringList names{QStringLiteral("clockDidChange"),  QStringLiteral("timeZoneDidChange"),
                                   QStringLiteral("didBecomeActive"), QStringLiteral("localeDidChange"),
                                   QStringLiteral("screensDidSleep"), QStringLiteral("screensDidWake")};
    return names;
}

bool SimulatedSystemEvents::post(const QString& name)
{
    switch (eventNames().indexOf(name)) {
    case 0: emit clockDidChange(); return true;
    case 1: emit timeZoneDidChange(); return true;
    case 2: emit didBecomeActive(); return true;
    case 3: emit localeDidChange(); return true;
    case 4: emit screensDidSleep(); return true;
    case 5: emit screensDidWake(); return true;
    default: return false;
    }
}
