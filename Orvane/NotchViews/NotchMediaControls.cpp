#include "Orvane/NotchViews/NotchMediaControls.h"

namespace {
// Until the now-playing engine is part of the application nothing plays: the
// requests have no player to reach, and the poll sources are only kept so that
// the engine finds them as the views left them.
class IdleMediaControls final : public NotchMediaControls {
public:
    bool isPlaying() const override { return false; }
    void syncLovedState() override {}
    void syncShuffleState() override {}
    void syncRepeatState() override {}
    void restartIdleTimer() override {}
    void cancelIdleDebounce() override {}
};
}

NotchMediaControls& NotchMediaControls::shared()
{
    static IdleMediaControls* instance = new IdleMediaControls;
    return *instance;
}
