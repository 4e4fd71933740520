#pragma once

#include <QString>
#include <QStringList>

// Identifiers from the helper and the workspace are Linux desktop ids; the
// application maps them on arrival to the identifiers its rules use. Unmapped
// ids pass unchanged.
namespace AppIdentities {
QString fromLinux(const QString& linuxIdentifier);
// The Linux ids of an identifier (itself first when unmapped), for installed checks.
QStringList linuxIdentifiers(const QString& identifier);
}
