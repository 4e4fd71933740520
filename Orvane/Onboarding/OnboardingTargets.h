#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Applications;

// Which application a permission page asks about. Natively an identifier is a
// desktop entry, so both directions go through the identity table: the
// installed check tries every desktop id of an identifier, and the default
// browser's desktop id is mapped onto the identifiers the pages know.
namespace OnboardingTargets {
// Installed when the identifier itself, or one of its desktop ids, has an application file.
bool isInstalled(const QString& identifier, const Applications& applications);
// The one music player to ask: the first installed of the list, else none.
std::optional<QString> musicTarget(const Applications& applications);
// The default browser when it is one of the supported ones and installed, else none.
std::optional<QString> browserTarget(const Applications& applications);

const QStringList& musicPlayers();
const QStringList& supportedBrowsers();
}
