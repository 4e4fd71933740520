#include "Platform/Permissions/Applications.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QFile>
#include <QStandardPaths>
#include <QWindow>

std::unique_ptr<Applications> Applications::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedApplications>();
    return std::make_unique<XdgApplications>();
}

std::optional<QString> SimulatedApplications::applicationPath(const QString& bundleIdentifier) const
{
    if (!m_installed.contains(bundleIdentifier)) return std::nullopt;
    return m_installed.value(bundleIdentifier);
}

namespace {
// One key of one group of an XDG key file (desktop entry, mimeapps.list).
QString keyFileValue(const QString& path, const QString& group, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QString current;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        if (current != group) continue;
        const int equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed() == key) return line.mid(equals + 1).trimmed();
    }
    return {};
}

bool isSafeId(const QString& id)
{
    // A desktop-entry id never holds a path separator; anything else is not looked up.
    return !id.isEmpty() && !id.contains('/') && !id.startsWith('.');
}

std::optional<QString> desktopEntry(const QString& id)
{
    if (!isSafeId(id)) return std::nullopt;
    const QString found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id + QStringLiteral(".desktop"));
    if (found.isEmpty()) return std::nullopt;
    return found;
}

// The program an entry runs: TryExec, else the first word of Exec.
std::optional<QString> program(const QString& entryPath)
{
    const QString group = QStringLiteral("Desktop Entry");
    QString exec = keyFileValue(entryPath, group, QStringLiteral("TryExec"));
    if (exec.isEmpty()) exec = keyFileValue(entryPath, group, QStringLiteral("Exec")).section(' ', 0, 0);
    if (exec.startsWith('"')) exec = exec.mid(1, exec.indexOf('"', 1) - 1);
    if (exec.isEmpty()) return std::nullopt;
    if (QFileInfo(exec).isAbsolute()) return exec;
    const QString inPath = QStandardPaths::findExecutable(exec);
    if (inPath.isEmpty()) return std::nullopt;
    return inPath;
}
}

std::optional<QString> XdgApplications::applicationPath(const QString& bundleIdentifier) const
{
    const auto entry = desktopEntry(bundleIdentifier);
    if (!entry) return std::nullopt;
    return program(*entry);
}

std::optional<QString> SimulatedApplications::defaultHandler(const QString& scheme) const
{
    if (!m_handlers.contains(scheme)) return std::nullopt;
    return m_handlers.value(scheme);
}

void SimulatedApplications::setDefaultHandler(const QString& scheme, std::optional<QString> bundleIdentifier)
{
    if (bundleIdentifier) m_handlers.insert(scheme, *bundleIdentifier);
    else m_handlers.remove(scheme);
}

bool SimulatedApplications::launch(const QString& bundleIdentifier)
{
    if (!m_installed.contains(bundleIdentifier)) return false;
    launched.append(bundleIdentifier);
    return true;
}

bool XdgApplications::launch(const QString& bundleIdentifier)
{
    const auto path = applicationPath(bundleIdentifier);
    return path && QProcess::startDetached(*path, {});
}

std::optional<QString> XdgApplications::defaultHandler(const QString& scheme) const
{
    // mimeapps.list files in the order of precedence the XDG spec gives them.
    QStringList files;
    for (const auto& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files.append(QDir(dir).filePath(QStringLiteral("mimeapps.list")));
    for (const auto& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        files.append(QDir(dir).filePath(QStringLiteral("mimeapps.list")));
    for (const auto& file : files) {
        if (!QFileInfo::exists(file)) continue;
        const QString value = keyFileValue(file, QStringLiteral("Default Applications"),
                                           QStringLiteral("x-scheme-handler/") + scheme);
        for (const QString& candidate : value.split(';', Qt::SkipEmptyParts)) {
            if (!candidate.endsWith(QStringLiteral(".desktop"))) continue;
            const QString id = candidate.chopped(8);
            if (desktopEntry(id)) return id;
        }
    }
    return std::nullopt;
}

void XdgApplications::activateSelf()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || (window->flags() & Qt::WindowDoesNotAcceptFocus)) continue;
        window->raise();
        window->requestActivate();
        return;
    }
}
