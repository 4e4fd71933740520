#pragma once

#include "Platform/Platform.h"

#include <QList>
#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>

// The machine's power sources and its power-saving mode, in the form the
// battery reader reads them:
// - the internal battery's own entry, a property map with "ExternalConnected",
//   "IsCharging", "CurrentCapacity", "MaxCapacity", "AvgTimeToFull" and
//   "AvgTimeToEmpty" (minutes), each present only when known;
// - the list of power sources in the system's order, each a description with
//   its "Type" ("InternalBattery", "UPS") and "Current Capacity" in percent.
// Natively UPower on the system bus gives both, and power-profiles-daemon the
// power-saving mode.
class PowerSources : public QObject {
    Q_OBJECT
public:
    // None when the machine has no internal battery entry.
    virtual std::optional<QVariantMap> batteryEntry() const = 0;
    // None when the power-source information cannot be had at all.
    virtual std::optional<QList<QVariantMap>> powerSourceList() const = 0;
    virtual bool isLowPowerModeEnabled() const = 0;

    static std::unique_ptr<PowerSources> create(Platform::Mode mode);

signals:
    // Any change of the power-source information.
    void powerSourcesChanged();
    // The power-saving mode may have changed.
    void powerStateChanged();
};

// Driven by the simulator (SetPowerSource, ORVANE_SIM_POWER at start); without
// a description the machine has no battery and runs on external power.
class SimulatedPowerSources final : public PowerSources {
    Q_OBJECT
public:
    struct Description {
        bool internal = false;
        std::optional<int> level;   // percent; none: a charge that cannot be read
        bool charging = false;
        bool pluggedIn = true;
        bool lowPowerMode = false;
        std::optional<qint64> timeToEmpty;   // minutes as the reader reports them
        std::optional<qint64> timeToFull;

        bool operator==(const Description&) const = default;
    };

    SimulatedPowerSources();
    // The JSON of SetPowerSource; none (with the offending field named) when it does not fit.
    static std::optional<Description> parse(const QByteArray& json, QString* error = nullptr);

    std::optional<QVariantMap> batteryEntry() const override;
    std::optional<QList<QVariantMap>> powerSourceList() const override;
    bool isLowPowerModeEnabled() const override { return m_description.lowPowerMode; }

    const Description& description() const { return m_description; }
    // As the system would: the power-source change always, the power-state
    // change when the power-saving mode moved.
    void setDescription(const Description& description);

private:
    Description m_description;
};
