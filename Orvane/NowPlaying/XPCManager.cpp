#include "Orvane/NowPlaying/XPCManager.h"

#include <QDBusConnection>

XPCManager::XPCManager(std::unique_ptr<HelperProtocolProxy> connection) : m_connection(std::move(connection)) {}

XPCManager& XPCManager::shared()
{
    static XPCManager* instance = [] {
        auto bus = QDBusConnection::sessionBus();
        return new XPCManager(bus.isConnected() ? std::make_unique<DBusHelperProxy>(bus) : nullptr);
    }();
    return *instance;
}

void XPCManager::startNowPlayingObservation()
{
    if (m_isNowPlayingObservationEnabled) return;
    m_isNowPlayingObservationEnabled = true;
    if (m_connection) m_connection->startNowPlayingObservation();
}

void XPCManager::stopNowPlayingObservation()
{
    m_isNowPlayingObservationEnabled = false;
    if (m_connection) m_connection->stopNowPlayingObservation();
}
