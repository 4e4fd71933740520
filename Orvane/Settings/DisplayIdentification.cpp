#include "Orvane/Settings/DisplayIdentification.h"

#include "Platform/Screens/BuiltInDisplay.h"
#include "Platform/Screens/DisplayIdentity.h"

namespace DisplayIdentification {

std::optional<QString> displayUUID(const ScreenInfo& screen) { return DisplayIdentity::canonical(screen.uuid); }

std::optional<quint32> displayID(const ScreenInfo& screen)
{
    if (screen.displayID == 0) return std::nullopt;
    return screen.displayID;
}

bool isBuiltIn(const ScreenInfo& screen) { return screen.builtIn; }

bool sameUUID(const QString& a, const QString& b) { return DisplayIdentity::same(a, b); }

std::optional<ScreenInfo> builtIn(const Screens& screens)
{
    for (const auto& s : screens.screens())
        if (isBuiltIn(s)) return s;
    return std::nullopt;
}

std::optional<ScreenInfo> mainDisplay(const Screens& screens)
{
    for (const auto& s : screens.screens())
        if (s.main) return s;
    return std::nullopt;
}

std::optional<ScreenInfo> screen(const Screens& screens, const std::optional<QString>& uuid)
{
    if (!uuid) return std::nullopt;
    for (const auto& s : screens.screens()) {
        const auto own = displayUUID(s);
        if (own && sameUUID(*own, *uuid)) return s;
    }
    return std::nullopt;
}

std::optional<ScreenInfo> screen(const Screens& screens, std::optional<quint32> id)
{
    if (!id) return std::nullopt;
    for (const auto& s : screens.screens())
        if (displayID(s) == id) return s;
    return std::nullopt;
}

bool hasBuiltInDisplay(const BuiltInDisplay& probe) { return probe.isPresent(); }

std::optional<ScreenInfo> builtIn() { return builtIn(Platform::current().get<Screens>()); }
std::optional<ScreenInfo> mainDisplay() { return mainDisplay(Platform::current().get<Screens>()); }
std::optional<ScreenInfo> screen(const std::optional<QString>& uuid)
{
    return screen(Platform::current().get<Screens>(), uuid);
}
bool hasBuiltInDisplay() { return hasBuiltInDisplay(Platform::current().get<BuiltInDisplay>()); }

}
