#pragma once

#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>
#include <string_view>

// The helper program's interface on the session bus. Both programs build from
// these declarations: never rename a method, add only in the same style.
namespace HelperProtocol {
inline const QString serviceName = QStringLiteral("com.apple.controlcenter.OrvaneHelper");
inline const QString objectPath = QStringLiteral("/OrvaneHelper");
inline const QString interfaceName = QStringLiteral("com.pruvelkaston.Orvane.HelperProtocol");

// How long the application waits for a reply before it counts as none.
inline constexpr int replyTimeoutMs = 2000;
inline constexpr int installReplyTimeoutMs = 120000;

// One row of the method table. `present` means the reply starts with a `b` that
// is false when there is no value; `oneWay` methods may be sent without waiting.
struct Method {
    int number;
    std::string_view name;
    std::string_view inSignature;
    std::string_view outSignature;
    bool oneWay;
    bool present;
};

inline constexpr std::array<Method, 21> methods{{
    {0, "ping", "", "s", false, false},
    {1, "playPause", "", "", true, false},
    {2, "previousTrack", "", "", true, false},
    {3, "nextTrack", "", "", true, false},
    {4, "getSeekerPosition", "", "ba{sv}", false, true},
    {5, "setPlayerPosition", "d", "", true, false},
    {6, "setPlaybackRate", "d", "", true, false},
    {7, "setShuffleMode", "x", "", true, false},
    {8, "setRepeatMode", "x", "", true, false},
    {9, "getIsPlaying", "", "b", false, false},
    {10, "getNowPlayingInfo", "", "ba{sv}", false, true},
    {11, "getNowPlayingInfoForBundleIdentifier", "s", "a{sv}", false, false},
    {12, "getNowPlayingSource", "", "a{sv}", false, false},
    {13, "getNowPlayingBundle", "", "bs", false, true},
    {14, "checkSupportedCommands", "", "a{sv}", false, false},
    {15, "checkSupportedCommandsForBundleIdentifier", "s", "a{sv}", false, false},
    {16, "startNowPlayingObservation", "", "", true, false},
    {17, "stopNowPlayingObservation", "", "", true, false},
    {18, "postLockScreenWidgetIsShown", "", "", true, false},
    {19, "postLockScreenWidgetIsHidden", "", "", true, false},
    {20, "installUpdateWithZipPath", "ss", "bs", false, false},
}};

// The row of a method by name; nullptr for a name the table does not hold.
const Method* method(std::string_view name);

// Keys of the source reply (method 12).
namespace SourceKeys {
inline const QString bundleIdentifier = QStringLiteral("bundleIdentifier");
inline const QString clientBundleIdentifier = QStringLiteral("clientBundleIdentifier");
inline const QString parentBundleIdentifier = QStringLiteral("parentBundleIdentifier");
inline const QString processIdentifier = QStringLiteral("processIdentifier");
inline const QString displayName = QStringLiteral("displayName");
}
// Keys of the supported-commands replies (methods 14, 15).
namespace CommandKeys {
inline const QString hasPreviousSkip = QStringLiteral("hasPreviousSkip");
inline const QString hasNextSkip = QStringLiteral("hasNextSkip");
inline const QString hasPlaybackRate = QStringLiteral("hasPlaybackRate");
}
// Keys of the seeker reply (method 4).
namespace SeekerKeys {
inline const QString playbackSpeed = QStringLiteral("playbackSpeed");
inline const QString playbackRate = QStringLiteral("playbackRate");
inline const QString duration = QStringLiteral("duration");
inline const QString elapsedTime = QStringLiteral("elapsedTime");
}
}

// The application's handle on the helper's interface, one operation per method.
// One-way methods return whether the message left for the helper. A reply
// reaches its callback on the main thread exactly once; "no reply" (an error,
// a time-out, `present` false, no trusted helper) means the callback is never
// called, except for getNowPlayingInfoForBundleIdentifier, which then answers {}.
class HelperProtocolProxy {
public:
    using Dictionary = QVariantMap;
    template <class... T>
    using Reply = std::function<void(T...)>;
    using NoReply = std::function<void()>;

    virtual ~HelperProtocolProxy() = default;

    virtual void ping(Reply<QString> reply) = 0;
    virtual bool playPause() = 0;
    virtual bool previousTrack() = 0;
    virtual bool nextTrack() = 0;
    virtual void getSeekerPosition(Reply<Dictionary> reply) = 0;
    virtual bool setPlayerPosition(double seconds) = 0;
    virtual bool setPlaybackRate(double rate) = 0;
    virtual bool setShuffleMode(qint64 mode) = 0;
    virtual bool setRepeatMode(qint64 mode) = 0;
    virtual void getIsPlaying(Reply<bool> reply) = 0;
    // `noReply` runs instead when no info comes (so a first refresh can still complete).
    virtual void getNowPlayingInfo(Reply<Dictionary> reply, NoReply noReply = {}) = 0;
    virtual void getNowPlayingInfoForBundleIdentifier(const QString& bundleIdentifier, Reply<Dictionary> reply) = 0;
    virtual void getNowPlayingSource(Reply<Dictionary> reply) = 0;
    virtual void getNowPlayingBundle(Reply<QString> reply) = 0;
    virtual void checkSupportedCommands(Reply<Dictionary> reply) = 0;
    virtual void checkSupportedCommandsForBundleIdentifier(const QString& bundleIdentifier, Reply<Dictionary> reply) = 0;
    virtual bool startNowPlayingObservation() = 0;
    virtual bool stopNowPlayingObservation() = 0;
    virtual bool postLockScreenWidgetIsShown() = 0;
    virtual bool postLockScreenWidgetIsHidden() = 0;
    virtual void installUpdateWithZipPath(const QString& zipPath, const QString& appBundlePath,
                                          Reply<bool, QString> reply) = 0;
};
