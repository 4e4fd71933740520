#include "Orvane/Settings/AppInfo.h"

#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"

#ifndef ORVANE_VERSION
#error "ORVANE_VERSION comes from the build system"
#endif
#ifndef ORVANE_BUILD
#error "ORVANE_BUILD comes from the build system"
#endif

namespace AppInfo {

QString identifier()
{
    static const QString value = QStringLiteral("com.pruvelkaston.Orvane");
    return value;
}

QString name()
{
    static const QString value = QStringLiteral("Orvane");
    return value;
}

QString version()
{
    static const QString value = QStringLiteral(ORVANE_VERSION);
    return value;
}

QString build()
{
    static const QString value = QStringLiteral(ORVANE_BUILD);
    return value;
}

QString versionAndBuild()
{
    static const QString value = QStringLiteral("%1 (%2)").arg(version(), build());
    return value;
}

QString displayVersion() { return Defaults::get(SettingsKeys::earlyBirdUpdates) ? versionAndBuild() : version(); }

}
