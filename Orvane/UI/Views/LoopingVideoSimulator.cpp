#include "Orvane/UI/Views/LoopingVideoSimulator.h"

#include "Orvane/UI/Views/LoopingVideoPlayback.h"
#include "Orvane/UI/Views/LoopingVideoWorker.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonObject>

void installLoopingVideoSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addStateProvider(QStringLiteral("loopingVideos"), [] {
        return QJsonValue(QJsonObject{{QStringLiteral("views"), LoopingVideoPlayback::liveCount()},
                                      {QStringLiteral("ready"), LoopingVideoPlayback::readyCount()},
                                      {QStringLiteral("pipelines"), LoopingVideoWorker::shared().pipelines()}});
    });
    control.addMethod("HoldLoopingVideoRelease", "b", "", {"held"}, [](const QVariantList& args) -> QVariantList {
        LoopingVideoWorker::shared().setReleaseHeld(args.value(0).toBool());
        return {};
    });
}
