#include "Orvane/NotchViews/NotchMediaControls.h"

#include "Orvane/NowPlaying/MediaManager.h"

namespace {
// The application's now-playing model. It does not yet refresh the player's
// loved, shuffle and repeat states, keep an idle timer or poll the playback
// position: those requests have nothing to reach, and the poll sources are kept
// here so that the poll finds them as the views left them.
class SharedMediaControls final : public NotchMediaControls {
public:
    bool isPlaying() const override { return MediaManager::shared().isPlaying(); }
    void syncLovedState() override {}
    void syncShuffleState() override {}
    void syncRepeatState() override {}
    void restartIdleTimer() override {}
    void cancelIdleDebounce() override {}
};
}

NotchMediaControls& NotchMediaControls::shared()
{
    static SharedMediaControls* instance = new SharedMediaControls;
    return *instance;
}
