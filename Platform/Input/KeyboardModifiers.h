#pragma once

#include "Platform/Platform.h"

#include <Qt>

#include <memory>

// The modifier keys held right now, asked at the moment of a click (a view's
// own event may not carry them, e.g. a click delivered by the simulator).
class KeyboardModifiers {
public:
    virtual ~KeyboardModifiers() = default;
    virtual Qt::KeyboardModifiers held() const = 0;
    // The Option key of the original system: Alt here.
    bool isOptionHeld() const { return held().testFlag(Qt::AltModifier); }

    static std::unique_ptr<KeyboardModifiers> create(Platform::Mode mode);
};

class SimulatedKeyboardModifiers final : public KeyboardModifiers {
public:
    Qt::KeyboardModifiers held() const override { return m_held; }
    void setHeld(Qt::KeyboardModifiers modifiers) { m_held = modifiers; }

private:
    Qt::KeyboardModifiers m_held;
};

class NativeKeyboardModifiers final : public KeyboardModifiers {
public:
    Qt::KeyboardModifiers held() const override;
};
