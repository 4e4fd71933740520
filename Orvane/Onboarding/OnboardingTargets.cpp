#include "Orvane/Onboarding/OnboardingTargets.h"

#include "Platform/Permissions/Applications.h"
#include "Shared/AppIdentities.h"

#include <QFileInfo>

namespace OnboardingTargets {

const QStringList& musicPlayers()
{
    // Only one is asked, in this order.
    static const QStringList players{QStringLiteral("com.spotify.client"), QStringLiteral("com.apple.Music")};
    return players;
}

const QStringList& supportedBrowsers()
{
    static const QStringList browsers{QStringLiteral("com.apple.Safari"), QStringLiteral("com.google.Chrome"),
                                      QStringLiteral("company.thebrowser.dia")};
    return browsers;
}

bool isInstalled(const QString& identifier, const Applications& applications)
{
    QStringList candidates{identifier};
    for (const QString& id : AppIdentities::linuxIdentifiers(identifier))
        if (!candidates.contains(id)) candidates.append(id);
    for (const QString& id : candidates) {
        const auto path = applications.applicationPath(id);
        if (path && QFileInfo::exists(*path)) return true;
    }
    return false;
}

std::optional<QString> musicTarget(const Applications& applications)
{
    for (const QString& id : musicPlayers())
        if (isInstalled(id, applications)) return id;
    return std::nullopt;
}

std::optional<QString> browserTarget(const Applications& applications)
{
    const auto handler = applications.defaultBrowserBundleIdentifier();
    if (!handler) return std::nullopt;
    // A desktop id ("google-chrome") names the browser the list knows by another identifier.
    const QString identifier = AppIdentities::fromLinux(*handler);
    if (!supportedBrowsers().contains(identifier)) return std::nullopt;
    if (!isInstalled(identifier, applications)) return std::nullopt;
    return identifier;
}
}
