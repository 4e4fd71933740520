#pragma once

#include "Platform/Platform.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// One paired Bluetooth device as the connectivity model reads it.
struct BluetoothDevice {
    QString address;          // lower case, "-" between the bytes: "aa-bb-cc-dd-ee-ff"
    bool connected = false;
    bool paired = true;
    // Battery percentages; 0 is no reading.
    int left = 0;
    int right = 0;
    int single = 0;
    quint32 colorID = 0x100;  // 0x100: no colour known
    quint32 majorClass = 0;   // class of device, bits 8-12
    quint32 minorClass = 0;   // class of device, bits 2-7
    QString modalias;         // "bluetooth:v004Cp2014d0100", empty when unknown

    bool operator==(const BluetoothDevice&) const = default;
};

// The application's Bluetooth access, in the order of its raw values.
enum class BluetoothAuthorization { notDetermined = 0, restricted = 1, denied = 2, allowedAlways = 3 };
QString bluetoothAuthorizationName(BluetoothAuthorization status);
std::optional<BluetoothAuthorization> bluetoothAuthorizationFromName(const QString& name);

// Paired Bluetooth devices with their batteries, and the application's access to
// them. Signals and replies arrive on the main thread.
class Bluetooth : public QObject {
    Q_OBJECT
public:
    // The devices as last seen (paired ones only).
    virtual QList<BluetoothDevice> pairedDevices() const = 0;
    // Reads the devices afresh without blocking; `done` runs later on the main thread.
    virtual void readDevices(std::function<void(QList<BluetoothDevice>)> done) = 0;
    virtual BluetoothAuthorization authorization() const = 0;
    // The user asked for access (the Bluetooth access page); the answer comes
    // through authorizationChanged.
    virtual void requestAuthorization() = 0;

    static std::unique_ptr<Bluetooth> create(Platform::Mode mode);

    // "aa:BB:cc:dd:ee:ff" → "aa-bb-cc-dd-ee-ff"; empty when it is not an address.
    static QString normalizedAddress(const QString& address);

signals:
    void devicesChanged();
    void authorizationChanged();
};

// Devices in memory, set through the simulator as the system would report them.
class SimulatedBluetooth final : public Bluetooth {
    Q_OBJECT
public:
    QList<BluetoothDevice> pairedDevices() const override { return m_devices; }
    void readDevices(std::function<void(QList<BluetoothDevice>)> done) override;
    BluetoothAuthorization authorization() const override { return m_authorization; }
    void requestAuthorization() override;

    void setDevices(const QList<BluetoothDevice>& devices);
    // Changes one paired device's batteries (adds a connected device when missing).
    void setBatteries(const QString& address, std::optional<int> left, std::optional<int> right,
                      std::optional<int> single);
    void setAuthorization(BluetoothAuthorization status);

    // For tests: replies wait until released, so a reply can arrive after the
    // output has changed.
    bool holdReads = false;
    void releaseReads();
    int readCount = 0;

private:
    QList<BluetoothDevice> m_devices;
    BluetoothAuthorization m_authorization = BluetoothAuthorization::notDetermined;
    QList<std::function<void(QList<BluetoothDevice>)>> m_held;
};

// BlueZ on the system bus (or a bus a test hands in): the object manager's
// devices with their Battery1 levels, followed through InterfacesAdded/Removed
// and PropertiesChanged. There is no per-application permission: access stays
// not determined until the user asks, is granted when BlueZ answers, and the
// grant is kept in a consent record.
class BlueZBluetooth final : public Bluetooth {
    Q_OBJECT
public:
    explicit BlueZBluetooth(QDBusConnection bus = QDBusConnection::systemBus(), QString consentPath = {});

    QList<BluetoothDevice> pairedDevices() const override;
    void readDevices(std::function<void(QList<BluetoothDevice>)> done) override;
    BluetoothAuthorization authorization() const override { return m_authorization; }
    void requestAuthorization() override;

    // One device from its Device1 properties and, when present, its Battery1 properties.
    static BluetoothDevice deviceFromProperties(const QVariantMap& device, const std::optional<QVariantMap>& battery);
    // The devices of a GetManagedObjects answer (path → interface → properties).
    static QList<BluetoothDevice> devicesFromObjects(const QHash<QString, QHash<QString, QVariantMap>>& objects);

private slots:
    void interfacesAdded(const QDBusMessage& message);
    void interfacesRemoved(const QDBusMessage& message);
    void propertiesChanged(const QDBusMessage& message);

private:
    void load();
    void writeConsent(bool granted);
    bool readConsent() const;

    QDBusConnection m_bus;
    QString m_consentPath;
    // Object path → interface → properties, of Device1 and Battery1 objects.
    QHash<QString, QHash<QString, QVariantMap>> m_objects;
    BluetoothAuthorization m_authorization = BluetoothAuthorization::notDetermined;
    bool m_loggedAbsent = false;
};
