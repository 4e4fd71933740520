/*
 * Makes the application start at login by writing a desktop entry into the autostart directory;
 * the simulated variant only keeps a flag. Registering picks the program path, checks that an
 * entry can hold it, creates the directory and writes the file, and unregistering deletes that
 * file. The file is the only record: the item counts as registered while it exists, whatever it
 * contains.
 */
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
    // Noted before the refusal is checked, so refused attempts are listed too.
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

// An empty directory is replaced here, but an empty executable is kept and resolved when
// registering.
AutostartLoginItem::AutostartLoginItem(QString directory, QString executable)
    : m_directory(directory.isEmpty() ? Paths::autostartDir() : std::move(directory))
    , m_executable(std::move(executable))
{
}

QString AutostartLoginItem::entryPath() const
{
    return QDir(m_directory).filePath(QStringLiteral("com.pruvelkaston.Orvane.desktop"));
}

// For /opt/a$b the first pass gives /opt/a\$b and the second /opt/a\\$b, which is then put in
// double quotes. A backslash in the path ends up as four. The path must have passed
// isUsableProgramPath().
QString AutostartLoginItem::execLine(const QString& executable)
{
    // Quoted argument: backslash, double quote, backtick and dollar are escaped.
    // Paths with a percent sign are refused before they get here.
    QString quoted;
    for (QChar c : executable) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    // The key file format escapes backslashes once more.
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return QStringLiteral("\"%1\"").arg(quoted);
}

bool AutostartLoginItem::isUsableProgramPath(const QString& executable, QString* error)
{
    const auto refuse = [&](const QString& why) {
        if (error) *error = QStringLiteral("no usable program path: %1").arg(why);
        return false;
    };
    if (executable.isEmpty()) return refuse(QStringLiteral("it is empty"));
    // The first unusable character decides the reason; a tab is reported as U+0009.
    for (QChar c : executable) {
        // A control character would break the entry's line or be passed on raw.
        if (c.category() == QChar::Other_Control)
            return refuse(QStringLiteral("it holds the control character U+%1")
                              .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, '0')));
        // A quoted argument may not hold a field code, and the launcher refuses
        // "%%" inside quotes, so no spelling of the path would start.
        if (c == '%') return refuse(QStringLiteral("it holds a percent sign, which the session's launcher cannot run"));
    }
    return true;
}

bool AutostartLoginItem::registerItem(QString* error)
{
    const QString executable = m_executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_executable;
    // Checked before anything is written, so a refused path leaves the directory and an earlier
    // entry as they were.
    if (!isUsableProgramPath(executable, error)) return false;
    if (!QDir().mkpath(m_directory)) {
        if (error) *error = QStringLiteral("cannot create %1").arg(m_directory);
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure keeps
    // the earlier entry whole.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvane\nExec=%1\n"
                                         "X-GNOME-Autostart-enabled=true\nNoDisplay=true\n")
                              .arg(execLine(executable));
    // The result needs no check here: commit() fails if a write has failed.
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
    // A missing entry is already the wanted state, so unregistering twice succeeds.
    if (!file.exists()) return true;
    if (!file.remove()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool AutostartLoginItem::isRegistered() const { return QFile::exists(entryPath()); }
