// The notch's neighbours in the running application.
#include "Orvane/App/ScreenManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchNeighbours.h"

namespace {
class SharedNotchNeighbours final : public NotchNeighbours {
public:
    bool shouldHideNotch(const NotchController& controller) override
    {
        return ScreenManager::shared().shouldHideNotch(controller);
    }
    bool shouldSuppressNotch(const NotchController& controller) override
    {
        return ScreenManager::shared().shouldSuppressNotch(controller);
    }
    void updateScreenObserver() override { ScreenManager::shared().update(); }

    bool isLockScreenActive() override { return LockManager::shared().isLockScreenActive(); }
    // The calendar and now-playing models are not part of the application yet:
    // until they are, neither wants a live activity and nothing is dismissed.
    bool shouldShowUpcomingEventActivity() override { return false; }
    bool shouldShowNowPlaying() override { return false; }
    bool hasDismissedEventSignatures() override { return false; }

    // The media-key service is not part of the application yet.
    void startMediaKeyMonitoring() override {}
    void stopMediaKeyMonitoring() override {}
};
}

NotchNeighbours& NotchNeighbours::shared()
{
    static SharedNotchNeighbours neighbours;
    return neighbours;
}
