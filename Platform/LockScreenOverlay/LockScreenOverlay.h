#pragma once

#include "Platform/Platform.h"

#include <QObject>

#include <memory>

// Whether the application may draw its widget layer above the screen locker.
// No Linux desktop lets a program draw above its locker, and Orvane never tries:
// natively the answer is no. The simulated lock screen has room for the layer.
class LockScreenOverlay : public QObject {
    Q_OBJECT
public:
    virtual bool isSupported() const = 0;
    static std::unique_ptr<LockScreenOverlay> create(Platform::Mode mode);
};

class SimulatedLockScreenOverlay final : public LockScreenOverlay {
    Q_OBJECT
public:
    bool isSupported() const override { return true; }
};

class NativeLockScreenOverlay final : public LockScreenOverlay {
    Q_OBJECT
public:
    bool isSupported() const override { return false; }
};
