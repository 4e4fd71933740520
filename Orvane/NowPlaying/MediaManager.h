#pragma once

#include "Orvane/Settings/SettingsEnums.h"
#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QString>

#include <optional>

class Scheduler;
class SettingsStore;
class Workspace;
class XPCManager;

// A scripting link to a music application. Linux offers none, so the model
// holds no such object; the type keeps the call shapes of the media commands.
class ScriptingApplication {
public:
    virtual ~ScriptingApplication() = default;
    virtual bool playpause() = 0;
};

// The now-playing model: what plays, how it can be controlled, and whether the
// notch may show it. Tracks and commands arrive with the now-playing engine;
// this holds the state the shell reads and forwards commands to the helper.
class MediaManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool hasFastForward READ hasFastForward NOTIFY hasFastForwardChanged)
    Q_PROPERTY(bool hasNextSkip READ hasNextSkip NOTIFY hasNextSkipChanged)
    Q_PROPERTY(bool hasRewind READ hasRewind NOTIFY hasRewindChanged)
    Q_PROPERTY(bool hasPreviousSkip READ hasPreviousSkip NOTIFY hasPreviousSkipChanged)
    Q_PROPERTY(bool hasPlaybackSpeed READ hasPlaybackSpeed NOTIFY hasPlaybackSpeedChanged)
    Q_PROPERTY(bool isLoved READ isLoved NOTIFY isLovedChanged)
    Q_PROPERTY(bool hasShuffle READ hasShuffle NOTIFY hasShuffleChanged)
    Q_PROPERTY(bool isShuffled READ isShuffled NOTIFY isShuffledChanged)
    Q_PROPERTY(bool isRepeating READ isRepeating NOTIFY isRepeatingChanged)
    Q_PROPERTY(bool isRepeatingOne READ isRepeatingOne NOTIFY isRepeatingOneChanged)
public:
    MediaManager(SettingsStore& settings, Workspace& workspace, XPCManager& xpc, Scheduler& scheduler,
                 QObject* parent = nullptr);
    static MediaManager& shared();

#define ORVANE_MEDIA_FLAG(name, setter)                                                                  \
    bool name() const { return m_##name.value(); }                                                       \
    void setter(bool value) { m_##name.set(value); }
    ORVANE_MEDIA_FLAG(isPlaying, setIsPlaying)
    ORVANE_MEDIA_FLAG(hasFastForward, setHasFastForward)
    ORVANE_MEDIA_FLAG(hasNextSkip, setHasNextSkip)
    ORVANE_MEDIA_FLAG(hasRewind, setHasRewind)
    ORVANE_MEDIA_FLAG(hasPreviousSkip, setHasPreviousSkip)
    ORVANE_MEDIA_FLAG(hasPlaybackSpeed, setHasPlaybackSpeed)
    ORVANE_MEDIA_FLAG(isLoved, setIsLoved)
    ORVANE_MEDIA_FLAG(hasShuffle, setHasShuffle)
    ORVANE_MEDIA_FLAG(isShuffled, setIsShuffled)
    ORVANE_MEDIA_FLAG(isRepeating, setIsRepeating)
    ORVANE_MEDIA_FLAG(isRepeatingOne, setIsRepeatingOne)
#undef ORVANE_MEDIA_FLAG

    std::optional<double> playbackSpeed() const { return m_playbackSpeed.value(); }
    void setPlaybackSpeed(std::optional<double> speed) { m_playbackSpeed.set(speed); }
    std::optional<QString> shareUrl() const { return m_shareUrl.value(); }
    void setShareUrl(std::optional<QString> url) { m_shareUrl.set(url); }
    std::optional<QString> appBundleId() const { return m_appBundleId.value(); }
    void setAppBundleId(std::optional<QString> id) { m_appBundleId.set(id); }

    ScriptingApplication* music() const { return nullptr; }
    ScriptingApplication* spotify() const { return nullptr; }

    bool isNowPlayingObservationEnabled = false;

    bool shouldObserveNowPlaying() const;
    bool shouldShowNowPlaying() const;
    bool isNowPlayingAvailable() const;
    bool isMusicRunning() const;
    bool isSpotifyRunning() const;
    bool isMusicAppRunning() const;

    void fetchNowPlayingInfo();
    void refreshNowPlaying();
    void stopNowPlayingObservation();
    void scheduleHideIdle(double minutes);
    bool isIdleHidden() const { return m_isIdleHidden; }

    void nextTrack();
    void previousTrack();
    void openSourceApp();
    bool playPause(MusicApp app, ScriptingApplication* music, ScriptingApplication* spotify);
    void toggleLoved();
    void toggleShuffle();
    void toggleRepeat();

signals:
    void isPlayingChanged();
    void hasFastForwardChanged();
    void hasNextSkipChanged();
    void hasRewindChanged();
    void hasPreviousSkipChanged();
    void hasPlaybackSpeedChanged();
    void isLovedChanged();
    void hasShuffleChanged();
    void isShuffledChanged();
    void isRepeatingChanged();
    void isRepeatingOneChanged();
    void playbackSpeedChanged();
    void shareUrlChanged();
    void appBundleIdChanged();

private:
    bool isRunning(const QString& bundleIdentifier) const;

    SettingsStore& m_settings;
    Workspace& m_workspace;
    XPCManager& m_xpc;
    Scheduler& m_scheduler;
    Observable<bool> m_isPlaying{this, &MediaManager::isPlayingChanged};
    Observable<bool> m_hasFastForward{this, &MediaManager::hasFastForwardChanged};
    Observable<bool> m_hasNextSkip{this, &MediaManager::hasNextSkipChanged};
    Observable<bool> m_hasRewind{this, &MediaManager::hasRewindChanged};
    Observable<bool> m_hasPreviousSkip{this, &MediaManager::hasPreviousSkipChanged};
    Observable<bool> m_hasPlaybackSpeed{this, &MediaManager::hasPlaybackSpeedChanged};
    Observable<bool> m_isLoved{this, &MediaManager::isLovedChanged};
    Observable<bool> m_hasShuffle{this, &MediaManager::hasShuffleChanged};
    Observable<bool> m_isShuffled{this, &MediaManager::isShuffledChanged};
    Observable<bool> m_isRepeating{this, &MediaManager::isRepeatingChanged};
    Observable<bool> m_isRepeatingOne{this, &MediaManager::isRepeatingOneChanged};
    Observable<std::optional<double>> m_playbackSpeed{this, &MediaManager::playbackSpeedChanged};
    Observable<std::optional<QString>> m_shareUrl{this, &MediaManager::shareUrlChanged};
    Observable<std::optional<QString>> m_appBundleId{this, &MediaManager::appBundleIdChanged};
    TaskHandle m_hideIdle;
    bool m_isIdleHidden = false;
};
