#include "Orvane/Hardware/BatterySimulator.h"

#include "Orvane/Hardware/BatteryManager.h"
#include "Platform/PowerSources/PowerSources.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonObject>

void installBatterySimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod(QStringLiteral("SetPowerSource"), QStringLiteral("s"), QString(), {QStringLiteral("powerSource")},
                      [](const QVariantList& args) -> QVariantList {
                          auto* simulated = simulatedService<SimulatedPowerSources, PowerSources>("SetPowerSource");
                          if (!simulated) return {};
                          QString error;
                          const auto parsed = SimulatedPowerSources::parse(args.value(0).toString().toUtf8(), &error);
                          if (!parsed) {
                              SimulatorControl::fail(error);
                              return {};
                          }
                          simulated->setDescription(*parsed);
                          return {};
                      });
    control.addStateProvider(QStringLiteral("battery"), [] {
        const BatteryManager& battery = BatteryManager::shared();
        const auto remaining = battery.remainingTime();
        return QJsonValue(QJsonObject{
            {"present", battery.batteryHelper() != nullptr},
            {"level", battery.batteryLevel()},
            {"onBattery", battery.wasOnBattery()},
            {"lowPowerMode", battery.isLowPowerModeEnabled()},
            {"hasPassedThreshold", battery.hasPassedThreshold()},
            {"remainingTime", remaining ? QJsonValue(*remaining) : QJsonValue(QJsonValue::Null)},
        });
    });
}
