#pragma once

#include "Platform/PowerSources/PowerSources.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QStringList>

// UPower and power-profiles-daemon on the system bus. The internal battery is
// the first UPower device of type battery that powers the machine; its
// properties are kept from the daemon's change signals, so reads never wait.
// Without either daemon the machine has no battery and Low Power Mode stays off.
class NativePowerSources final : public PowerSources, protected QDBusContext {
    Q_OBJECT
public:
    explicit NativePowerSources(QDBusConnection bus = QDBusConnection::systemBus());

    std::optional<QVariantMap> batteryEntry() const override;
    std::optional<QList<QVariantMap>> powerSourceList() const override;
    bool isLowPowerModeEnabled() const override { return m_activeProfile == QLatin1String("power-saver"); }

    // What UPower's devices (in its order) and its own properties stand for;
    // public so that the mapping can be tested by table.
    static std::optional<QVariantMap> batteryEntryOf(const QList<QVariantMap>& devices, const QVariantMap& daemon);
    static QList<QVariantMap> powerSourceListOf(const QList<QVariantMap>& devices);

private slots:
    void onUPowerPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void onProfilesPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void onDevicesChanged();

private:
    struct Device {
        QString path;
        QVariantMap properties;
    };
    void enumerate();
    std::optional<QVariantMap> getAll(const QString& service, const QString& path, const QString& interface) const;
    const Device* internalBattery() const;
    QList<QVariantMap> deviceProperties() const;

    QDBusConnection m_bus;
    bool m_hasUPower = false;
    QVariantMap m_daemon;
    QList<Device> m_devices;
    QString m_activeProfile;
};
