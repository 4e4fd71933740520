#include "Platform/SystemSettings/SystemSettings.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcSystemSettings, "com.pruvelkaston.Orvane.SystemSettings")

QString SystemSettings::pageName(Page page)
{
    switch (page) {
    case Page::sound: return QStringLiteral("sound");
    case Page::display: return QStringLiteral("display");
    case Page::accessibility: return QStringLiteral("accessibility");
    case Page::bluetooth: return QStringLiteral("bluetooth");
    case Page::calendars: return QStringLiteral("calendars");
    }
    return {};
}

std::optional<SystemSettings::Page> SystemSettings::pageNamed(const QString& name)
{
    for (Page page : {Page::sound, Page::display, Page::accessibility, Page::bluetooth, Page::calendars})
        if (pageName(page) == name) return page;
    return std::nullopt;
}

std::unique_ptr<SystemSettings> SystemSettings::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<RecordingSystemSettings>();
    return std::make_unique<DesktopSystemSettings>();
}

DesktopSystemSettings::DesktopSystemSettings(QProcessEnvironment environment) : m_environment(std::move(environment)) {}

namespace {
enum class Desktop { gnome, kde, xfce };
struct Entry {
    Desktop desktop;
    SystemSettings::Page page;
    const char* program;
    const char* argument;   // nullptr: none
};
// X11 gates no application behind an accessibility permission, so no desktop
// has a page for it; the other pages are each desktop's own.
constexpr Entry entries[] = {
    {Desktop::gnome, SystemSettings::Page::sound, "gnome-control-center", "sound"},
    {Desktop::gnome, SystemSettings::Page::display, "gnome-control-center", "display"},
    {Desktop::gnome, SystemSettings::Page::bluetooth, "gnome-control-center", "bluetooth"},
    {Desktop::gnome, SystemSettings::Page::calendars, "gnome-control-center", "online-accounts"},
    {Desktop::kde, SystemSettings::Page::sound, "systemsettings", "kcm_pulseaudio"},
    {Desktop::kde, SystemSettings::Page::display, "systemsettings", "kcm_kscreen"},
    {Desktop::kde, SystemSettings::Page::bluetooth, "systemsettings", "kcm_bluetooth"},
    {Desktop::kde, SystemSettings::Page::calendars, "systemsettings", "kcm_kaccounts"},
    {Desktop::xfce, SystemSettings::Page::sound, "pavucontrol", nullptr},
    {Desktop::xfce, SystemSettings::Page::display, "xfce4-display-settings", nullptr},
    {Desktop::xfce, SystemSettings::Page::bluetooth, "blueman-manager", nullptr},
};
}

std::optional<DesktopSystemSettings::Command> DesktopSystemSettings::command(const QString& currentDesktop, Page page)
{
    // XDG_CURRENT_DESKTOP is a colon-separated list, most specific first.
    for (const QString& name : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString d = name.trimmed().toUpper();
        std::optional<Desktop> desktop;
        if (d == QLatin1String("GNOME") || d == QLatin1String("UNITY") || d == QLatin1String("BUDGIE"))
            desktop = Desktop::gnome;
        else if (d == QLatin1String("KDE")) desktop = Desktop::kde;
        else if (d == QLatin1String("XFCE")) desktop = Desktop::xfce;
        if (!desktop) continue;
        for (const Entry& e : entries) {
            if (e.desktop != *desktop || e.page != page) continue;
            Command cmd{QString::fromLatin1(e.program), {}};
            if (e.argument) cmd.arguments.append(QString::fromLatin1(e.argument));
            return cmd;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<DesktopSystemSettings::Command> DesktopSystemSettings::resolved(Page page) const
{
    auto cmd = command(m_environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")), page);
    if (!cmd) return std::nullopt;
    const QString path = QStandardPaths::findExecutable(cmd->program);
    if (path.isEmpty()) return std::nullopt;
    cmd->program = path;
    return cmd;
}

bool DesktopSystemSettings::canOpen(Page page) const { return resolved(page).has_value(); }

bool DesktopSystemSettings::open(Page page)
{
    const auto cmd = resolved(page);
    if (!cmd) return false;
    if (!QProcess::startDetached(cmd->program, cmd->arguments)) {
        qCWarning(lcSystemSettings) << "could not start the desktop's settings program" << cmd->program;
        return false;
    }
    return true;
}
