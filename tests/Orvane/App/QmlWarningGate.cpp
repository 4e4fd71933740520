#include "Orvane/App/QmlWarningGate.h"

#include "Orvane/App/AppEngine.h"
#include "Orvane/App/QmlFaults.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQmlError>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {
QStringList& strayFaults()
{
    static QStringList faults;
    return faults;
}

void report(const QQmlError& error)
{
    const QString text = error.toString();
    if (!QmlFaults::isOwnFault(text)) return;
    if (QTest::currentTestFunction()) {
        const QByteArray file = error.url().toString().toUtf8();
        QTest::qFail(qPrintable(QStringLiteral("QML fault: ") + text), file.constData(), error.line());
    } else {
        strayFaults().append(text);
    }
}

// A plain QtTest runner returns its result itself: a stray fault ends it failing here.
void failOnStrayFaults()
{
    if (QmlWarningGate::finish(0) != 0) std::_Exit(1);
}

void watchAppEngine()
{
    QmlWarningGate::watch(AppEngine::qml());
    qAddPostRoutine(failOnStrayFaults);
}
}
Q_COREAPP_STARTUP_FUNCTION(watchAppEngine)

namespace QmlWarningGate {
void watch(QQmlEngine& engine)
{
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors) report(error);
    });
}

int finish(int result)
{
    QStringList& faults = strayFaults();
    for (const QString& fault : std::as_const(faults))
        std::fprintf(stderr, "FAIL!  : QML fault outside any test function: %s\n", qPrintable(fault));
    const int failing = int(faults.size());
    faults.clear();
    return failing == 0 ? result : result + failing;
}
}
