#pragma once

#include "Shared/HelperProtocol.h"

#include <memory>

// The application's end of the link to the helper program.
class XPCManager {
public:
    explicit XPCManager(std::unique_ptr<HelperProtocolProxy> connection);
    static XPCManager& shared();

    // The link, when there is one; its proxy speaks the helper's interface.
    HelperProtocolProxy* connection() const { return m_connection.get(); }
    void setConnection(std::unique_ptr<HelperProtocolProxy> connection) { m_connection = std::move(connection); }

    // Once: asks the helper to observe the now-playing state.
    void startNowPlayingObservation();
    bool isNowPlayingObservationEnabled() const { return m_isNowPlayingObservationEnabled; }
    void stopNowPlayingObservation();

private:
    std::unique_ptr<HelperProtocolProxy> m_connection;
    bool m_isNowPlayingObservationEnabled = false;
};
