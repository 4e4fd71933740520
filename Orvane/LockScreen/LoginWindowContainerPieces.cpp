#include "Orvane/LockScreen/LoginWindowContainerPieces.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLoginWindowPieces, "com.pruvelkaston.Orvane.LoginWindowContainer")

std::unique_ptr<LoginWindowContainerPieces> LoginWindowContainerPieces::load(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedLoginWindowContainerPieces>();
    static bool logged = false;
    if (!logged) qCInfo(lcLoginWindowPieces) << "This system has no login-window interface to host; the container stays empty";
    logged = true;
    return nullptr;
}
