#include "Orvane/NotchViews/NotchMediaControls.h"

#include "Orvane/NowPlaying/MediaManager.h"

namespace {
// The application's now-playing model. The views keep the poll sources here;
// each signal hands the set to the model, whose poll follows it. The loved,
// shuffle and repeat refreshes come with the player scripting.
class SharedMediaControls final : public NotchMediaControls {
public:
    SharedMediaControls()
    {
        connect(this, &NotchMediaControls::timerStartSignal, this, [this] {
            if (MediaManager* m = syncSources()) m->sendTimerStartSignal();
        });
        connect(this, &NotchMediaControls::timerStopSignal, this, [this] {
            if (MediaManager* m = syncSources()) m->sendTimerStopSignal();
        });
    }
    bool isPlaying() const override
    {
        const MediaManager* m = MediaManager::sharedIfMade();
        return m && m->isPlaying();
    }
    void syncLovedState() override {}
    void syncShuffleState() override {}
    void syncRepeatState() override {}
    void restartIdleTimer() override
    {
        if (MediaManager* m = MediaManager::sharedIfMade()) m->restartIdleTimer();
    }
    void cancelIdleDebounce() override
    {
        if (MediaManager* m = MediaManager::sharedIfMade()) m->cancelIdleTimer();
    }

private:
    MediaManager* syncSources()
    {
        MediaManager* m = MediaManager::sharedIfMade();
        if (!m) return nullptr;
        auto& model = m->timerPollingSources;
        model.clear();
        for (PollingSource source : timerPollingSources())
            model.insert(source == PollingSource::notchExpanded ? MediaManager::TimerPollingSource::notchExpanded
                                                                : MediaManager::TimerPollingSource::lockscreen);
        return m;
    }
};
}

NotchMediaControls& NotchMediaControls::shared()
{
    static SharedMediaControls* instance = new SharedMediaControls;
    return *instance;
}
