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
    }
    return {};
}

std::unique_ptr<SystemSettings> SystemSettings::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<RecordingSystemSettings>();
    return std::make_unique<DesktopSystemSettings>();
}

DesktopSystemSettings::DesktopSystemSettings(QProcessEnvironment environment) : m_environment(std::move(environment)) {}

std::optional<DesktopSystemSettings::Command> DesktopSystemSettings::command(const QString& currentDesktop, Page page)
{
    // XDG_CURRENT_DESKTOP is a colon-separated list, most specific first.
    for (const QString& desktop : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString d = desktop.trimmed().toUpper();
        if (d == QLatin1String("GNOME") || d == QLatin1String("UNITY") || d == QLatin1String("BUDGIE")) {
            return Command{QStringLiteral("gnome-control-center"),
                           {page == Page::sound ? QStringLiteral("sound") : QStringLiteral("display")}};
        }
        if (d == QLatin1String("KDE")) {
            return Command{QStringLiteral("systemsettings"),
                           {page == Page::sound ? QStringLiteral("kcm_pulseaudio") : QStringLiteral("kcm_kscreen")}};
        }
        if (d == QLatin1String("XFCE")) {
            if (page == Page::sound) return Command{QStringLiteral("pavucontrol"), {}};
            return Command{QStringLiteral("xfce4-display-settings"), {}};
        }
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
