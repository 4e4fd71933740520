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

    // The poll's sources are shared with the lock screen: the notch inserts and
    // removes only its own entry, and the poll runs while any source remains.
    const QSet<PollingSource>& timerPollingSources() const { return m_timerPollingSources; }
    void setPollingSource(PollingSource source, bool present)
    {
        if (present) m_timerPollingSources.insert(source);
        else m_timerPollingSources.remove(source);
        applyPollingSource(source, present);
    }
    // After changing the set: start when it is not empty, else stop.
    void sendPollingSignal()
    {
        if (hasPollingSources()) emit timerStartSignal();
        else emit timerStopSignal();
    }

    // The model of the running application.
    static NotchMediaControls& shared();

protected:
    // The model that holds the shared set follows each change of an entry.
    virtual void applyPollingSource(PollingSource, bool) {}
    virtual bool hasPollingSources() const { return !m_timerPollingSources.isEmpty(); }

signals:
    void timerStartSignal();
    void timerStopSignal();
    void nowPlayingChanged();

private:
    QSet<PollingSource> m_timerPollingSources;
};
