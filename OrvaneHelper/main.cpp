#include "OrvaneHelper/HelperService.h"
#include "OrvaneHelper/HelperSimulatorControl.h"
#include "OrvaneHelper/PeerPolicy.h"
#include "Platform/NowPlaying/MprisNowPlayingSource.h"
#include "Platform/NowPlaying/SimulatedNowPlayingSource.h"
#include "Runtime/Scheduler.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lcHelperMain, "com.pruvelkaston.OrvaneHelper.Main")

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("OrvaneHelper"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCCritical(lcHelperMain) << "no session bus";
        return 1;
    }
    // The simulated platform gives the helper players that exist only in memory.
    const bool simulated = qEnvironmentVariable("ORVANE_PLATFORM") == QLatin1String("simulated");
    std::unique_ptr<PlayerListSource> source;
    SimulatedNowPlayingSource* simulatedSource = nullptr;
    if (simulated) {
        // On the application's virtual clock its players hold their positions: that time is not ours.
        auto made = std::make_unique<SimulatedNowPlayingSource>(qEnvironmentVariable("ORVANE_CLOCK") != QLatin1String("virtual"));
        simulatedSource = made.get();
        source = std::move(made);
    } else {
        source = std::make_unique<MprisNowPlayingSource>(bus);
    }

    CredentialsPeerPolicy policy(CredentialsPeerPolicy::defaultApplicationExecutable());
    HelperService service(bus, *source, policy, Scheduler::main(),
                          HelperService::Options{60, {}, QCoreApplication::applicationVersion()});
    std::unique_ptr<HelperSimulatorControl> control;
    if (qEnvironmentVariable("ORVANE_SIMULATOR_CONTROL") == QLatin1String("1")) {
        control = std::make_unique<HelperSimulatorControl>(service, *source, simulatedSource);
        control->registerOnBus(bus);
    }
    if (!service.registerOnBus()) return 1;
    return app.exec();
}
