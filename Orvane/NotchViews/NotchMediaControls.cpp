#include "Orvane/NotchViews/NotchMediaControls.h"

#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Platform/Players/Players.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

namespace {
MediaManager::TimerPollingSource modelSource(NotchMediaControls::PollingSource source)
{
    return source == NotchMediaControls::PollingSource::notchExpanded ? MediaManager::TimerPollingSource::notchExpanded
                                                                       : MediaManager::TimerPollingSource::lockscreen;
}

// The application's now-playing model. The views' poll sources go into the
// model's set, which the lock screen shares, one entry at a time, and its poll
// follows the signals. The model may be made after the first view, so its
// signals are joined, and the entries held until then handed over, at the
// first read that finds it.
class SharedMediaControls final : public NotchMediaControls {
public:
    SharedMediaControls()
    {
        connect(this, &NotchMediaControls::timerStartSignal, this, [this] {
            if (MediaManager* m = model()) m->sendTimerStartSignal();
        });
        connect(this, &NotchMediaControls::timerStopSignal, this, [this] {
            if (MediaManager* m = model()) m->sendTimerStopSignal();
        });
    }
    bool isPlaying() const override
    {
        const MediaManager* m = model();
        return m && m->isPlaying();
    }
    void syncLovedState() override
    {
        if (MediaManager* m = model()) m->syncLovedState();
    }
    void syncShuffleState() override
    {
        if (MediaManager* m = model()) m->syncShuffleState();
    }
    void syncRepeatState() override
    {
        if (MediaManager* m = model()) m->syncRepeatState();
    }
    void restartIdleTimer() override
    {
        if (MediaManager* m = model()) m->restartIdleTimer();
    }
    void cancelIdleDebounce() override
    {
        if (MediaManager* m = model()) m->cancelIdleTimer();
    }
    void togglePlayPause() override
    {
        MediaManager* m = model();
        if (!m) return;
        // The player choice and its links as they are at the click.
        const MusicApp app = SettingsStore::shared().get(SettingsKeys::musicApp);
        QPointer<PlayerLink> music(m->music());
        QPointer<PlayerLink> spotify(m->spotify());
        Scheduler::main().post([target = QPointer(m), app, music, spotify] {
            if (target) target->playPause(app, music.data(), spotify.data());
        });
    }
    void openSourceApp() override
    {
        if (MediaManager* m = model()) m->openSourceApp();
    }
    Track currentTrack() const override
    {
        const MediaManager* m = model();
        return m ? m->currentTrack() : Track();
    }
    bool isFlipped() const override
    {
        const MediaManager* m = model();
        return m && m->isFlipped();
    }
    int songChangeToken() const override
    {
        const MediaManager* m = model();
        return m ? m->songChangeToken() : 0;
    }
    bool isPodcast() const override
    {
        const MediaManager* m = model();
        return m && m->isPodcast();
    }
    bool isLive() const override
    {
        const MediaManager* m = model();
        return m && m->isLive();
    }
    bool shouldShowNowPlaying() const override
    {
        const MediaManager* m = model();
        return m && m->shouldShowNowPlaying();
    }

protected:
    void applyPollingSource(PollingSource source, bool present) override
    {
        MediaManager* m = model();
        if (!m) return;
        if (present) m->timerPollingSources.insert(modelSource(source));
        else m->timerPollingSources.remove(modelSource(source));
    }
    bool hasPollingSources() const override
    {
        const MediaManager* m = model();
        return m ? !m->timerPollingSources.isEmpty() : NotchMediaControls::hasPollingSources();
    }

private:
    MediaManager* model() const
    {
        MediaManager* m = MediaManager::sharedIfMade();
        if (m && !m_joined) {
            m_joined = true;
            auto* self = const_cast<SharedMediaControls*>(this);
            for (auto signal : {&MediaManager::currentTrackChanged, &MediaManager::isPlayingChanged,
                                &MediaManager::isFlippedChanged, &MediaManager::songChangeTokenChanged,
                                &MediaManager::isPodcastChanged, &MediaManager::isLiveChanged,
                                &MediaManager::isHiddenChanged})
                connect(m, signal, self, &NotchMediaControls::nowPlayingChanged);
            for (PollingSource source : timerPollingSources()) m->timerPollingSources.insert(modelSource(source));
        }
        return m;
    }

    mutable bool m_joined = false;
};
}

NotchMediaControls& NotchMediaControls::shared()
{
    static SharedMediaControls* instance = new SharedMediaControls;
    return *instance;
}
