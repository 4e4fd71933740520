#pragma once

#include <QObject>
#include <QSet>

// What the notch views ask of the now-playing model: its playing state, a refresh
// of the player's loved, shuffle and repeat states, the idle timer that ends a
// paused activity, and the sources of its 1.0 s playback-position poll.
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

private:
    QSet<PollingSource> m_timerPollingSources;
};
