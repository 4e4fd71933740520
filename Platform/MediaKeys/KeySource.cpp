/*
 * Picks the simulated or the XInput key source by mode; the caller owns it, unstarted.
 */
#include "Platform/MediaKeys/KeySource.h"

#include "Platform/MediaKeys/XInputKeySource.h"

std::unique_ptr<KeySource> KeySource::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedKeySource>();
    return std::make_unique<XInputKeySource>();
}
