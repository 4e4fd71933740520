/*
 * Lets the simulator control drive and inspect the notches: one method shows a notification on
 * demand, and the state key "notches" reports what the controllers hold. A request is checked
 * argument by argument before it reaches the shared coordinator, which also supplies the
 * controllers for the state. Further fields are added by wrapping the provider already registered
 * under the key, so installation must come first; each wrapper runs the earlier one and extends
 * its result.
 */
#include "Orvane/Notch/NotchSimulator.h"

#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/DisplayIdentification.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaEnum>

#include <cmath>

namespace {
QJsonObject notchState(const NotchController& c)
{
    // Notification, live activity and quick peek go out as case names, so a reader does not depend
    // on the numeric order of the cases. closedSize is width, then height.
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
    // Presents a notification through the coordinator as its sources do, so the
    // notification views can be driven before (or apart from) those sources.
    SimulatorControl::shared().addMethod(
        QStringLiteral("ShowNotification"), QStringLiteral("ssd"), QString(),
        {QStringLiteral("notification"), QStringLiteral("displayUUID"), QStringLiteral("duration")},
        [](const QVariantList& args) {
            const QByteArray name = args.value(0).toString().toLatin1();
            bool known = false;
            // The text must match a declared key of the enum exactly; `known` reports whether it
            // did.
            const int raw = QMetaEnum::fromType<NotchController::Notification>().keyToValue(name.constData(), &known);
            const double duration = args.value(2).toDouble();
            if (!known) {
                SimulatorControl::fail(QStringLiteral("unknown notification: ") + QString::fromLatin1(name));
                return QVariantList{};
            }
            // NaN compares false with everything, so `duration <= 0` alone would let it through.
            // Text that is not a number converts to 0 and is refused here too.
            if (!std::isfinite(duration) || duration <= 0) {
                SimulatorControl::fail(QStringLiteral("the duration must be a positive number of seconds"));
                return QVariantList{};
            }
            const QString uuid = args.value(1).toString();
            if (!uuid.isEmpty() && !DisplayIdentification::screen(uuid)) {
                SimulatorControl::fail(QStringLiteral("ShowNotification: no display has the UUID ") + uuid);
                return QVariantList{};
            }
            const auto notification = NotchController::Notification(raw);
            // The HUDs' default speed ("fast").
            constexpr double animationDuration = 0.3;
            // Naming the case `none` is accepted and passes false as the first argument. An empty
            // UUID becomes nullopt.
            NotchCoordinator::shared().showNotification(notification != NotchController::Notification::none,
                                                        notification, false,
                                                        uuid.isEmpty() ? std::nullopt : std::optional<QString>(uuid),
                                                        {}, animationDuration, duration);
            return QVariantList{};
        });
    SimulatorControl::shared().addStateProvider(QStringLiteral("notches"), [] {
        QJsonArray list;
        for (const NotchController* c : NotchCoordinator::shared().controllers(false)) list.append(notchState(*c));
        return QJsonValue(list);
    });
}

void extendNotchEntries(std::function<void(QJsonObject& entry, const NotchController& controller)> extend)
{
    auto& control = SimulatorControl::shared();
    const auto base = control.stateProvider(QStringLiteral("notches"));
    // With no provider registered there is nothing to wrap, and `extend` is dropped, not kept for
    // later.
    if (!base) return;
    control.addStateProvider(QStringLiteral("notches"), [base, extend = std::move(extend)] {
        QJsonArray list = base().toArray();
        const auto controllers = NotchCoordinator::shared().controllers(false);
        for (int i = 0; i < list.size(); ++i) {
            QJsonObject entry = list.at(i).toObject();
            // Matched by UUID and not by position, because the entries and the controllers come
            // from separate calls.
            for (const NotchController* c : controllers)
                if (c->displayUUID() == entry.value(QStringLiteral("displayUUID")).toString()) extend(entry, *c);
            // toObject gave a copy, so the extended entry has to be put back into the list.
            list.replace(i, entry);
        }
        return QJsonValue(list);
    });
}
