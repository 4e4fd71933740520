#include "Platform/SystemVersion/SystemVersion.h"

std::unique_ptr<SystemVersion> SystemVersion::create(Platform::Mode)
{
    // Both sets start at the baseline; the simulated one is changed by tests.
    return std::make_unique<FixedSystemVersion>();
}
