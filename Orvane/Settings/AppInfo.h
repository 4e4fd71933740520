#pragma once

#include <QString>

// Facts of the application as built, each read once.
namespace AppInfo {
QString identifier();        // "com.pruvelkaston.Orvane": queue labels, logging categories
QString name();              // "Orvane": filled into texts such as the Quit title
QString version();           // "1.0.0"
QString build();             // "1"
QString versionAndBuild();   // "1.0.0 (1)"
// The version for menus: with the build number while pre-release updates are
// chosen (read at each call).
QString displayVersion();
}
