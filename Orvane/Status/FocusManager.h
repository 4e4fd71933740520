#pragma once

#include <QObject>

class SettingsStore;

// The Focus mode source. Reading the Focus daemon arrives with the ambient
// status sources; this decides whether it should be read.
class FocusManager : public QObject {
    Q_OBJECT
public:
    explicit FocusManager(SettingsStore& settings, QObject* parent = nullptr);
    static FocusManager& shared();

    // Reading is wanted while Focus is enabled, or the lock screen shows Focus.
    void updateMonitoring();
    bool isMonitoring() const { return m_isMonitoring; }
    // Whether a Focus mode is on (known once the Focus daemon is read).
    bool isFocusActive() const { return m_isFocusActive; }
    bool shouldShowFocusActivity() const;

private:
    SettingsStore& m_settings;
    bool m_isMonitoring = false;
    bool m_isFocusActive = false;
};
