#include "Orvane/Notch/NotchController.h"

#include "Orvane/Effects/MaterialLuminanceAggregator.h"
#include "Orvane/App/SpaceManager.h"
#include "Orvane/Notch/NotchBackdropPanel.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Notch/NotchNeighbours.h"
#include "Orvane/Notch/NotchPanel.h"
#include "Orvane/Notch/NotchSwipeMonitor.h"
#include "Orvane/Settings/DisplayIdentification.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <algorithm>
#include <cmath>

const char* caseName(NotchSwipeDirection direction)
{
    switch (direction) {
    case NotchSwipeDirection::left: return "left";
    case NotchSwipeDirection::right: return "right";
    case NotchSwipeDirection::up: return "up";
    case NotchSwipeDirection::down: return "down";
    }
    return "left";
}

NotchController::NotchController(const QString& displayUUID, const NotchEnvironment& environment,
                                 NotchCoordinator* coordinator, QObject* parent)
    : QObject(parent)
    , m_env(environment)
    , m_coordinator(coordinator)
    , m_displayUUID(displayUUID)
{
    // The space exists from the start, empty; the panels join it when they are built.
    m_space = std::make_shared<SpaceManager>(400);
    m_startedHorizontalSwipe.set(Clock::main().now());

    const ExpandedActivity idle = effectiveIdleActivity();
    if (idle != ExpandedActivity::nowPlaying) setExpandedActivity(idle);

    m_swipeMonitor = std::make_unique<NotchSwipeMonitor>(this, 3.5);
    m_backdropLuminanceAggregator = new MaterialLuminanceAggregator(this);
    watchDrawnMetricInputs();
}

// Releasing a controller tears nothing down by itself (its owner disables it
// first); the panels and monitors it still owns simply go with it.
NotchController::~NotchController() = default;

void NotchController::setSpace(std::shared_ptr<SpaceManager> space)
{
    if (space == m_space) return;
    m_space = std::move(space);
    emit spaceChanged();
}

void NotchController::setNotificationContext(std::optional<NotificationContext> context)
{
    m_notificationContext = std::move(context);
    emit notificationContextChanged();
}

// settings

bool NotchController::hideFromScreenCapture() const { return m_env.settings.get(SettingsKeys::hideFromScreenCapture); }
bool NotchController::forceSimulatedNotch() const { return m_env.settings.get(SettingsKeys::forceSimulatedNotch); }
// The size adjustments are set within ±2 pt; a damaged stored value must not
// give the hit regions a size other than the one the notch is drawn at.
double NotchController::clampedAdjustment(double points)
{
    return std::isfinite(points) ? std::clamp(points, -2.0, 2.0) : 0.0;
}
double NotchController::notchAdjustedWidth() const
{
    return clampedAdjustment(m_env.settings.get(SettingsKeys::notchAdjustedWidth));
}
double NotchController::notchAdjustedHeight() const
{
    return clampedAdjustment(m_env.settings.get(SettingsKeys::notchAdjustedHeight));
}
bool NotchController::enableBrightness() const { return m_env.settings.get(SettingsKeys::enableBrightness); }
bool NotchController::enableVolume() const { return m_env.settings.get(SettingsKeys::enableVolume); }
bool NotchController::enableCalendarQuickPeek() const { return m_env.settings.get(SettingsKeys::enableCalendarQuickPeek); }
bool NotchController::showWeatherOnEmptyDay() const { return m_env.settings.get(SettingsKeys::showWeatherOnEmptyDay); }
bool NotchController::enableNowPlaying() const { return m_env.settings.get(SettingsKeys::enableNowPlaying); }
bool NotchController::enableQuickPeek() const { return m_env.settings.get(SettingsKeys::enableQuickPeek); }
bool NotchController::enableLockScreen() const { return m_env.settings.get(SettingsKeys::enableLockScreen); }
bool NotchController::enableHaptics() const { return m_env.settings.get(SettingsKeys::enableHaptics); }
bool NotchController::allowNowPlayingWidgetWhenLocked() const
{
    return m_env.settings.get(SettingsKeys::allowNowPlayingWidgetWhenLocked);
}
bool NotchController::mostRecentActivity() const { return m_env.settings.get(SettingsKeys::mostRecentActivity); }
ExpandedActivity NotchController::idleActivity() const { return m_env.settings.get(SettingsKeys::idleActivity); }
void NotchController::setIdleActivity(ExpandedActivity activity) { m_env.settings.set(SettingsKeys::idleActivity, activity); }
bool NotchController::forceEnableActivity() const { return m_env.settings.get(SettingsKeys::forceEnableActivity); }
bool NotchController::swipeToCycleActivity() const { return m_env.settings.get(SettingsKeys::swipeToCycleActivity); }
bool NotchController::swipeToDismiss() const { return m_env.settings.get(SettingsKeys::swipeToDismiss); }
bool NotchController::swipeToSkip() const { return m_env.settings.get(SettingsKeys::swipeToSkip); }
bool NotchController::swipeToToggle() const { return m_env.settings.get(SettingsKeys::swipeToToggle); }

