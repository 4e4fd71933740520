#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QJsonObject>

class HelperService;
class PlayerListSource;
class SimulatedNowPlayingSource;

// The helper's simulator control (only with ORVANE_SIMULATOR_CONTROL=1):
// SetPlayers drives the simulated now-playing source, State shows what the
// helper holds and did.
class HelperSimulatorControl final : public QDBusVirtualObject {
    Q_OBJECT
public:
    static inline const QString service = QStringLiteral("com.pruvelkaston.Orvane.HelperSimulator");
    static inline const QString path = QStringLiteral("/HelperSimulator");
    static inline const QString interface = QStringLiteral("com.pruvelkaston.Orvane.Simulator");

    HelperSimulatorControl(HelperService& service, PlayerListSource& source, SimulatedNowPlayingSource* simulated);
    // Exports the control and asks for its name (a failure is logged).
    bool registerOnBus(QDBusConnection bus);
    QJsonObject state() const;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    HelperService& m_service;
    PlayerListSource& m_source;
    SimulatedNowPlayingSource* m_simulated;
};
