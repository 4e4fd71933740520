#pragma once

#include <QString>

// The helper program's place on the session bus. Its interface grows with the
// helper's own subsystem; both programs take the names from here.
namespace HelperProtocol {
inline const QString serviceName = QStringLiteral("com.apple.controlcenter.OrvaneHelper");
inline const QString objectPath = QStringLiteral("/OrvaneHelper");
inline const QString interfaceName = QStringLiteral("com.pruvelkaston.Orvane.HelperProtocol");
}