// screen and base geometry

std::optional<ScreenInfo> NotchController::screen() const
{
    return DisplayIdentification::screen(m_env.screens, std::optional<QString>(m_displayUUID));
}

bool NotchController::screenHasNotch(const ScreenInfo& s)
{
    return s.safeAreaTop > 0 && s.auxiliaryTopLeftArea && s.auxiliaryTopRightArea && !s.auxiliaryTopLeftArea->isEmpty()
        && !s.auxiliaryTopRightArea->isEmpty();
}

bool NotchController::hasNotch() const
{
    const auto s = screen();
    return s && screenHasNotch(*s);
}

bool NotchController::hasSimulatedNotch() const
{
    const auto s = screen();
    return s && !screenHasNotch(*s) && forceSimulatedNotch();
}

bool NotchController::isNotchStyled() const
{
    const auto s = screen();
    return s && (screenHasNotch(*s) || forceSimulatedNotch());
}

NotchGeometry NotchController::notchGeometry(const ScreenInfo& s, bool force)
{
    if (screenHasNotch(s)) {
        const double w = s.frame.width() - s.auxiliaryTopLeftArea->width() - s.auxiliaryTopRightArea->width();
        const double h = s.safeAreaTop;
        return {w, h, w + 160 <= 345 ? 345 : w + 160, h + 142 <= 175 ? 175 : h + 142};
    }
    const double menuBar = (s.frame.y() + s.frame.height()) - (s.visibleFrame.y() + s.visibleFrame.height());
    const bool hasMenuBar = menuBar > 0;
    if (force) return {140, hasMenuBar ? menuBar - 1 : 24, 345, 175};
    return {74, hasMenuBar ? menuBar - 5.5 : 19.5, 321, 175};
}

void NotchController::updateNotchGeometry(const ScreenInfo& s)
{
    const NotchGeometry g = notchGeometry(s, forceSimulatedNotch());
    setNotchWidth(g.width);
    setNotchHeight(g.height);
    setNotchExpandedWidth(g.expandedWidth);
    setNotchExpandedHeight(g.expandedHeight);
}

// drawn metrics

double NotchController::notificationExtraWidth() const
{
    const bool styled = isNotchStyled();
    switch (notification()) {
    case Notification::isCharging:
    case Notification::isLowBattery:
    case Notification::isLowPowerMode: return styled ? 168 : 156;
    case Notification::didConnectAirPods:
    case Notification::isLowAirPodsBattery:
    case Notification::isFocus:
    case Notification::timeToLeave: return styled ? 74 : 62;
    case Notification::didChangeVolume:
    case Notification::didChangeBrightness: return styled ? 184 : 172;
    case Notification::none: return 0;
    }
    return 0;
}

double NotchController::liveActivityExtraWidth() const
{
    const LiveActivity activity = liveActivity();
    if (activity == LiveActivity::none) return 0;
    if (isNotchStyled()) return 74;
    return activity == LiveActivity::isLocked ? 74 - 28 : 74 - 12;
}

double NotchController::quickPeekExtraWidth() const
{
    const QuickPeek peek = quickPeek();
    const double extra = (peek == QuickPeek::isCalendar || peek == QuickPeek::isPlaying) ? 74 : 0;
    if (isNotchStyled()) return extra;
    return std::max(0.0, extra - 12);
}

double NotchController::effectiveWidthAdjustment(const NotchMetricInputs& inputs) const
{
    return hasNotch() ? inputs.adjustedWidth : 0;
}

double NotchController::effectiveHeightAdjustment(const NotchMetricInputs& inputs) const
{
    return hasNotch() ? inputs.adjustedHeight : 0;
}

bool NotchController::restorableDismissedActivity() const
{
    // Newest first; the first entry that counts decides.
    for (auto it = dismissedLiveActivityStack.crbegin(); it != dismissedLiveActivityStack.crend(); ++it) {
        if (*it == LiveActivity::isCalendar && m_env.neighbours.hasDismissedEventSignatures()
            && liveActivity() != LiveActivity::isCalendar)
            return true;
        if (*it == LiveActivity::isPlaying && m_env.neighbours.shouldShowNowPlaying()
            && liveActivity() != LiveActivity::isPlaying)
            return true;
    }
    return false;
}

