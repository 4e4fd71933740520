#include "Platform/Platform.h"

#include <QDir>
#include <QStandardPaths>

#include <utility>
#include <vector>

namespace {
std::unique_ptr<Platform>& instance()
{
    static std::unique_ptr<Platform> platform;
    return platform;
}
}

Platform& Platform::current()
{
    auto& platform = instance();
    if (!platform) {
        const bool simulated = qEnvironmentVariable("ORVANE_PLATFORM") == QLatin1String("simulated");
        platform = std::make_unique<Platform>(simulated ? Mode::simulated : Mode::native);
    }
    return *platform;
}

namespace {
std::vector<std::function<void()>>& resetHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}

void Platform::reset(Mode mode)
{
    const auto hooks = std::exchange(resetHooks(), {});
    for (const auto& hook : hooks) hook();
    instance() = std::make_unique<Platform>(mode);
}

void Platform::beforeNextReset(std::function<void()> hook) { resetHooks().push_back(std::move(hook)); }

namespace Paths {
static QString overridden() { return qEnvironmentVariable("ORVANE_HOME"); }

QString home()
{
    const QString over = overridden();
    return over.isEmpty() ? QDir::homePath() : over;
}

static QString underHome(const char* relative, QStandardPaths::StandardLocation location)
{
    if (!overridden().isEmpty()) return QDir(overridden()).filePath(QString::fromLatin1(relative));
    return QStandardPaths::writableLocation(location);
}

QString configDir() { return underHome(".config", QStandardPaths::GenericConfigLocation); }
QString dataDir() { return QDir(underHome(".local/share", QStandardPaths::GenericDataLocation)).filePath("Orvane"); }
QString cacheDir() { return QDir(underHome(".cache", QStandardPaths::GenericCacheLocation)).filePath("Orvane"); }
QString autostartDir() { return QDir(configDir()).filePath("autostart"); }
QString dbusServicesDir()
{
    return QDir(underHome(".local/share", QStandardPaths::GenericDataLocation)).filePath("dbus-1/services");
}
}
