#include "Platform/PowerSources/PowerSources.h"

#include "Platform/PowerSources/NativePowerSources.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcSimulatedPower, "com.pruvelkaston.Orvane.PowerSources")

std::unique_ptr<PowerSources> PowerSources::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedPowerSources>();
    return std::make_unique<NativePowerSources>();
}

SimulatedPowerSources::SimulatedPowerSources()
{
    const QByteArray start = qgetenv("ORVANE_SIM_POWER");
    if (start.isEmpty()) return;
    QString error;
    if (auto parsed = parse(start, &error)) m_description = *parsed;
    else qCWarning(lcSimulatedPower) << "ORVANE_SIM_POWER ignored:" << error;
}

std::optional<SimulatedPowerSources::Description> SimulatedPowerSources::parse(const QByteArray& json, QString* error)
{
    const auto fail = [error](const QString& message) -> std::optional<Description> {
        if (error) *error = message;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return fail(QStringLiteral("the power source is not a JSON object"));
    const QJsonObject object = document.object();

    Description d;
    const auto readBool = [&](const char* key, bool& into) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isBool()) return false;
        into = value.toBool();
        return true;
    };
    if (!readBool("internal", d.internal)) return fail(QStringLiteral("internal: a boolean is required"));
    if (!readBool("charging", d.charging)) return fail(QStringLiteral("charging: a boolean is required"));
    if (!readBool("pluggedIn", d.pluggedIn)) return fail(QStringLiteral("pluggedIn: a boolean is required"));
    if (!readBool("lowPowerMode", d.lowPowerMode)) return fail(QStringLiteral("lowPowerMode: a boolean is required"));

    const QJsonValue level = object.value(QLatin1String("level"));
    if (level.isDouble()) {
        const double percent = level.toDouble();
        if (!(percent >= 0 && percent <= 100)) return fail(QStringLiteral("level: a percentage 0-100 is required"));
        d.level = int(std::lround(percent));
    } else if (level.isUndefined() && d.internal) {
        return fail(QStringLiteral("level: a percentage or null is required with an internal battery"));
    } else if (!level.isNull() && !level.isUndefined()) {
        return fail(QStringLiteral("level: a percentage 0-100 or null is required"));
    }

    for (const auto& [key, into] : {std::pair{"timeToEmpty", &d.timeToEmpty}, std::pair{"timeToFull", &d.timeToFull}}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull()) continue;
        // As the battery reports them: 0 to 65535, the largest meaning "not known".
        const double minutes = value.toDouble(std::nan(""));
        if (!value.isDouble() || minutes != std::floor(minutes) || minutes < 0 || minutes > 65535)
            return fail(QStringLiteral("%1: whole minutes from 0 to 65535 are required").arg(QLatin1String(key)));
        *into = qint64(minutes);
    }
    return d;
}

std::optional<QVariantMap> SimulatedPowerSources::batteryEntry() const
{
    if (!m_description.internal) return std::nullopt;
    QVariantMap entry{
        {QStringLiteral("ExternalConnected"), m_description.pluggedIn},
        {QStringLiteral("IsCharging"), m_description.charging},
        {QStringLiteral("MaxCapacity"), 100},
    };
    if (m_description.level) entry.insert(QStringLiteral("CurrentCapacity"), *m_description.level);
    if (m_description.timeToFull) entry.insert(QStringLiteral("AvgTimeToFull"), *m_description.timeToFull);
    if (m_description.timeToEmpty) entry.insert(QStringLiteral("AvgTimeToEmpty"), *m_description.timeToEmpty);
    return entry;
}

std::optional<QList<QVariantMap>> SimulatedPowerSources::powerSourceList() const
{
    if (!m_description.internal) return QList<QVariantMap>{};
    QVariantMap battery{{QStringLiteral("Type"), QStringLiteral("InternalBattery")}};
    if (m_description.level) battery.insert(QStringLiteral("Current Capacity"), *m_description.level);
    return QList<QVariantMap>{battery};
}

void SimulatedPowerSources::setDescription(const Description& description)
{
    const bool modeChanged = description.lowPowerMode != m_description.lowPowerMode;
    m_description = description;
    emit powerSourcesChanged();
    if (modeChanged) emit powerStateChanged();
}
