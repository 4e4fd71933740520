#include "Platform/LockScreenOverlay/LockScreenOverlay.h"

std::unique_ptr<LockScreenOverlay> LockScreenOverlay::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedLockScreenOverlay>();
    return std::make_unique<NativeLockScreenOverlay>();
}
