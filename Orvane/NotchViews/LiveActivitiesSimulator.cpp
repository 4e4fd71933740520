/*
 * Registers simulator methods that drive live activities, adjustment previews and quick peeks
 * through the shared coordinator, and extends the notch entries with drawing state. Each handler
 * checks its arguments first and acts only when all of them pass. A refused call reports through
 * SimulatorControl::fail and returns the same empty list as a successful one, so the report alone
 * tells them apart.
 */
#include "Orvane/NotchViews/LiveActivitiesSimulator.h"

#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Notch/NotchSimulator.h"
#include "Orvane/Settings/DisplayIdentification.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaEnum>

#include <cmath>
#include <optional>

namespace {
// A case name of one of the controller's enumerations, or none (the call then fails).
template <class E>
std::optional<E> caseNamed(const QString& name, const char* what)
{
    // The flag decides, not the number: keyToValue returns -1 for an unknown key, which an
    // enumeration could also hold as a real value. E must be registered with Qt's meta-object
    // system for the lookup to compile.
    bool known = false;
    const int raw = QMetaEnum::fromType<E>().keyToValue(name.toLatin1().constData(), &known);
    if (!known) {
        SimulatorControl::fail(QStringLiteral("unknown %1: %2").arg(QLatin1String(what), name));
        return std::nullopt;
    }
    return E(raw);
}

// "" lets the coordinator choose; any other UUID must name a present display.
bool displayKnown(const QString& method, const QString& uuid)
{
    // An empty UUID passes without a lookup, since chosen() later turns it into no choice at all.
    if (uuid.isEmpty() || DisplayIdentification::screen(uuid)) return true;
    SimulatorControl::fail(QStringLiteral("%1: no display has the UUID %2").arg(method, uuid));
    return false;
}

// Call it only after displayKnown has accepted the UUID; it does no checking itself.
std::optional<QString> chosen(const QString& uuid) { return uuid.isEmpty() ? std::nullopt : std::optional<QString>(uuid); }

// The drawn width and height, hanging from the top centre of the display (points,
// origin bottom-left), before the hover pop and the corner flares.
QJsonArray drawnFrame(const NotchController& c)
{
    // Without a screen the entry gets an empty array rather than a frame of zeros, so a reader
    // must check the length before taking four numbers.
    const auto screen = c.screen();
    if (!screen) return {};
    const double width = c.drawnWidth();
    const double height = c.drawnHeight();
    const QRectF& f = screen->frame;
    // The result is x, y, width, height. On a 1500 by 1000 screen at the origin, a notch drawn 200
    // by 30 gives x 650 and y 970: y is the notch's lower edge, as the origin is at the bottom.
    return {f.x() + (f.width() - width) / 2, f.y() + f.height() - height, width, height};
}
}

void installLiveActivitiesSimulator()
{
    auto& control = SimulatorControl::shared();
    // The signature, the argument names and the positions read from args must stay in the same
    // order: two strings, then a boolean.
    control.addMethod(
        QStringLiteral("ShowLiveActivity"), QStringLiteral("ssb"), QString(),
        {QStringLiteral("activity"), QStringLiteral("displayUUID"), QStringLiteral("animated")},
        [](const QVariantList& args) {
            using LiveActivity = NotchController::LiveActivity;
            // An argument that is missing reads as an empty string, which names no case and so
            // fails here.
            const auto activity = caseNamed<LiveActivity>(args.value(0).toString(), "live activity");
            if (!activity) return QVariantList{};
            // This case has its own method, which takes the quick-peek flag that this one has no
            // argument for.
            if (*activity == LiveActivity::isAdjusting) {
                SimulatorControl::fail(QStringLiteral("ShowLiveActivity: isAdjusting comes from ShowAdjustmentPreview"));
                return QVariantList{};
            }
            const QString uuid = args.value(1).toString();
            // Checked before the coordinator is called, so a mistyped UUID changes nothing.
            if (!displayKnown(QStringLiteral("ShowLiveActivity"), uuid)) return QVariantList{};
            // As the activity's own sources present it.
            NotchCoordinator::shared().setLiveActivity(*activity != LiveActivity::none, *activity, false,
                                                       args.value(2).toBool(), chosen(uuid), {}, 0.35);
            return QVariantList{};
        });
    control.addMethod(
        QStringLiteral("ShowAdjustmentPreview"), QStringLiteral("sbb"), QString(),
        {QStringLiteral("displayUUID"), QStringLiteral("active"), QStringLiteral("usesQuickPeek")},
        [](const QVariantList& args) {
            const QString uuid = args.value(0).toString();
            if (!displayKnown(QStringLiteral("ShowAdjustmentPreview"), uuid)) return QVariantList{};
            // The controller is looked up per call and may be null even for a display that exists,
            // so the test below is separate from displayKnown.
            NotchController* c = NotchCoordinator::shared().controller(chosen(uuid), false);
            if (!c) {
                SimulatorControl::fail(QStringLiteral("ShowAdjustmentPreview: no notch shows on that display"));
                return QVariantList{};
            }
            // As the display settings call it while a size slider moves.
            c->showAdjustmentPreview(args.value(1).toBool(), args.value(2).toBool());
            return QVariantList{};
        });
    control.addMethod(
        QStringLiteral("ShowQuickPeek"), QStringLiteral("ssd"), QString(),
        {QStringLiteral("kind"), QStringLiteral("displayUUID"), QStringLiteral("duration")},
        [](const QVariantList& args) {
            using QuickPeek = NotchController::QuickPeek;
            const auto kind = caseNamed<QuickPeek>(args.value(0).toString(), "quick peek");
            if (!kind) return QVariantList{};
            const double duration = args.value(2).toDouble();
            // The finite test is needed for NaN, for which both range comparisons are false and
            // which would otherwise pass. Both ends, 0 and 86400, are accepted.
            if (!std::isfinite(duration) || duration < 0 || duration > 86400) {
                SimulatorControl::fail(QStringLiteral("ShowQuickPeek: the duration must be 0 to 86400 seconds"));
                return QVariantList{};
            }
            const QString uuid = args.value(1).toString();
            if (!displayKnown(QStringLiteral("ShowQuickPeek"), uuid)) return QVariantList{};
            // The case "none" is a valid name and passes false as the first argument, where every
            // other kind passes true.
            NotchCoordinator::shared().showQuickPeek(*kind != QuickPeek::none, *kind, true, chosen(uuid), 0.4, -0.3,
                                                     duration);
            return QVariantList{};
        });

    // Each "notches" entry gains what the live activities draw from.
    extendNotchEntries([](QJsonObject& entry, const NotchController& c) {
        // Read from the controller each time an entry is built, so the values are those of that
        // moment.
        entry.insert(QStringLiteral("drawnFrame"), drawnFrame(c));
        entry.insert(QStringLiteral("isElevated"), c.isElevated());
        entry.insert(QStringLiteral("isMouseInsideLeftContent"), c.isMouseInsideLeftContent());
        entry.insert(QStringLiteral("isMouseInsideRightContent"), c.isMouseInsideRightContent());
    });
}
