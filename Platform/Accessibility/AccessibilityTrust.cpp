#include "Platform/Accessibility/AccessibilityTrust.h"

std::unique_ptr<AccessibilityTrust> AccessibilityTrust::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedAccessibilityTrust>();
    return std::make_unique<NativeAccessibilityTrust>();
}