bool NotchController::pullDownPreview(const NotchMetricInputs& inputs) const
{
    if (!inputs.swipeToToggle || gestureVerticalDirection() != NotchSwipeDirection::down || isWidening()) return false;
    const bool pendingRestore = inputs.swipeToDismiss
        && (restorableDismissedActivity()
            || (!hasLiveActivity() && preferredLiveActivity() != LiveActivity::none));
    return !pendingRestore;
}

double NotchController::currentWidth(const NotchMetricInputs& inputs) const
{
    if (isExpanded()) return notchExpandedWidth();
    double width = notchWidth();
    if (hasSimulatedNotch() && !isVisible()) width -= 48;
    if (hasNotification()) width += notificationExtraWidth();
    if (hasLiveActivity()) width += liveActivityExtraWidth();
    else if (isQuickPeeking()) width += quickPeekExtraWidth();

    const NotchSwipeDirection direction = gestureVerticalDirection();
    bool narrowedByPull = false;
    if (inputs.swipeToDismiss) {
        if (direction == NotchSwipeDirection::up && !isExpanding() && !isCollapsing() && !isQuickPeeking()) {
            width += gestureVerticalScroll();
        } else if (direction == NotchSwipeDirection::down && hasLiveActivity() && restorableDismissedActivity()) {
            width -= gestureVerticalScroll();
            narrowedByPull = true;
        }
    }
    if (!narrowedByPull && inputs.swipeToToggle && direction == NotchSwipeDirection::down)
        width += gestureVerticalScroll() * (isNotchStyled() ? 1.0 : 0.9);
    return width + effectiveWidthAdjustment(inputs);
}

double NotchController::currentHeight(const NotchMetricInputs& inputs) const
{
    if (isExpanded()) {
        const bool outputPane = hasOutput() && expandedActivity() == ExpandedActivity::nowPlaying;
        return notchExpandedHeight() + (outputPane ? 32 : 0);
    }
    double height = notchHeight();
    if (isQuickPeeking()) {
        const double extra = quickPeek() == QuickPeek::isAdjusting ? 36.8 : 32;
        const double p = isQuickPeekSwiping() ? 0.35 * gestureVerticalProgress() : 0;
        height += extra * (1 - p);
    }
    if (pullDownPreview(inputs)) height += gestureVerticalScroll() * (isNotchStyled() ? 0.75 : 0.65);
    return height + effectiveHeightAdjustment(inputs);
}

double NotchController::currentTopCornerRadius(const NotchMetricInputs& inputs) const
{
    const bool content = hasNotification() || hasLiveActivity() || isQuickPeeking();
    double radius = content ? 8 : 5;
    if (isExpanded() && usesExpandedCornerRadius()) return radius + 12;
    if (pullDownPreview(inputs)) radius += 2 * gestureVerticalProgress();
    return radius;
}

double NotchController::currentCornerRadius(const NotchMetricInputs& inputs) const
{
    const bool content = hasNotification() || hasLiveActivity() || isQuickPeeking();
    double radius = content ? 11.5 : 10;
    if (isExpanded() && usesExpandedCornerRadius()) return radius + 24;
    if (isQuickPeeking()) radius += 8;
    if (pullDownPreview(inputs)) radius += 3 * gestureVerticalProgress();
    return radius;
}

double NotchController::shadowOpacity(const NotchMetricInputs& inputs) const
{
    if (!isElevated() && !isQuickPeeking()) return 0;
    if (isExpanded()) return 0.6;
    return pullDownPreview(inputs) ? 0.4 + 0.125 * gestureVerticalProgress() : 0.4;
}

double NotchController::shadowRadius(const NotchMetricInputs& inputs) const
{
    if (!isElevated() && !isQuickPeeking()) return 0;
    if (isExpanded()) return 20;
    return pullDownPreview(inputs) ? 16 + 4 * gestureVerticalProgress() : 16;
}

double NotchController::shadowOffsetY(const NotchMetricInputs& inputs) const
{
    if (!isElevated() && !isQuickPeeking()) return 0;
    if (isExpanded()) return 6;
    return pullDownPreview(inputs) ? 2 + 0.5 * gestureVerticalProgress() : 2;
}

bool NotchController::isFullyExpanded() const { return isExpanded() && !isExpanding() && !isCollapsing(); }

NotchMetricInputs NotchController::viewMetricInputs() const
{
    const bool notched = hasNotch();
    return {swipeToDismiss(), swipeToToggle(), notched ? notchAdjustedWidth() : 0, notched ? notchAdjustedHeight() : 0};
}

NotchMetricInputs NotchController::hitRegionMetricInputs() const
{
    return {false, false, notchAdjustedWidth(), notchAdjustedHeight()};
}

