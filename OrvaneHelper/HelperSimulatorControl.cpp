/*
 * Puts a virtual object on the bus that reports the helper's state as JSON and, when a simulated
 * source was given, replaces its list of players. registerOnBus exports the object and then asks
 * for the name; after that handleMessage receives the calls, checks interface, member and
 * signature, and sends the reply itself. The object holds only references and a pointer, so the
 * service and both sources must outlive it.
 */
#include "OrvaneHelper/HelperSimulatorControl.h"

#include "OrvaneHelper/BusName.h"
#include "OrvaneHelper/HelperService.h"
#include "OrvaneHelper/UpdateHelper.h"
#include "Platform/NowPlaying/SimulatedNowPlayingSource.h"

#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHelperSimulator, "com.pruvelkaston.OrvaneHelper.Simulator")

HelperSimulatorControl::HelperSimulatorControl(HelperService& service, PlayerListSource& source,
                                               SimulatedNowPlayingSource* simulated)
    : m_service(service), m_source(source), m_simulated(simulated)
{
}

// The object is exported before the name is requested, so a caller who finds the name also finds
// the object. True means only that the export worked: the outcome for the name comes through the
// callback, and losing it is logged without undoing the export.
bool HelperSimulatorControl::registerOnBus(QDBusConnection bus)
{
    if (!bus.registerVirtualObject(path, this)) {
        qCWarning(lcHelperSimulator) << "could not register the helper's simulator control";
        return false;
    }
    BusName::request(bus, service, this, [](bool owned, const QString& why) {
        if (!owned) qCWarning(lcHelperSimulator).noquote() << "could not claim the helper's simulator control:" << why;
    });
    return true;
}

// A missing current player or an empty last install result becomes JSON null, so the keys are
// present in every reply.
QJsonObject HelperSimulatorControl::state() const
{
    const std::optional<NowPlayingPlayer> current = m_source.currentPlayer();
    const UpdateHelper& installer = UpdateHelper::shared();
    const QString lastInstall = installer.lastResult();
    return QJsonObject{
        {"callers", m_service.callers()},
        {"registrations", m_service.registrations()},
        {"currentPlayer", current ? QJsonValue(current->busName) : QJsonValue()},
        {"commands", m_source.commands()},
        {"callbacks", m_service.callbacks()},
        {"posted", m_service.posted()},
        {"refused", m_service.refused()},
        {"install", QJsonObject{{"state", installer.isInstalling() ? "running" : "idle"},
                                {"lastResult", lastInstall.isEmpty() ? QJsonValue() : QJsonValue(lastInstall)}}},
    };
}

QString HelperSimulatorControl::introspect(const QString&) const
{
    return QStringLiteral("<interface name=\"%1\">\n"
                          "  <method name=\"SetPlayers\"><arg name=\"players\" type=\"s\" direction=\"in\"/></method>\n"
                          "  <method name=\"State\"><arg type=\"s\" direction=\"out\"/></method>\n"
                          "</interface>\n")
        .arg(interface);
}

// Returning false leaves the message to QtDBus, while true means a reply was already sent here. A
// call that names no interface is accepted, as D-Bus lets callers omit it.
bool HelperSimulatorControl::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    if (!message.interface().isEmpty() && message.interface() != interface) return false;
    // Returns true because an error reply also counts as handling the message.
    auto fail = [&](const QString& text) {
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), text));
        return true;
    };
    if (message.member() == QLatin1String("State") && message.signature().isEmpty()) {
        connection.send(message.createReply(QString::fromUtf8(QJsonDocument(state()).toJson(QJsonDocument::Compact))));
        return true;
    }
    if (message.member() == QLatin1String("SetPlayers") && message.signature() == QLatin1String("s")) {
        if (!m_simulated) return fail(QStringLiteral("SetPlayers needs ORVANE_PLATFORM=simulated"));
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(message.arguments().value(0).toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) return fail(QStringLiteral("SetPlayers: not JSON: ") + error.errorString());
        if (!doc.isArray()) return fail(QStringLiteral("SetPlayers: expected an array"));
        QString field;
        // On failure the source names the offending field, which goes back to the caller in the
        // error text.
        if (!m_simulated->setPlayersFromJson(doc.array(), &field)) return fail(QStringLiteral("SetPlayers: bad field: ") + field);
        connection.send(message.createReply());
        return true;
    }
    // A known member with the wrong signature, such as State with an argument, also ends here.
    connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), message.member()));
    return true;
}
