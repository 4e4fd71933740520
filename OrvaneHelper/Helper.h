#pragma once

#include "OrvaneHelper/MediaRemoteHelper.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class OutsideNotifications;

// What a caller's helper shares with the others: the source, its registration
// count, the notification poster, and a record of the callbacks sent.
struct HelperEnvironment {
    QDBusConnection bus;
    NowPlayingSource& source;
    NowPlayingRegistrations& registrations;
    OutsideNotifications& notifications;
    // Sees every callback sent to a caller: (caller, name, arguments).
    std::function<void(const QString&, const QString&, const QVariantList&)> callbackSent;
};

// The helper of one caller (one unique bus name): the methods of the helper's
// interface as that caller sees them, its observation, and the request to the
// display utility when the caller goes.
class Helper final : public QObject {
    Q_OBJECT
public:
    // The display utility's integration request.
    struct BetterDisplayIntegrationRequestData {
        std::optional<QString> uuid;
        QStringList commands;
        QMap<QString, std::optional<QString>> parameters;
        QByteArray encode() const;
        static std::optional<BetterDisplayIntegrationRequestData> decode(const QByteArray& json);
        // The request that gives the utility its own on-screen displays back, with a fresh id.
        static BetterDisplayIntegrationRequestData restore();
    };
    static inline const QString betterDisplayRequestName = QStringLiteral("com.betterdisplay.BetterDisplay.request");

    Helper(QString caller, HelperEnvironment& environment, QObject* parent = nullptr);
    ~Helper() override;

    QString caller() const { return m_caller; }
    bool isNowPlayingObservationEnabled() const { return m_isNowPlayingObservationEnabled; }
    bool hasMedia() const { return m_media != nullptr; }
    MediaRemoteHelper& media();

    // The caller left the bus: callbacks stop, its observation ends, and the
    // display utility is asked to restore its own displays, once.
    void end();
    void restoreBetterDisplayOSD();

    template <class... T>
    using Reply = std::function<void(T...)>;
    using Dictionary = QVariantMap;

    void playPause();
    void previousTrack();
    void nextTrack();
    void getSeekerPosition(Reply<std::optional<Dictionary>> reply);
    void setPlayerPosition(double seconds);
    void setPlaybackRate(double rate);
    void setShuffleMode(qint32 mode);
    void setRepeatMode(qint32 mode);
    void getIsPlaying(Reply<bool> reply);
    void getNowPlayingInfo(Reply<std::optional<Dictionary>> reply);
    void getNowPlayingInfoForBundleIdentifier(const QString& bundleIdentifier, Reply<Dictionary> reply);
    void getNowPlayingSource(Reply<Dictionary> reply);
    void getNowPlayingBundle(Reply<std::optional<QString>> reply);
    void checkSupportedCommands(Reply<Dictionary> reply);
    void checkSupportedCommandsForBundleIdentifier(const QString& bundleIdentifier, Reply<Dictionary> reply);
    void startNowPlayingObservation();
    void stopNowPlayingObservation();
    void postLockScreenWidgetIsShown();
    void postLockScreenWidgetIsHidden();

private:
    class BusClient;
    ClientProtocol* clientProxy();

    QString m_caller;
    HelperEnvironment& m_environment;
    std::unique_ptr<BusClient> m_client;
    std::unique_ptr<MediaRemoteHelper> m_media;
    bool m_isNowPlayingObservationEnabled = false;
    bool m_ended = false;
};
