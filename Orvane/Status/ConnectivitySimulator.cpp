#include "Orvane/Status/ConnectivitySimulator.h"

#include "Orvane/Status/ConnectivityManager.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {
QJsonValue optionalNumber(const std::optional<double>& value) { return value ? QJsonValue(*value) : QJsonValue::Null; }
}

namespace ConnectivitySimulator {

std::optional<QList<BluetoothDevice>> parseDevices(const QString& text, QString* error)
{
    const auto fail = [error](const QString& why) -> std::optional<QList<BluetoothDevice>> {
        if (error) *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) return fail(QStringLiteral("devices: not a JSON array"));
    QList<BluetoothDevice> devices;
    const QJsonArray array = doc.array();
    for (int i = 0; i < array.size(); ++i) {
        const auto field = [i](const char* name) { return QStringLiteral("devices[%1].%2").arg(i).arg(QLatin1String(name)); };
        if (!array.at(i).isObject()) return fail(QStringLiteral("devices[%1]: not an object").arg(i));
        const QJsonObject o = array.at(i).toObject();
        BluetoothDevice d;
        const QJsonValue address = o.value(QStringLiteral("address"));
        if (!address.isString() || Bluetooth::normalizedAddress(address.toString()).isEmpty())
            return fail(field("address") + QStringLiteral(": required, written aa-bb-cc-dd-ee-ff"));
        d.address = Bluetooth::normalizedAddress(address.toString());
        if (o.contains(QStringLiteral("connected"))) {
            if (!o.value(QStringLiteral("connected")).isBool()) return fail(field("connected") + QStringLiteral(": not a boolean"));
            d.connected = o.value(QStringLiteral("connected")).toBool();
        }
        struct Level { const char* name; int* target; };
        for (const Level& level : {Level{"left", &d.left}, Level{"right", &d.right}, Level{"single", &d.single}}) {
            const QJsonValue v = o.value(QLatin1String(level.name));
            if (v.isUndefined()) continue;
            if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 100 || v.toDouble() != std::floor(v.toDouble()))
                return fail(field(level.name) + QStringLiteral(": a whole percentage 0..100"));
            *level.target = v.toInt();
        }
        struct Code { const char* name; quint32* target; double max; };
        for (const Code& code : {Code{"colorID", &d.colorID, 4294967295.0}, Code{"majorClass", &d.majorClass, 31},
                                 Code{"minorClass", &d.minorClass, 63}}) {
            const QJsonValue v = o.value(QLatin1String(code.name));
            if (v.isUndefined()) continue;
            if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > code.max || v.toDouble() != std::floor(v.toDouble()))
                return fail(field(code.name) + QStringLiteral(": a whole number 0..%1").arg(qint64(code.max)));
            *code.target = quint32(v.toDouble());
        }
        devices.append(d);
    }
    return devices;
}

void applyOutputBatteries(const QString& uid, const QString& transport, const QJsonValue& batteryLevels)
{
    if (!batteryLevels.isObject()) return;
    if (transport != QLatin1String("bluetooth") && transport != QLatin1String("bluetoothLE")) return;
    auto* bluetooth = dynamic_cast<SimulatedBluetooth*>(&Platform::current().get<Bluetooth>());
    const QString address = Bluetooth::normalizedAddress(uid.section(QLatin1Char(':'), 0, 0));
    if (!bluetooth || address.isEmpty()) return;
    const QJsonObject levels = batteryLevels.toObject();
    const auto level = [&](const char* side) -> std::optional<int> {
        const QJsonValue v = levels.value(QLatin1String(side));
        return v.isDouble() ? std::optional<int>(v.toInt()) : std::nullopt;
    };
    bluetooth->setBatteries(address, level("left"), level("right"), level("single"));
}

QJsonValue state()
{
    auto& c = ConnectivityManager::shared();
    QJsonValue device = QJsonValue::Null;
    if (const auto d = c.virtualDevice()) {
        QJsonValue budState = QJsonValue::Null;
        if (d->state) {
            static const char* names[] = {"leftOnly", "rightOnly", "both"};
            budState = QLatin1String(names[int(*d->state)]);
        }
        device = QJsonObject{{"case", d->caseName()},
                             {"state", budState},
                             {"color", d->carriesColor() ? QJsonValue(ConnectivityManager::rawValue(d->color)) : QJsonValue::Null}};
    }
    QJsonObject groups;
    for (const auto& [groupID, routes] : c.homePodRoutesByGroupID()) {
        QJsonArray list;
        for (const auto& [uid, route] : routes)
            list.append(QJsonObject{{"uid", uid},
                                    {"name", route.name},
                                    {"subtype", route.subtype},
                                    {"modelID", route.modelID ? QJsonValue(*route.modelID) : QJsonValue::Null},
                                    {"configuredClusterSize", route.configuredClusterSize
                                                                  ? QJsonValue(*route.configuredClusterSize)
                                                                  : QJsonValue::Null}});
        groups.insert(groupID, list);
    }
    return QJsonObject{{"virtualDevice", device},
                       {"symbolName", c.symbolName()},
                       {"stateSymbolName", c.stateSymbolName()},
                       {"imageName", c.imageName()},
                       {"batteryLevel", optionalNumber(c.batteryLevel())},
                       {"hasRecentlyChangedOutputDevice", c.hasRecentlyChangedOutputDevice()},
                       {"hasPassedThreshold", c.hasPassedThreshold()},
                       {"authorizationStatus", bluetoothAuthorizationName(c.authorizationStatus())},
                       {"batteryPolling", c.timer.has_value()},
                       {"routeGroups", groups}};
}
}

void installConnectivitySimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("SetBluetoothDevices", "s", "", {"devices"}, [](const QVariantList& args) -> QVariantList {
        auto* bluetooth = simulatedService<SimulatedBluetooth, Bluetooth>("SetBluetoothDevices");
        if (!bluetooth) return {};
        QString error;
        const auto devices = ConnectivitySimulator::parseDevices(args.value(0).toString(), &error);
        if (!devices) {
            SimulatorControl::fail(error);
            return {};
        }
        bluetooth->setDevices(*devices);
        return {};
    });
    control.addMethod("SetBluetoothAuthorization", "s", "", {"status"}, [](const QVariantList& args) -> QVariantList {
        auto* bluetooth = simulatedService<SimulatedBluetooth, Bluetooth>("SetBluetoothAuthorization");
        if (!bluetooth) return {};
        const auto status = bluetoothAuthorizationFromName(args.value(0).toString());
        if (!status) {
            SimulatorControl::fail(QStringLiteral("status: one of notDetermined, restricted, denied, allowedAlways"));
            return {};
        }
        bluetooth->setAuthorization(*status);
        return {};
    });
    control.addStateProvider("connectivity", [] { return ConnectivitySimulator::state(); });
}
