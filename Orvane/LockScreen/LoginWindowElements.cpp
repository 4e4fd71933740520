#include "Orvane/LockScreen/LoginWindowElements.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLoginWindowElements, "com.pruvelkaston.Orvane.LoginWindowContainer")

std::unique_ptr<LoginWindowElements> LoginWindowElements::load(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedLoginWindowElements>();
    static bool logged = false;
    if (!logged) qCInfo(lcLoginWindowElements) << "This system has no login-window interface to host; the container stays empty";
    logged = true;
    return nullptr;
}
