#include "OrvaneHelper/HelperService.h"
#include "Shared/HelperProtocol.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHelperMain, "com.pruvelkaston.OrvaneHelper.Main")

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("OrvaneHelper"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));

    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCCritical(lcHelperMain) << "no session bus:" << bus.lastError().message();
        return 1;
    }
    HelperService service;
    if (!bus.registerObject(HelperProtocol::objectPath, &service, QDBusConnection::ExportScriptableSlots
                                                                   | QDBusConnection::ExportAllSlots)) {
        qCCritical(lcHelperMain) << "could not export the helper object";
        return 1;
    }
    if (!bus.registerService(HelperProtocol::serviceName)) {
        qCCritical(lcHelperMain) << "could not claim" << HelperProtocol::serviceName << bus.lastError().message();
        return 1;
    }
    return app.exec();
}
