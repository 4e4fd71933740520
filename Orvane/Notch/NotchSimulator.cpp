#include "Orvane/Notch/NotchSimulator.h"

#include "Orvane/Notch/NotchCoordinator.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
QJsonObject notchState(const NotchController& c)
{
    return QJsonObject{
        {"displayUUID", c.displayUUID()},
        {"isEnabled", c.isEnabled()},
        {"isHidden", c.isHidden()},
        {"hasNotch", c.hasNotch()},
        {"isExpanded", c.isExpanded()},
        {"notification", QString::fromLatin1(NotchController::caseName(c.notification()))},
        {"liveActivity", QString::fromLatin1(NotchController::caseName(c.liveActivity()))},
        {"quickPeek", QString::fromLatin1(NotchController::caseName(c.quickPeek()))},
        {"isQuickPeeking", c.isQuickPeeking()},
        {"expandedActivity", rawValue(c.expandedActivity())},
        {"closedSize", QJsonArray{c.notchWidth(), c.notchHeight()}},
    };
}
}

void installNotchSimulator()
{
    SimulatorControl::shared().addStateProvider(QStringLiteral("notches"), [] {
        QJsonArray list;
        for (const NotchController* c : NotchCoordinator::shared().controllers(false)) list.append(notchState(*c));
        return QJsonValue(list);
    });
}
