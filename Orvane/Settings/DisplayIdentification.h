#pragma once

#include "Platform/Screens/Screens.h"

#include <QString>

#include <optional>

class BuiltInDisplay;

// Display identity over the screens service: the display UUID every notch
// controller, display setting and screen lookup goes by, and the built-in tests.
// Nothing is cached; each call reads the screen list of that moment.
namespace DisplayIdentification {

// The screen's display UUID in canonical form (36 upper-case characters);
// nullopt for a screen that carries none, which callers skip.
std::optional<QString> displayUUID(const ScreenInfo& screen);
std::optional<quint32> displayID(const ScreenInfo& screen);
bool isBuiltIn(const ScreenInfo& screen);
// Display UUIDs compare without regard to letter case.
bool sameUUID(const QString& a, const QString& b);

// The first listed built-in screen.
std::optional<ScreenInfo> builtIn(const Screens& screens);
// The screen of the system's main display (the one holding the panel bar),
// not necessarily the one with keyboard focus.
std::optional<ScreenInfo> mainDisplay(const Screens& screens);
// The first listed screen whose UUID matches, ignoring case.
std::optional<ScreenInfo> screen(const Screens& screens, const std::optional<QString>& uuid);
std::optional<ScreenInfo> screen(const Screens& screens, std::optional<quint32> displayID);
// Whether the machine has a built-in panel, listed among the screens or not.
bool hasBuiltInDisplay(const BuiltInDisplay& probe);

// The same, over the active platform.
std::optional<ScreenInfo> builtIn();
std::optional<ScreenInfo> mainDisplay();
std::optional<ScreenInfo> screen(const std::optional<QString>& uuid);
bool hasBuiltInDisplay();

}
