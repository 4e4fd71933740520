#include "Platform/SystemVersion/SystemVersion.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcSystemVersion, "com.pruvelkaston.Orvane.SystemVersion")

std::optional<QVersionNumber> SystemVersion::parse(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{1,4}(\\.\\d{1,4}){0,2}$"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    return QVersionNumber::fromString(text);
}

std::unique_ptr<SystemVersion> SystemVersion::create(Platform::Mode mode)
{
    auto version = std::make_unique<FixedSystemVersion>();
    // Natively the baseline stands; the simulated set may start elsewhere.
    if (mode != Platform::Mode::simulated) return version;
    const QString start = QString::fromLocal8Bit(qgetenv("ORVANE_SIM_SYSTEM_VERSION"));
    if (start.isEmpty()) return version;
    if (const auto parsed = parse(start)) version->setVersion(*parsed);
    else qCWarning(lcSystemVersion) << "ORVANE_SIM_SYSTEM_VERSION ignored: not a version";
    return version;
}