void NotchController::watchDrawnMetricInputs()
{
    const auto changed = [this] { emit drawnMetricsChanged(); };
    for (auto signal : {&NotchController::isExpandedChanged, &NotchController::isExpandingChanged,
                        &NotchController::isCollapsingChanged, &NotchController::isVisibleChanged,
                        &NotchController::isElevatedChanged, &NotchController::isQuickPeekingChanged,
                        &NotchController::isQuickPeekSwipingChanged, &NotchController::isWideningChanged,
                        &NotchController::usesExpandedCornerRadiusChanged, &NotchController::hasNotificationChanged,
                        &NotchController::hasLiveActivityChanged, &NotchController::hasOutputChanged,
                        &NotchController::notificationChanged, &NotchController::liveActivityChanged,
                        &NotchController::quickPeekChanged, &NotchController::expandedActivityChanged,
                        &NotchController::gestureVerticalDirectionChanged, &NotchController::gestureVerticalScrollChanged,
                        &NotchController::gestureVerticalProgressChanged, &NotchController::notchWidthChanged,
                        &NotchController::notchHeightChanged, &NotchController::notchExpandedWidthChanged,
                        &NotchController::notchExpandedHeightChanged})
        connect(this, signal, this, changed);
    const auto settingChanged = [changed](auto, auto) { changed(); };
    m_env.settings.subscribe(SettingsKeys::forceSimulatedNotch, this, settingChanged);
    m_env.settings.subscribe(SettingsKeys::notchAdjustedWidth, this, settingChanged);
    m_env.settings.subscribe(SettingsKeys::notchAdjustedHeight, this, settingChanged);
    m_env.settings.subscribe(SettingsKeys::swipeToDismiss, this, settingChanged);
    m_env.settings.subscribe(SettingsKeys::swipeToToggle, this, settingChanged);
    connect(&m_env.screens, &Screens::screenParametersChanged, this, changed);

    // The notch panel takes the pointer only where the notch is.
    connect(this, &NotchController::drawnMetricsChanged, this, &NotchController::updatePointerMask);
    connect(this, &NotchController::isEnabledChanged, this, &NotchController::updatePointerMask);
    connect(this, &NotchController::isHiddenChanged, this, &NotchController::updatePointerMask);
}

// swipe region

QRectF NotchController::swipeRegion() const
{
    const auto s = screen();
    if (!isEnabled() || isHidden() || !s) return {};
    const NotchMetricInputs inputs = hitRegionMetricInputs();
    const bool styled = screenHasNotch(*s) || forceSimulatedNotch();
    const bool expandedCase = isExpanded() || isExpanding() || isCollapsing();

    double width = expandedCase ? notchExpandedWidth() : currentWidth(inputs);
    if (styled) width += 2 * currentTopCornerRadius(inputs);

    double height;
    if (expandedCase)
        height = notchExpandedHeight() + (hasOutput() && expandedActivity() == ExpandedActivity::nowPlaying ? 32 : 0);
    else height = currentHeight(inputs);
    if (!styled) height += 2.5;

    const QRectF frame = s->frame;
    return QRectF(frame.center().x() - width / 2, frame.y() + frame.height() - height, width, height);
}

void NotchController::cancelSwipeResetTasks()
{
    progressDebounce.cancel();
    swipeResetDebounce.cancel();
    quickPeekResetDebounce.cancel();
    progressDebounce = {};
    swipeResetDebounce = {};
    quickPeekResetDebounce = {};
}

// case names (the simulator's State)

const char* NotchController::caseName(Notification value)
{
    switch (value) {
    case Notification::isCharging: return "isCharging";
    case Notification::isLowBattery: return "isLowBattery";
    case Notification::isLowPowerMode: return "isLowPowerMode";
    case Notification::didConnectAirPods: return "didConnectAirPods";
    case Notification::isLowAirPodsBattery: return "isLowAirPodsBattery";
    case Notification::isFocus: return "isFocus";
    case Notification::didChangeVolume: return "didChangeVolume";
    case Notification::didChangeBrightness: return "didChangeBrightness";
    case Notification::timeToLeave: return "timeToLeave";
    case Notification::none: return "none";
    }
    return "none";
}

const char* NotchController::caseName(LiveActivity value)
{
    switch (value) {
    case LiveActivity::none: return "none";
    case LiveActivity::isLocked: return "isLocked";
    case LiveActivity::isAdjusting: return "isAdjusting";
    case LiveActivity::isCalendar: return "isCalendar";
    case LiveActivity::isPlaying: return "isPlaying";
    }
    return "none";
}

const char* NotchController::caseName(QuickPeek value)
{
    switch (value) {
    case QuickPeek::none: return "none";
    case QuickPeek::isAdjusting: return "isAdjusting";
    case QuickPeek::isCalendar: return "isCalendar";
    case QuickPeek::isPlaying: return "isPlaying";
    }
    return "none";
}
