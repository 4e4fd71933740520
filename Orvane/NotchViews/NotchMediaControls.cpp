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
            syncSources();
            MediaManager::shared().sendTimerStartSignal();
        });
        connect(this, &NotchMediaControls::timerStopSignal, this, [this] {
            syncSources();
            MediaManager::shared().sendTimerStopSignal();
        });
    }
    bool isPlaying() const override { return MediaManager::shared().isPlaying(); }
    void syncLovedState() override {}
    void syncShuffleState() override {}
    void syncRepeatState() override {}
    void restartIdleTimer() override { MediaManager::shared().restartIdleTimer(); }
    void cancelIdleDebounce() override { MediaManager::shared().cancelIdleTimer(); }

private:
    void syncSources()
    {
        auto& model = MediaManager::shared().timerPollingSources;
        model.clear();
        for (PollingSource source : timerPollingSources())
            model.insert(source == PollingSource::notchExpanded ? MediaManager::TimerPollingSource::notchExpanded
                                                                : MediaManager::TimerPollingSource::lockscreen);
    }
};
}

NotchMediaControls& NotchMediaControls::shared()
{
    static SharedMediaControls* instance = new SharedMediaControls;
    return *instance;
}
