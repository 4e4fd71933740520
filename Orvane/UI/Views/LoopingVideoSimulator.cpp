/*
 * Lets the simulator control report how many looping videos are alive, ready, playing or still
 * holding a clip, counted anew when the provider runs, and lets it hold back the freeing of clips.
 */
#include "Orvane/UI/Views/LoopingVideoSimulator.h"

#include "Orvane/UI/Views/LoopingVideoPlayback.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonObject>

void installLoopingVideoSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addStateProvider(QStringLiteral("loopingVideos"), [] {
        return QJsonValue(QJsonObject{{QStringLiteral("views"), LoopingVideoPlayback::liveCount()},
                                      {QStringLiteral("ready"), LoopingVideoPlayback::readyCount()},
                                      {QStringLiteral("playing"), LoopingVideoPlayback::playingCount()},
                                      {QStringLiteral("pipelines"), LoopingVideoPlayback::clipCount()}});
    });
    control.addMethod("HoldLoopingVideoRelease", "b", "", {"held"}, [](const QVariantList& args) -> QVariantList {
        // A call without arguments reads as false, since value(0) then gives an invalid QVariant,
        // and so ends the hold.
        LoopingVideoPlayback::setReleaseHeld(args.value(0).toBool());
        return {};
    });
}
