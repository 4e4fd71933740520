#pragma once

#include "Orvane/NowPlaying/Track.h"

#include <QObject>
#include <QSet>

// What the notch views ask of the now-playing model: its playing state and the
// track the live activity and the quick peek draw, a refresh of the player's
// loved, shuffle and repeat states, the idle timer that ends a paused activity,
// the sources of its 1.0 s playback-position poll, and the two commands of the
// compact activity (play or pause, and bringing the source application forward).
class NotchMediaControls : public QObject {
    Q_OBJECT
public:
    enum class PollingSource { notchExpanded, lockscreen };

    using QObject::QObject;
    ~NotchMediaControls() override = default;

    virtual bool isPlaying() const = 0;
    virtual void syncLovedState() = 0;
    virtual void syncShuffleState() = 0;
    virtual void syncRepeatState() = 0;
    virtual void restartIdleTimer() = 0;
    // Cancels the pending idle task, so a paused activity stays while hovered.
    virtual void cancelIdleDebounce() = 0;
    // Toggles playback in the player the user chose, as it stands at the call; the
    // command is posted to run after the click's own handling, never waited for.
    virtual void togglePlayPause() = 0;
    virtual void openSourceApp() = 0;

    // The drawn state; nowPlayingChanged tells when any of it changed.
    virtual Track currentTrack() const { return {}; }
    virtual bool isFlipped() const { return false; }
    virtual int songChangeToken() const { return 0; }
    virtual bool isPodcast() const { return false; }
    virtual bool isLive() const { return false; }
    // The model would show its activity now (a dismissed one may come back).
    virtual bool shouldShowNowPlaying() const { return false; }

    QSet<PollingSource>& timerPollingSources() { return m_timerPollingSources; }
    // After changing the set: start when it is not empty, else stop.
    void sendPollingSignal()
    {
        if (m_timerPollingSources.isEmpty()) emit timerStopSignal();
        else emit timerStartSignal();
    }

    // The model of the running application.
    static NotchMediaControls& shared();

signals:
    void timerStartSignal();
    void timerStopSignal();
    void nowPlayingChanged();

private:
    QSet<PollingSource> m_timerPollingSources;
};
