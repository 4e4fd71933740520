#pragma once

#include <QObject>

// Whether the application shows like a regular one (its windows in the
// taskbar) or as an accessory living in the tray.
class ActivationPolicy : public QObject {
    Q_OBJECT
public:
    enum class Policy { regular, accessory, prohibited };
    Q_ENUM(Policy)

    static ActivationPolicy& shared();
    Policy policy() const { return m_policy; }
    void setPolicy(Policy policy);
    int changes() const { return m_changes; }

    // The rule: regular while any of the application's own windows is held by
    // its controller, an accessory otherwise; set only when it differs.
    static void setActivationPolicyIfNeeded();
    static bool isAnyWindowHeld();

signals:
    void policyChanged();

private:
    void apply();
    Policy m_policy = Policy::accessory;
    int m_changes = 0;
};
