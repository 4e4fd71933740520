#include "Platform/Input/InputSimulator.h"

#include "Platform/Input/EventMonitors.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QHash>

#include <cmath>

namespace {
std::optional<EventPhase> phaseNamed(const QString& name)
{
    static const QHash<QString, EventPhase> phases{
        {"none", EventPhase::none}, {"began", EventPhase::began}, {"changed", EventPhase::changed},
        {"ended", EventPhase::ended}, {"cancelled", EventPhase::cancelled}};
    const auto it = phases.constFind(name);
    if (it == phases.cend()) return std::nullopt;
    return *it;
}

// A point may lie anywhere a valid simulated screen reaches, and somewhat beyond.
constexpr double pointLimit = 2 * SimulatedScreens::maxExtent;
// One scroll event moves at most this many points.
constexpr double deltaLimit = SimulatedScreens::maxExtent;

bool within(double v, double limit) { return std::isfinite(v) && std::abs(v) <= limit; }
}

void installInputSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("MovePointer", "dd", "", {"x", "y"}, [](const QVariantList& args) -> QVariantList {
        const double x = args.value(0).toDouble(), y = args.value(1).toDouble();
        if (!within(x, pointLimit) || !within(y, pointLimit)) {
            SimulatorControl::fail(QStringLiteral("MovePointer takes finite coordinates within %1 points").arg(pointLimit));
            return {};
        }
        if (auto* monitors = simulatedService<SimulatedEventMonitors, EventMonitors>("MovePointer")) monitors->movePointer({x, y});
        return {};
    });
    control.addMethod("Click", "ddi", "", {"x", "y", "button"}, [](const QVariantList& args) -> QVariantList {
        const double x = args.value(0).toDouble(), y = args.value(1).toDouble();
        const int button = args.value(2).toInt();
        if (!within(x, pointLimit) || !within(y, pointLimit) || (button != 0 && button != 1)) {
            SimulatorControl::fail(QStringLiteral("Click takes finite coordinates within %1 points and button 0 (left) or 1 (right)").arg(pointLimit));
            return {};
        }
        if (auto* monitors = simulatedService<SimulatedEventMonitors, EventMonitors>("Click")) monitors->click({x, y}, button);
        return {};
    });
    control.addMethod("Scroll", "ddsb", "", {"dx", "dy", "phase", "precise"}, [](const QVariantList& args) -> QVariantList {
        const double dx = args.value(0).toDouble(), dy = args.value(1).toDouble();
        const auto phase = phaseNamed(args.value(2).toString());
        if (!within(dx, deltaLimit) || !within(dy, deltaLimit) || !phase) {
            SimulatorControl::fail(QStringLiteral("Scroll takes finite deltas within %1 points and a phase: began, changed, ended, cancelled or none").arg(deltaLimit));
            return {};
        }
        if (auto* monitors = simulatedService<SimulatedEventMonitors, EventMonitors>("Scroll")) monitors->scroll(dx, dy, *phase, args.value(3).toBool());
        return {};
    });
}
