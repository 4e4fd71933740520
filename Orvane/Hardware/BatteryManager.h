#pragma once

#include <QObject>

class SettingsStore;

// Battery and power-source state. The readings arrive with the hardware
// controls; this answers whether battery notices may be shown.
class BatteryManager : public QObject {
    Q_OBJECT
public:
    explicit BatteryManager(SettingsStore& settings, QObject* parent = nullptr);
    static BatteryManager& shared();

    // Enabled, and allowed while a Focus is on or the screen is locked.
    bool isAllowed() const;

private:
    SettingsStore& m_settings;
};
