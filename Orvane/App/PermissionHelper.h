#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class Applications;
class AutomationPermission;
class Processes;

// Small system queries several services share: the automation permission,
// installed applications, the default browser and process lookups.
namespace PermissionHelper {
using ProcessEntry = QPair<qint32, QString>;

// Asks, off the main thread, whether this application may control the target;
// when granted, the application brings itself to the front again.
void requestAutomationPermission(const QString& bundleIdentifier);
void requestAutomationPermission(const QString& bundleIdentifier, AutomationPermission& permission,
                                 Applications& applications);

bool isApplicationInstalled(const QString& bundleIdentifier);
std::optional<QString> defaultBrowserBundleIdentifier();

// Process identifiers the process-grep arguments find ("-x" NAME, "-P" PID):
// ascending, without repeats; empty when nothing was found or anything failed.
QList<qint32> processIDs(const QStringList& pgrepArguments);
QList<qint32> processIDs(const QStringList& pgrepArguments, const Processes& processes);
// (pid, command line) of the processes whose command line matches the pattern.
QList<ProcessEntry> processList(const QString& pattern);
QList<ProcessEntry> processList(const QString& pattern, const Processes& processes);

// The parsing of the tool's output, exposed for tests.
QList<qint32> parseProcessIDs(const QByteArray& output);
QList<ProcessEntry> parseProcessList(const QByteArray& output);
std::optional<qint32> parsePid(const QString& text);
}
