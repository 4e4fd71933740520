#pragma once

#include "Platform/Bluetooth/Bluetooth.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// The simulator's Bluetooth methods and the connectivity State key.
void installConnectivitySimulator();

namespace ConnectivitySimulator {
// The JSON of SetBluetoothDevices; nullopt with the error (field and index) given.
std::optional<QList<BluetoothDevice>> parseDevices(const QString& text, QString* error);
// What SetOutputDevice's batteryLevels does to a Bluetooth output's paired record.
void applyOutputBatteries(const QString& uid, const QString& transport, const QJsonValue& batteryLevels);
QJsonValue state();
}
