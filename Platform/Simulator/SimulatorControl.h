#pragma once

#include "Platform/Platform.h"

#include <QDBusVirtualObject>
#include <QJsonValue>
#include <QMap>
#include <QVariantList>

#include <functional>

// The simulator control on the session bus. Subsystems register their own
// methods and State keys, so the control grows with them without one file
// knowing every service.
class SimulatorControl final : public QDBusVirtualObject {
    Q_OBJECT
public:
    static constexpr const char* service = "com.pruvelkaston.Orvane.Simulator";
    static constexpr const char* path = "/Simulator";
    static constexpr const char* interface = "com.pruvelkaston.Orvane.Simulator";

    using Handler = std::function<QVariantList(const QVariantList& arguments)>;

    static SimulatorControl& shared();
    static bool isRequested();   // ORVANE_SIMULATOR_CONTROL=1

    // inSignature/outSignature are D-Bus signatures, one type per argument
    // ("sd", "b"); a handler that cannot act returns an error through fail().
    void addMethod(const QString& name, const QString& inSignature, const QString& outSignature,
                   const QStringList& argumentNames, Handler handler);
    // A method whose answer comes later: the handler calls `reply` once (right after
    // fail() to answer with an error).
    using DeferredHandler = std::function<void(const QVariantList& arguments, std::function<void(QVariantList)> reply)>;
    void addDeferredMethod(const QString& name, const QString& inSignature, const QString& outSignature,
                           const QStringList& argumentNames, DeferredHandler handler);
    void addStateProvider(const QString& key, std::function<QJsonValue()> provider);
    // A State key whose value is long to build (every calendar event): `take` runs on
    // the main thread and gives what builds the value from what it took, which State
    // runs on a thread of its own while the main thread goes on.
    using StateBuilder = std::function<QJsonValue()>;
    void addStateSnapshot(const QString& key, std::function<StateBuilder()> take);
    // The provider registered for a key (empty when none), so a later subsystem can extend it.
    std::function<QJsonValue()> stateProvider(const QString& key) const { return m_state.value(key); }
    QJsonObject state() const;
    // State as it is now, the costly keys still to build: the result runs on any thread.
    std::function<QJsonObject()> takeState() const;

    // Registers on the session bus. Returns false (and logs) when it cannot.
    bool registerOnBus();

    // Called from a handler: the call answers with this D-Bus error instead.
    static void fail(const QString& message);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    struct Method {
        QString inSignature;
        QString outSignature;
        QStringList argumentNames;
        Handler handler;
        DeferredHandler deferred;
    };
    QMap<QString, Method> m_methods;
    QMap<QString, std::function<QJsonValue()>> m_state;
    QMap<QString, std::function<StateBuilder()>> m_snapshots;
};

// The simulated implementation of a platform service, for the simulator method
// `method`: when the platform runs another one, the call fails saying so and
// null comes back.
//   if (auto* keys = simulatedService<SimulatedKeySource, KeySource>("PressKey")) keys->send(event);
template <class Simulated, class Service>
Simulated* simulatedService(const QString& method)
{
    auto* service = dynamic_cast<Simulated*>(&Platform::current().get<Service>());
    if (!service) SimulatorControl::fail(method + QStringLiteral(" needs ORVANE_PLATFORM=simulated"));
    return service;
}
