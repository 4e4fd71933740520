#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

// One application that plays media, as the system's now-playing source lists it.
struct NowPlayingClient {
    QString busName;                                  // where its player answers
    std::optional<QString> bundleIdentifier;          // its own identifier (a desktop id)
    std::optional<QString> parentBundleIdentifier;    // the application it plays for, when known
    std::optional<qint32> processIdentifier;
    std::optional<QString> displayName;
    bool operator==(const NowPlayingClient&) const = default;
};
Q_DECLARE_METATYPE(NowPlayingClient)

// The audio format of a queue item, as far as the source knows it.
struct NowPlayingAudioFormat {
    std::optional<qint64> tier;
    std::optional<qint64> renderingMode;
    QVariantMap representation;   // the format's own dictionary
};

// The metadata of one item of a playback queue.
struct NowPlayingMetadata {
    static constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
    std::optional<QString> title;
    std::optional<QString> trackArtistName;
    std::optional<QString> albumName;
    double duration = unknown;
    double calculatedPlaybackPosition = unknown;
    double elapsedTime = unknown;
    float playbackRate = 0;
    float defaultPlaybackRate = 1;
    std::optional<NowPlayingAudioFormat> activeFormat;
};

struct NowPlayingCommandInfo {
    quint32 command = 0;
    bool enabled = false;
};

// The system's now-playing state: who plays, what, and the commands that reach
// a player. Every answer comes later, on the main thread, exactly once.
class NowPlayingSource : public QObject {
    Q_OBJECT
public:
    enum Command : quint32 { play = 0, pause = 1, nextTrack = 4, previousTrack = 5, changePlaybackRate = 19 };

    // User-info keys of applicationIsPlayingDidChange: a bool, the state number
    // (1 playing, 2 paused, 3 stopped, 0 the current player left) and the client.
    static inline const QString isPlayingKey = QStringLiteral("isPlaying");
    static inline const QString playbackStateKey = QStringLiteral("playbackState");
    static inline const QString clientKey = QStringLiteral("client");
    // The option of command 19 that carries the rate (a double).
    static inline const QString playbackRateOptionKey = QStringLiteral("playbackRate");

    using QObject::QObject;

    template <class T>
    using Answer = std::function<void(T)>;
    using Queue = QList<std::optional<NowPlayingMetadata>>;

    // The change notifications flow only while registered.
    virtual void registerForNotifications() = 0;
    virtual void unregisterForNotifications() = 0;
    virtual bool isRegistered() const = 0;

    // Sends a command to the current player.
    virtual void sendCommand(quint32 command, const QVariantMap& options) = 0;
    // Sends a command to one client, or to the current player when there is none.
    virtual void sendCommandToClient(quint32 command, const QVariantMap& options,
                                     const std::optional<NowPlayingClient>& client, Answer<bool> done) = 0;
    virtual void setElapsedTime(double seconds) = 0;
    virtual void setShuffleMode(qint32 mode) = 0;
    virtual void setRepeatMode(qint32 mode) = 0;

    virtual void getIsPlaying(Answer<bool> answer) = 0;
    virtual void getNowPlayingInfo(Answer<std::optional<QVariantMap>> answer) = 0;
    virtual void getNowPlayingInfoForClient(const NowPlayingClient& client,
                                            Answer<std::optional<QVariantMap>> answer) = 0;
    virtual void getNowPlayingClient(Answer<std::optional<NowPlayingClient>> answer) = 0;
    virtual void getNowPlayingClients(Answer<std::optional<QList<NowPlayingClient>>> answer) = 0;
    // The queue of a client's player, or of the current player when there is none.
    virtual void getPlaybackQueue(const std::optional<NowPlayingClient>& client, Answer<std::optional<Queue>> answer) = 0;
    virtual void getSupportedCommands(const std::optional<NowPlayingClient>& client,
                                      Answer<std::optional<QList<NowPlayingCommandInfo>>> answer) = 0;

signals:
    void nowPlayingInfoDidChange();
    void applicationDidChange();
    void playbackQueueDidChange();
    void applicationIsPlayingDidChange(const QVariantMap& userInfo);
};
