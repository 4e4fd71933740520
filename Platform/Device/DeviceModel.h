#pragma once

#include "Platform/Platform.h"

#include <QString>

#include <memory>

// The machine's hardware model identifier ("MacBookPro18,3"). Natively it comes
// from the firmware's DMI tables, which name Apple hardware by that identifier.
class DeviceModel {
public:
    virtual ~DeviceModel() = default;
    virtual QString identifier() const = 0;

    static std::unique_ptr<DeviceModel> create(Platform::Mode mode);
};

class NativeDeviceModel final : public DeviceModel {
public:
    explicit NativeDeviceModel(QString dmiRoot = QStringLiteral("/sys/class/dmi/id"));
    QString identifier() const override;

private:
    QString m_dmiRoot;
};

class SimulatedDeviceModel final : public DeviceModel {
public:
    QString identifier() const override { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }

private:
    QString m_identifier = QStringLiteral("MacBookPro18,3");   // matches the default simulated laptop screen
};
