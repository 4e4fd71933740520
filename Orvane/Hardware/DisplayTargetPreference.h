#pragma once

#include <QtGlobal>

// Which display a brightness step acts on.
struct DisplayTargetPreference {
    enum class Kind { display, automatic, internalDisplay, externalDisplay };
    Kind kind = Kind::automatic;
    quint32 displayID = 0;   // for `display`

    static DisplayTargetPreference display(quint32 id) { return {Kind::display, id}; }
    static DisplayTargetPreference automatic() { return {Kind::automatic, 0}; }
    static DisplayTargetPreference internalDisplay() { return {Kind::internalDisplay, 0}; }
    static DisplayTargetPreference externalDisplay() { return {Kind::externalDisplay, 0}; }

    bool operator==(const DisplayTargetPreference&) const = default;
};
