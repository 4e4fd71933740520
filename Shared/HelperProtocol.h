#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>

// The helper program's place on the session bus. Its interface grows with the
// helper's own subsystem; both programs take the names from here.
namespace HelperProtocol {
inline const QString serviceName = QStringLiteral("com.apple.controlcenter.OrvaneHelper");
inline const QString objectPath = QStringLiteral("/OrvaneHelper");
inline const QString interfaceName = QStringLiteral("com.pruvelkaston.Orvane.HelperProtocol");
}

// The application's handle on the helper's interface. Messages are one-way:
// each call returns whether the message was handed to the bus, and a message
// that cannot be delivered is dropped there.
class HelperProtocolProxy {
public:
    virtual ~HelperProtocolProxy() = default;
    virtual bool setPlaybackRate(double rate) = 0;
    virtual bool startNowPlayingObservation() = 0;
    virtual bool stopNowPlayingObservation() = 0;
    virtual bool playPause() = 0;
    virtual bool nextTrack() = 0;
    virtual bool previousTrack() = 0;
};

class DBusHelperProxy final : public HelperProtocolProxy {
public:
    explicit DBusHelperProxy(QDBusConnection connection = QDBusConnection::sessionBus())
        : m_connection(std::move(connection))
    {
    }
    bool setPlaybackRate(double rate) override { return send(QStringLiteral("setPlaybackRate"), {rate}); }
    bool startNowPlayingObservation() override { return send(QStringLiteral("startNowPlayingObservation")); }
    bool stopNowPlayingObservation() override { return send(QStringLiteral("stopNowPlayingObservation")); }
    bool playPause() override { return send(QStringLiteral("playPause")); }
    bool nextTrack() override { return send(QStringLiteral("nextTrack")); }
    bool previousTrack() override { return send(QStringLiteral("previousTrack")); }

private:
    bool send(const QString& method, const QVariantList& arguments = {});
    QDBusConnection m_connection;
};
