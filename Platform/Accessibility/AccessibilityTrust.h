#pragma once

#include "Platform/Platform.h"

#include <memory>

// Whether this process may read and intercept the user's keys system-wide. The
// volume and brightness heads-up displays only appear while it is trusted.
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;
    virtual bool isProcessTrusted() const = 0;

    static std::unique_ptr<AccessibilityTrust> create(Platform::Mode mode);
};

// X11 puts no gate in front of reading keys, so the native process is always trusted.
class NativeAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isProcessTrusted() const override { return true; }
};

// Trusted until a test or the simulator says otherwise.
class SimulatedAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isProcessTrusted() const override { return m_trusted; }
    void setTrusted(bool trusted) { m_trusted = trusted; }

private:
    bool m_trusted = true;
};
