#pragma once

#include <QRectF>
#include <QString>

#include <optional>

class HelperProtocolProxy;
class NotchCoordinator;
struct ScreenInfo;

// What the lock model asks of the rest of the application: the notch, the
// calendar, weather and now-playing models, the helper link, the alert sounds,
// the wallpaper sampler and the lock-screen panel. The shared one reaches the
// application's own services; tests hand in their own.
class LockNeighbours {
public:
    virtual ~LockNeighbours() = default;

    // Null while the notch has not been set up.
    virtual NotchCoordinator* coordinator() = 0;
    virtual int calendarAuthorizationStatus() = 0;
    // Location access is "always" authorised.
    virtual bool isWeatherAuthorizedAlways() = 0;
    virtual bool shouldShowUpcomingEventActivity() = 0;
    virtual bool shouldShowNowPlaying() = 0;
    // Null without a link to a trusted helper.
    virtual HelperProtocolProxy* helper() = 0;
    virtual void loadAlertSound(const QString& name, const QString& type) = 0;
    virtual void playAlertSound(const QString& name) = 0;
    // Queues a pass of the notches' visibility.
    virtual void refreshNotches() = 0;
    virtual std::optional<bool> sampleWallpaperIsNearlyWhite(const ScreenInfo& screen, const QRectF& rect) = 0;
    // The lock-screen panel.
    virtual void showPanel() = 0;
    virtual void hidePanel() = 0;
    virtual void repositionPanel(const ScreenInfo& screen) = 0;

    // Answers nothing and does nothing: a lock model with no application around it.
    static LockNeighbours& inert();
    // The application's own services.
    static LockNeighbours& application();
};
