#pragma once

#include "Runtime/Animation.h"

#include <QMetaMethod>
#include <QObject>

#include <functional>

enum class Notify { onChange, onEveryWrite };

// An observable stored property: the owner's NOTIFY signal fires when the value
// changes (or on every write, where a property asks for that), and the animation
// of the surrounding withAnimation is recorded as the property's transaction.
template <class T>
class Observable {
public:
    template <class Owner>
    Observable(Owner* owner, void (Owner::*signal)(), T initial = T{}, Notify notify = Notify::onChange)
        : m_owner(owner)
        , m_emit([owner, signal] { (owner->*signal)(); })
        , m_signal(QMetaMethod::fromSignal(signal))
        , m_value(std::move(initial))
        , m_notify(notify)
    {
    }

    const T& value() const { return m_value; }
    const T& operator()() const { return m_value; }

    // Returns whether observers were told.
    bool set(const T& value)
    {
        if (m_notify == Notify::onChange && m_value == value) return false;
        m_value = value;
        Transaction::recordChange(m_owner, m_signal);
        m_emit();
        return true;
    }
    Observable& operator=(const T& value)
    {
        set(value);
        return *this;
    }

private:
    QObject* m_owner;
    std::function<void()> m_emit;
    QMetaMethod m_signal;
    T m_value;
    Notify m_notify;
};
