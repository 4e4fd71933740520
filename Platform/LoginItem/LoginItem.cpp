#include "Platform/LoginItem/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

std::unique_ptr<LoginItem> LoginItem::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedLoginItem>();
    return std::make_unique<AutostartLoginItem>();
}

bool SimulatedLoginItem::registerItem(QString* error)
{
    calls.append(QStringLiteral("register"));
    if (m_refuses) {
        if (error) *error = QStringLiteral("refused");
        return false;
    }
    m_registered = true;
    return true;
}

bool SimulatedLoginItem::unregisterItem(QString* error)
{
    calls.append(QStringLiteral("unregister"));
    if (m_refuses) {
        if (error) *error = QStringLiteral("refused");
        return false;
    }
    m_registered = false;
    return true;
}

AutostartLoginItem::AutostartLoginItem(QString directory, QString executable)
    : m_directory(directory.isEmpty() ? Paths::autostartDir() : std::move(directory))
    , m_executable(std::move(executable))
{
}

QString AutostartLoginItem::entryPath() const
{
    return QDir(m_directory).filePath(QStringLiteral("com.pruvelkaston.Orvane.desktop"));
}

QString AutostartLoginItem::execLine(const QString& executable)
{
    // Quoted argument: backslash, double quote, backtick and dollar are escaped;
    // a percent sign is doubled because Exec fields expand %-codes.
    QString quoted;
    for (QChar c : executable) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    // The key file format escapes backslashes once more.
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return QStringLiteral("\"%1\"").arg(quoted);
}

bool AutostartLoginItem::registerItem(QString* error)
{
    const QString executable = m_executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_executable;
    if (executable.isEmpty() || executable.contains('\n') || executable.contains('\r')) {
        if (error) *error = QStringLiteral("no usable program path");
        return false;
    }
    if (!QDir().mkpath(m_directory)) {
        if (error) *error = QStringLiteral("cannot create %1").arg(m_directory);
        return false;
    }
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvane\nExec=%1\n"
                                         "X-GNOME-Autostart-enabled=true\nNoDisplay=true\n")
                              .arg(execLine(executable));
    file.write(entry.toUtf8());
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool AutostartLoginItem::unregisterItem(QString* error)
{
    QFile file(entryPath());
    if (!file.exists()) return true;
    if (!file.remove()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool AutostartLoginItem::isRegistered() const { return QFile::exists(entryPath()); }
