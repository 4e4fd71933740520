#pragma once

#include "Platform/Platform.h"

#include <QObject>

#include <functional>
#include <memory>

// Reachability of the network as a path status. The first report always
// comes, shortly after start: without a reachability backend the path counts
// as satisfied, or nothing gated on it would ever start.
class NetworkPathMonitor : public QObject {
    Q_OBJECT
public:
    enum class Status { satisfied, unsatisfied, requiresConnection };
    Q_ENUM(Status)

    // Reports go to `handler` on an arbitrary thread of the monitor's choosing
    // (the caller hops to the main thread itself).
    virtual void start(std::function<void(Status)> handler) = 0;
    virtual void cancel() = 0;

    static std::unique_ptr<NetworkPathMonitor> create(Platform::Mode mode);
};

class SimulatedNetworkPathMonitor final : public NetworkPathMonitor {
    Q_OBJECT
public:
    void start(std::function<void(Status)> handler) override;
    void cancel() override { m_handler = nullptr; }
    // Reports the status at once when started (default satisfied).
    void setStatus(Status status);
    Status status() const { return m_status; }
    bool isStarted() const { return bool(m_handler); }

private:
    std::function<void(Status)> m_handler;
    Status m_status = Status::satisfied;
};

class NativeNetworkPathMonitor final : public NetworkPathMonitor {
    Q_OBJECT
public:
    void start(std::function<void(Status)> handler) override;
    void cancel() override;

private:
    std::function<void(Status)> m_handler;
    QMetaObject::Connection m_connection;
};
