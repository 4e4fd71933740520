#include "Orvane/App/QmlFaults.h"

#include <QLibraryInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {
bool isOwnFile(const QString& location)
{
    const QUrl url(location);
    if (url.scheme() == QLatin1String("qrc"))
        return url.path().startsWith(QLatin1String("/Orvane/")) || url.path().startsWith(QLatin1String("/tests/"));
    if (url.scheme() == QLatin1String("file")) {
        // A test's own files are read from the checkout; Qt's from its installation.
        static const QString qtFiles = QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QLatin1Char('/');
        return !url.toLocalFile().startsWith(qtFiles);
    }
    return false;
}
}

namespace QmlFaults {
bool isOwnFault(const QString& text)
{
    // The line is left out where the engine names only the file (initial properties that failed).
    static const QRegularExpression located(
        QStringLiteral(R"(^((?:qrc|file):\S+?\.(?:qml|js|mjs))(?::\d+(?::\d+)?)?: )"));
    const auto where = located.match(text);
    return where.hasMatch() && isOwnFile(where.captured(1));
}

QStringList ownFaults(const QString& output)
{
    QStringList faults;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (isOwnFault(line)) faults.append(line);
    return faults;
}

QString failureFor(const QString& output)
{
    const QStringList faults = ownFaults(output);
    return faults.isEmpty() ? QString()
                            : QStringLiteral("QML faults in the program's output:\n") + faults.join(QLatin1Char('\n'));
}
}
