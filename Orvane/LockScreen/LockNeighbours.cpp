/*
 * Gives the lock model its view of the rest of the application through one interface with two
 * implementations. The inert one answers with nothing and does nothing; the application one
 * forwards to the shared managers, looking them up at the time of each call. Each is a single
 * object handed out by reference, so what the application one remembers about sounds is shared by
 * all who use it.
 */
#include "Orvane/LockScreen/LockNeighbours.h"

#include "Orvane/App/ScreenManager.h"
#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/Hardware/SoundManager.h"
#include "Orvane/LockScreen/LockController.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Status/WallpaperChangeMonitor.h"
#include "Orvane/Status/WeatherManager.h"
#include "Platform/Screens/Screens.h"
#include "Runtime/Scheduler.h"

#include <QHash>

namespace {
// These answers steer the lock model onto its quiet paths: a null coordinator makes its notch
// methods return early, calendar status 0 is not the full access it asks for, and an empty
// brightness sample leaves the stored value unchanged.
class InertNeighbours final : public LockNeighbours {
public:
    NotchCoordinator* coordinator() override { return nullptr; }
    int calendarAuthorizationStatus() override { return 0; }
    bool isWeatherAuthorizedAlways() override { return false; }
    bool shouldShowUpcomingEventActivity() override { return false; }
    bool shouldShowNowPlaying() override { return false; }
    HelperProtocolProxy* helper() override { return nullptr; }
    void loadAlertSound(const QString&, const QString&) override {}
    void playAlertSound(const QString&) override {}
    void refreshNotches() override {}
    std::optional<bool> sampleWallpaperIsNearlyWhite(const ScreenInfo&, const QRectF&) override { return std::nullopt; }
    void showPanel() override {}
    void hidePanel() override {}
    void repositionPanel(const ScreenInfo&) override {}
};

class ApplicationNeighbours final : public LockNeighbours {
public:
    // The notch is set up by the screen observer; the lock model never makes it.
    NotchCoordinator* coordinator() override { return NotchCoordinator::sharedIfMade(); }
    int calendarAuthorizationStatus() override { return CalendarManager::shared().authorizationStatus(); }
    bool isWeatherAuthorizedAlways() override { return WeatherManager::shared().isAuthorized(); }
    bool shouldShowUpcomingEventActivity() override { return CalendarManager::shared().shouldShowUpcomingEventActivity(); }
    bool shouldShowNowPlaying() override { return MediaManager::shared().shouldShowNowPlaying(); }
    HelperProtocolProxy* helper() override
    {
        HelperLink* link = XPCManager::shared().connection();
        // A link whose owner is not verified is treated like no link, so the lock model sends it
        // no reports.
        return link && link->isOwnerVerified() ? link : nullptr;
    }
    // The sound player is made on the first play, not with the lock model: a model
    // that only answers questions (as most readers ask it) never makes it.
    void loadAlertSound(const QString& name, const QString& type) override { m_types.insert(name, type); }
    // Loads the sound just before playing it, using the type noted earlier, and does so on each
    // play. A name that was never noted is played without loading.
    void playAlertSound(const QString& name) override
    {
        auto& sounds = SoundManager::shared();
        if (m_types.contains(name)) sounds.loadAlertSound(name, m_types.value(name));
        sounds.playAlertSound(name);
    }
    void refreshNotches() override { ScreenManager::refreshNotches(); }
    std::optional<bool> sampleWallpaperIsNearlyWhite(const ScreenInfo& screen, const QRectF& rect) override
    {
        // The leading :: selects the free function; without it the name would find this method and
        // call itself.
        return ::sampleWallpaperIsNearlyWhite(screen, rect);
    }
    // The panel's work is a task of its own on the main thread.
    void showPanel() override
    {
        // The controller is looked up inside the task, so this call does not create it. Show and
        // hide go through the same scheduler.
        Scheduler::main().post([] { LockController::shared().show(); });
    }
    void hidePanel() override
    {
        Scheduler::main().post([] { LockController::shared().hide(); });
    }
    // Runs at once, unlike show and hide, so it can take effect ahead of one of those still
    // waiting.
    void repositionPanel(const ScreenInfo& screen) override { LockController::shared().reposition(screen); }

private:
    // Sound name to file type. Noting a name again replaces its type.
    QHash<QString, QString> m_types;
};
}

LockNeighbours& LockNeighbours::inert()
{
    // Created on the first call and kept until the program ends, so callers may hold the reference
    // but must not delete it.
    static InertNeighbours neighbours;
    return neighbours;
}

LockNeighbours& LockNeighbours::application()
{
    static ApplicationNeighbours neighbours;
    return neighbours;
}
