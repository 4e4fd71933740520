#include "Platform/Input/KeyboardModifiers.h"

#include <QGuiApplication>

std::unique_ptr<KeyboardModifiers> KeyboardModifiers::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedKeyboardModifiers>();
    return std::make_unique<NativeKeyboardModifiers>();
}

Qt::KeyboardModifiers NativeKeyboardModifiers::held() const
{
    // Asks the window system, not the last event: the state at this moment.
    return QGuiApplication::queryKeyboardModifiers();
}
