#pragma once

#include "Orvane/Settings/SettingsEnums.h"

// The HUD speed setting as the speed handed to the notch.
inline double hudSpeedValue(HUDSpeed speed)
{
    switch (speed) {
    case HUDSpeed::smooth: return 0.35;
    case HUDSpeed::fast: return 0.3;
    case HUDSpeed::instant: return 0.25;
    }
    return 0.3;
}
