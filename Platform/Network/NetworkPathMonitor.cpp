/*
 * Passes network reachability to one stored handler, either from a value set by hand or from Qt's
 * QNetworkInformation. In both variants start() stores the handler and calls it with the current
 * status before it returns; later reports come from setStatus() or from the reachabilityChanged
 * signal. Once cancel() has cleared the handler, changes reach nobody.
 */
#include "Platform/Network/NetworkPathMonitor.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

Q_LOGGING_CATEGORY(lcNetwork, "com.pruvelkaston.Orvane.NetworkPathMonitor")

std::unique_ptr<NetworkPathMonitor> NetworkPathMonitor::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedNetworkPathMonitor>();
    return std::make_unique<NativeNetworkPathMonitor>();
}

void SimulatedNetworkPathMonitor::start(std::function<void(Status)> handler)
{
    m_handler = std::move(handler);
    if (m_handler) m_handler(m_status);
}

void SimulatedNetworkPathMonitor::setStatus(Status status)
{
    // Kept even when no handler is set, so a status chosen before start() becomes the first one
    // reported.
    m_status = status;
    if (m_handler) m_handler(status);
}

namespace {
NetworkPathMonitor::Status statusOf(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Online:
        return NetworkPathMonitor::Status::satisfied;
    case QNetworkInformation::Reachability::Unknown:
        // A backend that cannot tell must not keep everything gated shut.
        return NetworkPathMonitor::Status::satisfied;
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Local:
        return NetworkPathMonitor::Status::requiresConnection;
    case QNetworkInformation::Reachability::Disconnected:
        return NetworkPathMonitor::Status::unsatisfied;
    }
    return NetworkPathMonitor::Status::satisfied;
}
}

void NativeNetworkPathMonitor::start(std::function<void(Status)> handler)
{
    // Removes the connection of an earlier start(); with both in place the new handler would hear
    // each change twice.
    cancel();
    m_handler = std::move(handler);
    // instance() stays null until a backend is loaded, so loading is tried only when none is there
    // yet.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCInfo(lcNetwork) << "No reachability backend; the network counts as reachable";
        if (m_handler) m_handler(Status::satisfied);
        return;
    }
    auto* info = QNetworkInformation::instance();
    m_connection = connect(info, &QNetworkInformation::reachabilityChanged, this,
                           [this](QNetworkInformation::Reachability r) {
                               if (m_handler) m_handler(statusOf(r));
                           });
    if (m_handler) m_handler(statusOf(info->reachability()));
}

void NativeNetworkPathMonitor::cancel()
{
    disconnect(m_connection);
    m_handler = nullptr;
}
