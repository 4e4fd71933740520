// The lock model's screen work: the widget layer shown and hidden, the widget
// report to the helper program, and the notch's hand-over to the lock activity.
#include "Orvane/LockScreen/LockManager.h"

#include "Orvane/LockScreen/LockNeighbours.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/LockScreenOverlay/LockScreenOverlay.h"
#include "Platform/Screens/Screens.h"
#include "Runtime/Animation.h"
#include "Runtime/Scheduler.h"
#include "Shared/HelperProtocol.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <utility>

// Decides when the widget layer appears above the lock screen and carries the change to the panel,
// the keep-awake hold, the helper program and the notches. Showing passes a row of checks, cancels
// a pending panel removal and sets the visible flag before asking for the hold. Hiding undoes this
// but leaves the panel up until the fade is over. The notch methods work through the coordinator,
// which may not exist, and do nothing without it.
Q_DECLARE_LOGGING_CATEGORY(lcLock)

namespace {
using LiveActivity = NotchController::LiveActivity;
constexpr double activityDuration = 0.35;
// Used for the fade and for the delay before the panel is removed, so the two end together.
constexpr double fadeDuration = 0.15;
// The calendar's full access and the location's "always" authorisation.
constexpr int calendarFullAccess = 3;
}

// Battery, connectivity, focus and now-playing need only their setting. Calendar and weather also
// need the system's permission, so either one switched on without it does not bring up the layer.
bool LockManager::isAnyWidgetAllowed() const
{
    if (m_settings.get(SettingsKeys::allowBatteryWidgetWhenLocked)
        || m_settings.get(SettingsKeys::allowConnectivityWidgetWhenLocked)
        || m_settings.get(SettingsKeys::allowFocusWidgetWhenLocked)
        || m_settings.get(SettingsKeys::allowNowPlayingWidgetWhenLocked))
        return true;
    if (m_settings.get(SettingsKeys::allowCalendarWidgetWhenLocked)
        && m_services.neighbours.calendarAuthorizationStatus() == calendarFullAccess)
        return true;
    return m_settings.get(SettingsKeys::allowWeatherWidgetWhenLocked)
        && m_services.neighbours.isWeatherAuthorizedAlways();
}

void LockManager::updateLockScreenVisibility()
{
    // Logged at most once per model, and only when locked: the exchange sits behind isLocked(), so
    // a call while unlocked does not use up the one message.
    if (!m_services.overlay.isSupported()) {
        // Drawing above the desktop's screen locker is never attempted.
        if (isLocked() && !std::exchange(m_loggedUnsupportedOverlay, true))
            qCInfo(lcLock, "The lock-screen widgets cannot be drawn above this desktop's screen locker");
        return;
    }
    // Repeated calls are harmless: a layer already visible is neither animated again nor given a
    // fresh keep-awake time.
    if (isVisible() || !isLocked()) return;
    if (!m_settings.get(SettingsKeys::showOnScreenSaver) && hasScreensaver()) return;
    if (!isAnyWidgetAllowed()) return;
    // A hide less than the fade ago still has its panel removal pending; left alone, it would take
    // down the panel shown below.
    m_hideDebounce.cancel();
    m_scheduler.post([self = QPointer(this)] {
        if (self) self->refreshLoginPreferences();
    });
    // Comes before startKeepAwake, which takes no hold while the layer is not visible.
    withAnimation(m_scheduler, Animation::easeOut(fadeDuration), [this] { m_isVisible.set(true); });
    m_services.neighbours.showPanel();
    startKeepAwake(QStringLiteral("Lock Screen"));
}

void LockManager::hideLockScreen()
{
    if (!isVisible()) return;
    m_hideDebounce.cancel();
    withAnimation(m_scheduler, Animation::easeOut(fadeDuration), [this] { m_isVisible.set(false); });
    setLockScreenWidgetNotificationVisible(false);
    stopKeepAwake();
    // The panel outlives the flag by the length of the fade, or the widgets would vanish at once.
    // Showing the layer again in that time cancels this.
    m_hideDebounce = m_scheduler.after(fadeDuration, [self = QPointer(this)] {
        if (self) self->m_services.neighbours.hidePanel();
    });
}

void LockManager::setLockScreenWidgetNotificationVisible(bool visible)
{
    // The helper hears only changes; asking for the state already stored sends nothing.
    if (visible == m_isLockScreenWidgetNotificationVisible) return;
    // Stored before sending, so a report that cannot be delivered is not repeated.
    m_isLockScreenWidgetNotificationVisible = visible;
    HelperProtocolProxy* helper = m_services.neighbours.helper();
    if (!helper) return;
    if (visible) helper->postLockScreenWidgetIsShown();
    else helper->postLockScreenWidgetIsHidden();
}

void LockManager::handleScreenParametersChange()
{
    // Without a main screen the panel stays where it was.
    if (const auto main = m_services.screens.mainScreen()) m_services.neighbours.repositionPanel(*main);
}

// The notch hand-over

