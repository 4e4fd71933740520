#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Power-source descriptions. Natively the internal battery is the first
// UPower-style system battery under /sys/class/power_supply.
namespace BatteryHelper {
// A value of the internal battery's description ("Type" is "InternalBattery");
// none without an internal battery or without the key.
std::optional<QVariant> internalBatteryValue(const QString& key);
// For tests: where the power supplies are listed (empty: the system's).
void setPowerSupplyRoot(const QString& root);
}
