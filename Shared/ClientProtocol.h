#pragma once

#include <QString>

// The application's callbacks, exported on its own connection and called by the
// helper on the observing caller's unique name, without waiting for a reply.
namespace ClientProtocolNames {
inline const QString objectPath = QStringLiteral("/ClientProtocol");
inline const QString interfaceName = QStringLiteral("com.pruvelkaston.Orvane.ClientProtocol");
inline const QString nowPlayingDidChange = QStringLiteral("nowPlayingDidChange");
inline const QString playbackQueueDidChange = QStringLiteral("playbackQueueDidChange");
inline const QString applicationDidChange = QStringLiteral("applicationDidChange");
// Arguments "bbbs": isPlaying, playbackState, hasBundleIdentifier, bundleIdentifier.
inline const QString applicationIsPlayingDidChange = QStringLiteral("applicationIsPlayingDidChange");
inline const QString applicationIsPlayingDidChangeSignature = QStringLiteral("bbbs");
}

class ClientProtocol {
public:
    virtual ~ClientProtocol() = default;
    virtual void nowPlayingDidChange() = 0;
    virtual void playbackQueueDidChange() = 0;
    virtual void applicationDidChange() = 0;
    // playbackState: the source's state number was 0 (the current player left).
    // A missing identifier travels as hasBundleIdentifier false and "".
    virtual void applicationIsPlayingDidChange(bool isPlaying, bool playbackState, bool hasBundleIdentifier,
                                               const QString& bundleIdentifier) = 0;
};