void LockManager::placeActivity(int value, bool force)
{
    const auto activity = LiveActivity(value);
    NotchCoordinator* coordinator = m_services.neighbours.coordinator();
    if (!coordinator) return;
    // With all displays chosen, each controller the coordinator lists gets the activity; otherwise
    // it goes to a single notch.
    if (coordinator->showOnDisplay() == DisplayType::allDisplays) {
        for (NotchController* c : coordinator->controllers(true))
            c->setLiveActivity(true, activity, force, std::nullopt, std::nullopt, {}, activityDuration);
        return;
    }
    // A notch already showing this activity is preferred, so a repeated call updates it in place
    // and does not start a second one elsewhere.
    NotchController* target = nullptr;
    for (NotchController* c : coordinator->controllers(false)) {
        if (c->hasLiveActivity() && c->liveActivity() == activity) {
            target = c;
            break;
        }
    }
    // No notch shows it yet, so the coordinator picks one; it may have none to give.
    if (!target) target = coordinator->controller(std::nullopt, true);
    if (!target) return;
    target->setLiveActivity(true, activity, force, std::nullopt, std::nullopt, {}, activityDuration);
}

// Collapsing comes first, so the lock activity is placed after the open notches have been told to
// close. It is not forced, unlike the activities placed after unlocking.
void LockManager::presentLockActivity(bool collapsingExpanded)
{
    if (collapsingExpanded) collapseExpandedNotches();
    placeActivity(int(LiveActivity::isLocked), false);
}

void LockManager::collapseExpandedNotches()
{
    NotchCoordinator* coordinator = m_services.neighbours.coordinator();
    if (!coordinator) return;
    const auto all = coordinator->controllersByDisplayUUID();
    // Also true for an empty list, so having no notches ends here.
    if (std::none_of(all.begin(), all.end(), [](NotchController* c) { return c->isExpanded(); })) return;
    for (NotchController* c : coordinator->controllers(false))
        if (c->isExpanded()) c->setExpanded(false, true, false);
}

// Collapses the notches, then clears activities and notifications. Each of the two is cleared
// through the coordinator only if some notch has one, so idle notches get no needless animation.
void LockManager::resetNotchesForDisabledLayer()
{
    collapseExpandedNotches();
    NotchCoordinator* coordinator = m_services.neighbours.coordinator();
    if (!coordinator) return;
    const auto all = coordinator->controllersByDisplayUUID();
    if (std::any_of(all.begin(), all.end(), [](NotchController* c) { return c->hasLiveActivity(); }))
        coordinator->setLiveActivity(false, LiveActivity::none, false, std::nullopt, std::nullopt, {}, activityDuration);
    if (std::any_of(all.begin(), all.end(), [](NotchController* c) { return c->hasNotification(); }))
        coordinator->showNotification(false, NotchController::Notification::none, false, std::nullopt, {},
                                      activityDuration, 0);
}

// Takes back only the lock activity: if the coordinator's current activity is another one, it
// stays. Visibility is updated in both cases.
void LockManager::withdrawLockActivity()
{
    NotchCoordinator* coordinator = m_services.neighbours.coordinator();
    if (!coordinator) return;
    const auto all = coordinator->controllersByDisplayUUID();
    if (std::any_of(all.begin(), all.end(), [](NotchController* c) { return c->hasLiveActivity(); })
        && coordinator->liveActivity() == LiveActivity::isLocked)
        coordinator->setLiveActivity(false, LiveActivity::isLocked, false, std::nullopt, std::nullopt, {},
                                     activityDuration);
    coordinator->updateVisibility();
}

// A notch may hold the lock activity as its hidden one, which withdrawLockActivity does not look
// at. Other hidden activities are left alone.
void LockManager::clearHiddenLockActivity()
{
    NotchCoordinator* coordinator = m_services.neighbours.coordinator();
    if (!coordinator) return;
    for (NotchController* c : coordinator->controllersByDisplayUUID())
        if (c->hiddenLiveActivityForSpaceContext() == LiveActivity::isLocked)
            c->setHiddenLiveActivityForSpaceContext(LiveActivity::none);
}

// Picks what follows the lock activity, in order: an upcoming event, then now playing unless it
// was dismissed, then nothing. With both an event and music the event wins.
void LockManager::restoreActivityAfterUnlock()
{
    NotchCoordinator* coordinator = m_services.neighbours.coordinator();
    if (!coordinator) return;
    if (m_services.neighbours.shouldShowUpcomingEventActivity()) {
        placeActivity(int(LiveActivity::isCalendar), true);
    } else if (m_services.neighbours.shouldShowNowPlaying() && !coordinator->isNowPlayingDismissed()) {
        placeActivity(int(LiveActivity::isPlaying), true);
    } else {
        coordinator->setLiveActivity(false, LiveActivity::none, false, std::nullopt, std::nullopt, {},
                                     activityDuration);
    }
}

void LockManager::updateNotchVisibility()
{
    if (NotchCoordinator* coordinator = m_services.neighbours.coordinator()) coordinator->updateVisibility();
}
