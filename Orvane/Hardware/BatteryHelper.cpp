#include "Orvane/Hardware/BatteryHelper.h"

#include "Platform/Platform.h"

#include <QDir>
#include <QFile>

namespace BatteryHelper {
namespace {
QString& root()
{
    static QString path;
    return path;
}

QString read(const QDir& dir, const char* name)
{
    QFile file(dir.filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}
}

void setPowerSupplyRoot(const QString& path) { root() = path; }

std::optional<QVariant> internalBatteryValue(const QString& key)
{
    QString base = root();
    if (base.isEmpty()) {
        // The simulated machine is a desktop unless a test points at a power-supply tree.
        if (Platform::current().isSimulated()) return std::nullopt;
        base = QStringLiteral("/sys/class/power_supply");
    }
    const QDir supplies(base);
    for (const QString& name : supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QDir dir(supplies.filePath(name));
        if (read(dir, "type") != QLatin1String("Battery") || read(dir, "scope") == QLatin1String("Device")) continue;
        if (key == QLatin1String("Type")) return QVariant(QStringLiteral("InternalBattery"));
        if (key == QLatin1String("Current Capacity")) return QVariant(read(dir, "capacity").toInt());
        if (key == QLatin1String("Name")) return QVariant(name);
        return std::nullopt;
    }
    return std::nullopt;
}
}
