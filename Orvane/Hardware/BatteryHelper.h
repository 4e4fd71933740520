#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class PowerSources;

// Reads the internal battery from the power-source service and announces every
// change of the power sources as "powersourcechanged". The battery model owns
// the one instance; the static reads serve everyone who asks whether the
// machine has an internal battery.
class BatteryHelper final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* powersourcechanged = "powersourcechanged";

    enum class Key {
        sourceType,
        registryExternalConnected,
        registryIsCharging,
        registryCurrentCapacity,
        registryMaxCapacity,
        registryFullyCharged,
        serviceName,
        sourceCurrentCapacity,
        registryAvgTimeToFull,
        registryAvgTimeToEmpty,
    };
    static QString rawValue(Key key);

    struct BatteryError {
        enum class Kind { connectionAlreadyOpen, serviceNotFound };
        Kind kind;
        QString message;
    };

    // Fails with serviceNotFound when the machine has no internal battery entry.
    static std::unique_ptr<BatteryHelper> create(PowerSources& sources, BatteryError* error = nullptr);

    // Charging, and not yet full; none when the charging flag cannot be read.
    std::optional<bool> isCharging() const;
    bool isExternalConnected() const;
    // Percent, 0 to 100.
    std::optional<int> currentCapacity() const;
    // Minutes; ten hours or more reads as unknown.
    std::optional<int> timeToFull() const;
    std::optional<int> timeToEmpty() const;

    // One value of the internal battery's power-source description.
    static std::optional<QVariant> powerSourceValue(PowerSources& sources, Key key);
    static std::optional<QVariant> powerSourceValue(Key key);
    // The same by the key's text, for callers that ask whether there is a battery ("Type").
    static std::optional<QVariant> internalBatteryValue(const QString& key);

signals:
    // Posted on the main thread for every change of the power sources.
    void powerSourceDidChange();

private:
    explicit BatteryHelper(PowerSources& sources);
    std::optional<QVariant> entryValue(Key key) const;
    std::optional<int> readAverageTime(Key key) const;

    QPointer<PowerSources> m_service;
};
