/*
 * Asks for automation permission, looks up installed applications and turns pgrep output into
 * process IDs or list entries. The overloads without service arguments fetch them from the current
 * platform and forward to those that take them. Output is decoded as UTF-8, cut into lines and
 * checked line by line with parsePid; a bad line is dropped alone, while undecodable output or a
 * nonzero exit status gives an empty list. A caller therefore cannot tell a failed lookup from one
 * without matches.
 */
#include "Orvane/App/PermissionHelper.h"

#include "Platform/Permissions/Applications.h"
#include "Platform/Permissions/AutomationPermission.h"
#include "Platform/Processes/Processes.h"
#include "Runtime/Scheduler.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QThreadPool>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPermissionHelper, "com.pruvelkaston.Orvane.PermissionHelper")

namespace PermissionHelper {

void requestAutomationPermission(const QString& bundleIdentifier)
{
    auto& platform = Platform::current();
    requestAutomationPermission(bundleIdentifier, platform.get<AutomationPermission>(), platform.get<Applications>());
}

// Both services are captured by reference and used after this returns, so they must outlive the
// pool job and the work it posts.
void requestAutomationPermission(const QString& bundleIdentifier, AutomationPermission& permission,
                                 Applications& applications)
{
    // The question may wait for the user, so it never runs on the main thread.
    QThreadPool::globalInstance()->start([bundleIdentifier, &permission, &applications] {
        const int status = permission.determinePermission(bundleIdentifier, true);
        // Goes back to the main scheduler, so the application is not activated from a pool thread.
        // A status other than granted is only logged; the caller learns nothing of it.
        Scheduler::main().post([status, bundleIdentifier, &applications] {
            if (status == AutomationPermission::granted) {
                applications.activateSelf();
                return;
            }
            qCCritical(lcPermissionHelper) << "Automation permission denied or failed for" << bundleIdentifier;
        });
    });
}

bool isApplicationInstalled(const QString& bundleIdentifier)
{
    const auto path = Platform::current().get<Applications>().applicationPath(bundleIdentifier);
    // A path may be known for an application whose files are gone, so the disk is checked too.
    return path && QFileInfo::exists(*path);
}

std::optional<QString> defaultBrowserBundleIdentifier()
{
    return Platform::current().get<Applications>().defaultBrowserBundleIdentifier();
}

// Takes surrounding white space and one sign: " +42 " gives 42 and "-7" gives -7, while "+", "12a"
// and empty text give nothing.
std::optional<qint32> parsePid(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    int start = 0;
    if (trimmed[0] == '+' || trimmed[0] == '-') start = 1;
    if (start == trimmed.size()) return std::nullopt;
    for (int i = start; i < trimmed.size(); ++i)
        if (trimmed[i] < '0' || trimmed[i] > '9') return std::nullopt;
    // Digits alone do not guarantee a fit: 2147483648 passes the loop but overflows qint32, and
    // toInt reports it here.
    bool ok = false;
    const qint32 value = trimmed.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

namespace {
// One invalid sequence discards the whole output, not just its line. Empty output is no error and
// gives an empty list.
std::optional<QStringList> lines(const QByteArray& output)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(output);
    if (decoder.hasError()) return std::nullopt;
    return text.split('\n', Qt::SkipEmptyParts);
}
}

QList<qint32> parseProcessIDs(const QByteArray& output)
{
    QList<qint32> pids;
    const auto all = lines(output);
    if (!all) return pids;
    for (const QString& line : *all)
        if (auto pid = parsePid(line)) pids.append(*pid);
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    return pids;
}

// Keeps pgrep's order and any duplicates, unlike parseProcessIDs. " 812 /usr/bin/app -x" gives 812
// and "/usr/bin/app -x".
QList<ProcessEntry> parseProcessList(const QByteArray& output)
{
    QList<ProcessEntry> entries;
    const auto all = lines(output);
    if (!all) return entries;
    for (const QString& line : *all) {
        // Split at the first space; leading spaces make no empty first part.
        int begin = 0;
        while (begin < line.size() && line[begin] == ' ') ++begin;
        const int space = line.indexOf(' ', begin);
        // A line with an ID but no space after it is skipped.
        if (space < 0) continue;
        const auto pid = parsePid(line.mid(begin, space - begin));
        if (!pid) continue;
        entries.append({*pid, line.mid(space + 1)});
    }
    return entries;
}

QList<qint32> processIDs(const QStringList& pgrepArguments, const Processes& processes)
{
    const auto result = processes.pgrep(pgrepArguments);
    // pgrep exits with 1 when nothing matches, so this is also the ordinary way to an empty list.
    if (result.exitStatus != 0) return {};
    return parseProcessIDs(result.output);
}

QList<qint32> processIDs(const QStringList& pgrepArguments)
{
    return processIDs(pgrepArguments, Platform::current().get<Processes>());
}

QList<ProcessEntry> processList(const QString& pattern, const Processes& processes)
{
    // The -l option adds text after each ID, which parseProcessList needs; -f matches the pattern
    // against the full command line.
    const auto result = processes.pgrep({QStringLiteral("-lf"), pattern});
    if (result.exitStatus != 0) return {};
    return parseProcessList(result.output);
}

QList<ProcessEntry> processList(const QString& pattern)
{
    return processList(pattern, Platform::current().get<Processes>());
}
}
