#pragma once

#include "Platform/NowPlaying/NowPlayingSource.h"
#include "Shared/ClientProtocol.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <optional>

// How many bridges observe now: the source's registration is the process's, so
// it is made for the first observer and undone after the last.
class NowPlayingRegistrations {
public:
    explicit NowPlayingRegistrations(NowPlayingSource& source) : m_source(source) {}
    void retain();
    void release();
    int count() const { return m_count; }

private:
    NowPlayingSource& m_source;
    int m_count = 0;
};

// One caller's bridge to the now-playing source: its change callbacks, the
// commands that need the current client, and the query replies.
class MediaRemoteHelper final : public QObject {
    Q_OBJECT
public:
    using ClientProvider = std::function<ClientProtocol*()>;
    using Dictionary = QVariantMap;
    template <class T>
    using Reply = std::function<void(T)>;

    MediaRemoteHelper(NowPlayingSource& source, NowPlayingRegistrations& registrations, ClientProvider clientProvider,
                      QObject* parent = nullptr);
    ~MediaRemoteHelper() override;

    // Keys of the audio format entries added to an info reply.
    static inline const QString audioTierKey = QStringLiteral("audioTier");
    static inline const QString audioRenderingModeKey = QStringLiteral("audioRenderingMode");
    static inline const QString isLosslessKey = QStringLiteral("isLossless");
    static inline const QString isDolbyAtmosKey = QStringLiteral("isDolbyAtmos");
    // Keys of a format's own dictionary.
    static inline const QString formatTierKey = QStringLiteral("tier");
    static inline const QString formatRenderingModeKey = QStringLiteral("renderingMode");

    bool isNowPlayingObservationEnabled() const { return m_isNowPlayingObservationEnabled; }
    void startObservation();
    void stopObservation();

    void togglePlayPause();
    void sendCommand(const std::optional<NowPlayingClient>& client, quint32 command);

    // Queries; a reply of nullopt is "no value".
    void getSeekerPosition(Reply<std::optional<Dictionary>> reply);
    void getIsPlaying(Reply<bool> reply);
    void getNowPlayingInfo(Reply<std::optional<Dictionary>> reply);
    void getNowPlayingInfoForBundleIdentifier(const QString& bundleIdentifier, Reply<Dictionary> reply);
    void getNowPlayingSource(Reply<Dictionary> reply);
    void getNowPlayingBundle(Reply<std::optional<QString>> reply);
    void checkSupportedCommands(Reply<Dictionary> reply);
    void checkSupportedCommands(const QString& bundleIdentifier, Reply<Dictionary> reply);

    // The rules behind the replies.
    static std::optional<QString> resolvedBundleIdentifier(const std::optional<QString>& parentBundleIdentifier,
                                                           const std::optional<QString>& bundleIdentifier);
    static std::optional<QString> resolvedBundleIdentifier(const NowPlayingClient& client);
    static std::optional<NowPlayingClient> client(const QString& bundleIdentifier,
                                                  const std::optional<QList<NowPlayingClient>>& clients);
    static Dictionary sourceDictionary(const std::optional<NowPlayingClient>& client);
    static std::optional<Dictionary> seekerPosition(const std::optional<NowPlayingSource::Queue>& queue);
    static bool metadataMatchesInfo(const NowPlayingMetadata& metadata, const Dictionary& info);
    static Dictionary audioFormat(const NowPlayingMetadata& metadata);
    static std::optional<qint64> integerValue(const QString& key, const QVariantMap& dictionary);
    static QVariant plistSafeValue(const QVariant& value);
    static Dictionary supportedCommandsDictionary(const std::optional<QList<NowPlayingCommandInfo>>& commands);
    static QString audioTierName(qint64 tier);
    static QString renderingModeName(qint64 mode);
    // The three values of an is-playing notification, or nothing for a malformed one.
    struct IsPlaying {
        bool isPlaying = false;
        bool playbackState = false;
        std::optional<QString> bundleIdentifier;
    };
    static std::optional<IsPlaying> isPlayingFromUserInfo(const QVariantMap& userInfo);

private:
    void handleInfoDidChange();
    void handleApplicationDidChange();
    void handlePlaybackQueueDidChange();
    void handleApplicationIsPlayingDidChange(const QVariantMap& userInfo);
    void enrichNowPlayingInfo(const Dictionary& info, const std::optional<NowPlayingClient>& playerPath,
                              Reply<Dictionary> reply);

    NowPlayingSource& m_source;
    NowPlayingRegistrations& m_registrations;
    ClientProvider m_clientProvider;
    QList<QMetaObject::Connection> m_observers;
    bool m_isNowPlayingObservationEnabled = false;
};
