// The notch's neighbours in the running application.
#include "Orvane/App/MissionControlManager.h"
#include "Orvane/App/ScreenManager.h"
#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/Hardware/BatteryManager.h"
#include "Orvane/Hardware/BrightnessManager.h"
#include "Orvane/Hardware/MediaKeyManager.h"
#include "Orvane/Hardware/VolumeManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchNeighbours.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Orvane/Status/FocusManager.h"
#include "Orvane/Status/WeatherManager.h"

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
    bool shouldShowUpcomingEventActivity() override { return CalendarManager::shared().shouldShowUpcomingEventActivity(); }
    bool shouldShowNowPlaying() override { return MediaManager::shared().shouldShowNowPlaying(); }
    bool hasDismissedEventSignatures() override { return !CalendarManager::shared().dismissedEventSignatures().isEmpty(); }

    void startMediaKeyMonitoring() override { MediaKeyManager::shared().startMonitoring(); }
    void stopMediaKeyMonitoring() override { MediaKeyManager::shared().stopMonitoring(); }

    bool isBatteryAllowed() override { return BatteryManager::shared().isAllowed(); }
    bool shouldShowConnectivityActivity() override { return ConnectivityManager::shared().shouldShowConnectivityActivity(); }
    bool shouldShowFocusActivity() override { return FocusManager::shared().shouldShowFocusActivity(); }
    bool isVolumeAllowed() override { return VolumeManager::shared().isAllowed(); }
    bool isBrightnessAllowed() override { return BrightnessManager::shared().isAllowed(); }
    bool shouldShowTimeToLeave() override { return CalendarManager::shared().shouldShowTimeToLeave(); }
    QVariant connectivityVirtualDevice() override { return ConnectivityManager::shared().virtualDeviceVariant(); }
    bool isMissionControlActive() override { return MissionControlManager::shared().isMissionControlActive(); }
    bool isLocked() override { return LockManager::shared().isLocked(); }

    bool undoLastEventDismissal() override { return CalendarManager::shared().undoLastDismissal(); }
    bool isCalendarShowingToday() override { return CalendarManager::shared().isShowingToday(); }
    bool isCalendarSelectedDateToday() override
    {
        return CalendarManager::shared().selectedDate() == QDate::currentDate();
    }
    void selectCalendarDate(const QDate& date) override { CalendarManager::shared().selectDate(date); }
    void refreshWeather(bool forCalendar) override { WeatherManager::shared().refreshWeather(forCalendar); }
    bool isNowPlayingAvailable() override { return MediaManager::shared().isNowPlayingAvailable(); }
    bool hasRelevantEventActivity() override { return CalendarManager::shared().hasRelevantEventActivity(); }

    bool isMediaPlaying() override { return MediaManager::shared().isPlaying(); }
    bool hasPreviousSkip() override { return MediaManager::shared().hasPreviousSkip(); }
    bool hasNextSkip() override { return MediaManager::shared().hasNextSkip(); }
    void previousTrack() override { MediaManager::shared().previousTrack(); }
    void nextTrack() override { MediaManager::shared().nextTrack(); }
    bool hasNextEventActivity() override { return CalendarManager::shared().nextEventActivity().has_value(); }
    void dismissNextEventActivity() override
    {
        if (const auto event = CalendarManager::shared().nextEventActivity()) CalendarManager::shared().dismissEvent(*event);
    }
};
}

NotchNeighbours& NotchNeighbours::shared()
{
    static SharedNotchNeighbours neighbours;
    return neighbours;
}
