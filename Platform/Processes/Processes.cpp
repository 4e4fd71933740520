#include "Platform/Processes/Processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

std::unique_ptr<Processes> Processes::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedProcesses>();
    return std::make_unique<ProcProcesses>();
}

Processes::Result Processes::pgrep(const QStringList& arguments) const
{
    // The options the application uses: -x (exact name), -P (parents), -l
    // (list names, with -f the command line) and -f (match full command lines).
    bool exact = false, full = false, listing = false;
    QList<qint32> parents;
    std::optional<QString> pattern;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("-P")) {
            if (++i >= arguments.size()) return {2, {}};
            for (const QString& p : arguments[i].split(',')) {
                bool ok = false;
                const int pid = p.toInt(&ok);
                if (!ok) return {2, {}};
                parents.append(pid);
            }
        } else if (a.startsWith('-') && a.size() > 1) {
            for (QChar c : a.mid(1)) {
                if (c == 'x') exact = true;
                else if (c == 'f') full = true;
                else if (c == 'l') listing = true;
                else return {2, {}};
            }
        } else if (!pattern) {
            pattern = a;
        } else {
            return {2, {}};
        }
    }
    if (!pattern && parents.isEmpty()) return {2, {}};
    QRegularExpression regex;
    if (pattern) {
        regex.setPattern(exact ? QStringLiteral("^(?:%1)$").arg(*pattern) : *pattern);
        if (!regex.isValid()) return {2, {}};
    }
    const qint32 self = qint32(QCoreApplication::applicationPid());
    QByteArray output;
    bool found = false;
    for (const auto& p : list()) {
        if (p.pid == self) continue;
        if (!parents.isEmpty() && !parents.contains(p.parentPid)) continue;
        if (pattern && !regex.match(full ? p.commandLine : p.name).hasMatch()) continue;
        found = true;
        output += QByteArray::number(p.pid);
        if (listing) output += ' ' + (full ? p.commandLine : p.name).toUtf8();
        output += '\n';
    }
    return {found ? 0 : 1, output};
}

// simulated

SimulatedProcesses::SimulatedProcesses()
{
    // The system processes whose log the application reads.
    for (const char* name : {"Dock", "WindowManager", "donotdisturbd", "audiomxd", "WallpaperAgent"})
        ensure(QString::fromLatin1(name));
}

void SimulatedProcesses::add(const ProcessInfo& info) { m_list.append(info); }

void SimulatedProcesses::remove(qint32 pid)
{
    m_list.erase(std::remove_if(m_list.begin(), m_list.end(), [pid](const ProcessInfo& p) { return p.pid == pid; }),
                 m_list.end());
}

qint32 SimulatedProcesses::pidOf(const QString& name) const
{
    for (const auto& p : m_list)
        if (p.name == name) return p.pid;
    return 0;
}

qint32 SimulatedProcesses::ensure(const QString& name)
{
    if (const qint32 pid = pidOf(name)) return pid;
    const qint32 pid = ++m_nextPid;
    m_list.append({pid, 1, name, QStringLiteral("/System/%1").arg(name)});
    return pid;
}

// /proc

QList<ProcessInfo> ProcProcesses::list() const
{
    QList<ProcessInfo> result;
    const QDir root(m_root);
    const auto entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint32 pid = entry.toInt(&ok);
        if (!ok || pid <= 0) continue;
        const QString base = root.filePath(entry);
        QFile stat(base + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;   // gone meanwhile
        const QByteArray statText = stat.readAll();
        // "pid (comm) state ppid ...": the name may hold spaces and parentheses.
        const int open = statText.indexOf('(');
        const int close = statText.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        ProcessInfo info;
        info.pid = pid;
        info.name = QString::fromUtf8(statText.mid(open + 1, close - open - 1));
        const QList<QByteArray> rest = statText.mid(close + 2).split(' ');
        info.parentPid = rest.size() > 1 ? rest[1].toInt() : 0;
        QFile cmdline(base + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            QByteArray args = cmdline.readAll();
            while (args.endsWith('\0')) args.chop(1);
            args.replace('\0', ' ');
            info.commandLine = QString::fromUtf8(args);
        }
        result.append(info);
    }
    return result;
}
