#include "Platform/Simulator/SimulatorControl.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSimulator, "com.pruvelkaston.Orvane.SimulatorControl")

namespace {
QString g_failure;
bool g_failed = false;
}

SimulatorControl& SimulatorControl::shared()
{
    static SimulatorControl* control = new SimulatorControl;   // lives for the process
    return *control;
}

bool SimulatorControl::isRequested() { return qEnvironmentVariable("ORVANE_SIMULATOR_CONTROL") == QLatin1String("1"); }

void SimulatorControl::addMethod(const QString& name, const QString& inSignature, const QString& outSignature,
                                 const QStringList& argumentNames, Handler handler)
{
    m_methods.insert(name, Method{inSignature, outSignature, argumentNames, std::move(handler), {}});
}

void SimulatorControl::addDeferredMethod(const QString& name, const QString& inSignature,
                                         const QString& outSignature, const QStringList& argumentNames,
                                         DeferredHandler handler)
{
    m_methods.insert(name, Method{inSignature, outSignature, argumentNames, {}, std::move(handler)});
}

void SimulatorControl::addStateProvider(const QString& key, std::function<QJsonValue()> provider)
{
    m_state.insert(key, std::move(provider));
}

void SimulatorControl::addStateSnapshot(const QString& key, std::function<StateBuilder()> take)
{
    m_snapshots.insert(key, std::move(take));
}

QJsonObject SimulatorControl::state() const { return takeState()(); }

std::function<QJsonObject()> SimulatorControl::takeState() const
{
    QJsonObject now;
    for (auto it = m_state.cbegin(); it != m_state.cend(); ++it) now.insert(it.key(), it.value()());
    QList<std::pair<QString, StateBuilder>> later;
    for (auto it = m_snapshots.cbegin(); it != m_snapshots.cend(); ++it) later.append({it.key(), it.value()()});
    return [now = std::move(now), later = std::move(later)] {
        QJsonObject result = now;
        for (const auto& [key, build] : later) result.insert(key, build());
        return result;
    };
}

bool SimulatorControl::registerOnBus()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCWarning(lcSimulator) << "no session bus: the simulator control is not available";
        return false;
    }
    if (!bus.registerVirtualObject(QString::fromLatin1(path), this)) {
        qCWarning(lcSimulator) << "could not register" << path << bus.lastError().message();
        return false;
    }
    if (!bus.registerService(QString::fromLatin1(service))) {
        qCWarning(lcSimulator) << "could not claim" << service << bus.lastError().message();
        return false;
    }
    qCInfo(lcSimulator) << "simulator control on" << service;
    return true;
}

void SimulatorControl::fail(const QString& message)
{
    g_failed = true;
    g_failure = message;
}

static QString dbusTypeList(const QString& signature)
{
    // Our methods only use basic one-letter types.
    return signature;
}

QString SimulatorControl::introspect(const QString& objectPath) const
{
    if (objectPath != QLatin1String(path)) return {};
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(QLatin1String(interface));
    for (auto it = m_methods.cbegin(); it != m_methods.cend(); ++it) {
        xml += QStringLiteral("  <method name=\"%1\">\n").arg(it.key());
        const QString in = dbusTypeList(it->inSignature);
        for (int i = 0; i < in.size(); ++i) {
            const QString argName = i < it->argumentNames.size() ? it->argumentNames[i] : QStringLiteral("arg%1").arg(i);
            xml += QStringLiteral("    <arg name=\"%1\" type=\"%2\" direction=\"in\"/>\n").arg(argName, in.mid(i, 1));
        }
        const QString out = dbusTypeList(it->outSignature);
        for (int i = 0; i < out.size(); ++i)
            xml += QStringLiteral("    <arg name=\"result%1\" type=\"%2\" direction=\"out\"/>\n").arg(i).arg(out.mid(i, 1));
        xml += QStringLiteral("  </method>\n");
    }
    xml += QStringLiteral("</interface>\n");
    return xml;
}

bool SimulatorControl::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    if (!message.interface().isEmpty() && message.interface() != QLatin1String(interface)) return false;
    const auto it = m_methods.constFind(message.member());
    if (it == m_methods.cend()) {
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        return true;
    }
    if (message.signature() != it->inSignature) {
        connection.send(message.createErrorReply(
            QDBusError::InvalidArgs,
            QStringLiteral("%1 takes (%2), got (%3)").arg(message.member(), it->inSignature, message.signature())));
        return true;
    }
    if (it->deferred) {
        message.setDelayedReply(true);
        g_failed = false;
        // A deferred handler that cannot act calls fail() right before its reply.
        it->deferred(message.arguments(), [message, connection](const QVariantList& result) {
            if (g_failed) {
                connection.send(message.createErrorReply(QDBusError::InvalidArgs, g_failure));
                g_failed = false;
                return;
            }
            connection.send(message.createReply(result));
        });
        return true;
    }
    g_failed = false;
    g_failure.clear();
    const QVariantList result = it->handler(message.arguments());
    if (g_failed) {
        connection.send(message.createErrorReply(QDBusError::InvalidArgs, g_failure));
        g_failed = false;
        return true;
    }
    connection.send(message.createReply(result));
    return true;
}
