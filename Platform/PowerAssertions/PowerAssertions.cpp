#include "Platform/PowerAssertions/PowerAssertions.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPowerAssertions, "com.pruvelkaston.Orvane.PowerAssertions")

std::unique_ptr<PowerAssertions> PowerAssertions::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedPowerAssertions>();
    return std::make_unique<NativePowerAssertions>();
}

std::optional<quint32> SimulatedPowerAssertions::create(const QString& type, int level, const QString& name)
{
    m_calls.append(QStringLiteral("create ") + type);
    if (m_failing) return std::nullopt;
    const quint32 id = m_next++;
    m_holds.append({id, type, level, name});
    return id;
}

void SimulatedPowerAssertions::release(quint32 id)
{
    m_calls.append(QStringLiteral("release %1").arg(id));
    m_holds.removeIf([id](const Hold& h) { return h.id == id; });
}

std::optional<quint32> NativePowerAssertions::create(const QString& type, int, const QString&)
{
    if (!m_logged) {
        m_logged = true;
        qCInfo(lcPowerAssertions, "Keeping the display awake is not available natively (asked for %s)", qPrintable(type));
    }
    return std::nullopt;
}
