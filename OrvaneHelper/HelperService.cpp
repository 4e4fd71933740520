#include "OrvaneHelper/HelperService.h"

#include "Runtime/Scheduler.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHelper, "com.pruvelkaston.OrvaneHelper.HelperService")

HelperService::HelperService(double idleSeconds, QObject* parent)
    : QObject(parent), m_idleSeconds(idleSeconds)
{
    touch();
}

QString HelperService::ping()
{
    touch();
    return QCoreApplication::applicationVersion();
}

void HelperService::touch()
{
    m_idleTimer.cancel();
    m_idleTimer = Scheduler::main().after(m_idleSeconds, [] {
        qCInfo(lcHelper) << "idle, ending";
        QCoreApplication::quit();
    });
}
