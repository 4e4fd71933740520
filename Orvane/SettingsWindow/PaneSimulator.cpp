#include "Orvane/SettingsWindow/PaneSimulator.h"

#include "Orvane/Settings/Palette.h"
#include "Platform/Haptics/HapticPerformer.h"
#include "Platform/Network/NetworkPathMonitor.h"
#include "Platform/Platform.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>

namespace {
QString patternName(HapticPerformer::Pattern pattern)
{
    switch (pattern) {
    case HapticPerformer::Pattern::generic: return QStringLiteral("generic");
    case HapticPerformer::Pattern::alignment: return QStringLiteral("alignment");
    case HapticPerformer::Pattern::levelChange: return QStringLiteral("levelChange");
    }
    return {};
}
}

void installPaneSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod(QStringLiteral("SetNetworkPath"), QStringLiteral("s"), QString(), {QStringLiteral("status")},
                      [](const QVariantList& args) -> QVariantList {
                          auto* monitor = simulatedService<SimulatedNetworkPathMonitor, NetworkPathMonitor>("SetNetworkPath");
                          if (!monitor) return {};
                          const QString status = args.value(0).toString();
                          using Status = NetworkPathMonitor::Status;
                          if (status == QLatin1String("satisfied")) monitor->setStatus(Status::satisfied);
                          else if (status == QLatin1String("unsatisfied")) monitor->setStatus(Status::unsatisfied);
                          else if (status == QLatin1String("requiresConnection")) monitor->setStatus(Status::requiresConnection);
                          else SimulatorControl::fail(QStringLiteral("SetNetworkPath: unknown status: ") + status);
                          return {};
                      });
    // The desktop's appearance as the palette would follow it, so a run can picture both.
    control.addMethod(QStringLiteral("SetAppearance"), QStringLiteral("s"), QString(), {QStringLiteral("appearance")},
                      [](const QVariantList& args) -> QVariantList {
                          const QString appearance = args.value(0).toString();
                          if (appearance == QLatin1String("dark")) Palette::shared().setDark(true);
                          else if (appearance == QLatin1String("light")) Palette::shared().setDark(false);
                          else SimulatorControl::fail(QStringLiteral("SetAppearance: unknown appearance: ") + appearance.left(40));
                          return {};
                      });
    control.addStateProvider(QStringLiteral("haptics"), []() -> QJsonValue {
        QJsonArray list;
        auto* recording = dynamic_cast<RecordingHapticPerformer*>(&Platform::current().get<HapticPerformer>());
        if (!recording) return list;
        const auto& taps = recording->performances;
        for (qsizetype i = std::max<qsizetype>(0, taps.size() - 50); i < taps.size(); ++i)
            list.append(patternName(taps[i].pattern));
        return list;
    });
}
