#pragma once

#include "Orvane/Notch/NotchSwipeDirection.h"
#include "Orvane/Settings/SettingsEnums.h"
#include "Platform/Screens/Screens.h"
#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class MaterialLuminanceAggregator;
class QMenu;
struct InputEvent;
class NotchBackdropPanel;
class NotchCoordinator;
class NotchNeighbours;
class NotchPanel;
class NotchSwipeMonitor;
class Scheduler;
class SettingsStore;
class SpaceManager;
struct NotchSwipes;

// The base sizes of a display's notch, in points.
struct NotchGeometry {
    double width = 0;
    double height = 0;
    double expandedWidth = 0;
    double expandedHeight = 0;
    bool operator==(const NotchGeometry&) const = default;
};

// What a reader of the drawn metrics passes in: the views their own swipe
// settings and adjustments, the hit regions both swipe settings off.
struct NotchMetricInputs {
    bool swipeToDismiss = false;
    bool swipeToToggle = false;
    double adjustedWidth = 0;
    double adjustedHeight = 0;
};

// The collaborators of every controller; the coordinator hands its own down.
struct NotchEnvironment {
    Scheduler& scheduler;
    Screens& screens;
    SettingsStore& settings;
    NotchNeighbours& neighbours;
};

// The per-display state of the notch: its panels, every flag and value the notch
// views draw from, and the bookkeeping of its deferred transitions. Only the
// coordinator creates controllers, and it disables one before dropping it.
class NotchController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Controllers come from the notch coordinator")
    Q_PROPERTY(QString displayUUID READ displayUUID CONSTANT)
    // Drawn metrics as the views read them (their swipe settings and adjustments).
    Q_PROPERTY(double drawnWidth READ drawnWidth NOTIFY drawnMetricsChanged)
    Q_PROPERTY(double drawnHeight READ drawnHeight NOTIFY drawnMetricsChanged)
    Q_PROPERTY(double drawnTopCornerRadius READ drawnTopCornerRadius NOTIFY drawnMetricsChanged)
    Q_PROPERTY(double drawnCornerRadius READ drawnCornerRadius NOTIFY drawnMetricsChanged)
    Q_PROPERTY(double drawnShadowOpacity READ drawnShadowOpacity NOTIFY drawnMetricsChanged)
    Q_PROPERTY(double drawnShadowRadius READ drawnShadowRadius NOTIFY drawnMetricsChanged)
    Q_PROPERTY(double drawnShadowOffsetY READ drawnShadowOffsetY NOTIFY drawnMetricsChanged)
    Q_PROPERTY(bool isNotchStyled READ isNotchStyled NOTIFY drawnMetricsChanged)
    Q_PROPERTY(quint64 backdropLumaGeneration READ backdropLumaGeneration NOTIFY backdropLumaGenerationChanged)
    Q_PROPERTY(bool isHidden READ isHidden NOTIFY isHiddenChanged)
    Q_PROPERTY(bool animateNonNotchCutoutTransition READ animateNonNotchCutoutTransition WRITE setAnimateNonNotchCutoutTransition NOTIFY animateNonNotchCutoutTransitionChanged)
    Q_PROPERTY(QDateTime topEdgeOpenStartedAt READ topEdgeOpenStartedAt NOTIFY topEdgeOpenStartedAtChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(bool isMouseInside READ isMouseInside WRITE setIsMouseInside NOTIFY isMouseInsideChanged)
    Q_PROPERTY(bool isMouseInsideLeftContent READ isMouseInsideLeftContent WRITE setIsMouseInsideLeftContent NOTIFY isMouseInsideLeftContentChanged)
    Q_PROPERTY(bool isMouseInsideRightContent READ isMouseInsideRightContent WRITE setIsMouseInsideRightContent NOTIFY isMouseInsideRightContentChanged)
    Q_PROPERTY(bool isElevated READ isElevated WRITE setIsElevated NOTIFY isElevatedChanged)
    Q_PROPERTY(bool isPressed READ isPressed NOTIFY isPressedChanged)
    Q_PROPERTY(bool isQuickPeeking READ isQuickPeeking NOTIFY isQuickPeekingChanged)
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY isExpandedChanged)
    Q_PROPERTY(bool isExpanding READ isExpanding NOTIFY isExpandingChanged)
    Q_PROPERTY(bool isCollapsing READ isCollapsing NOTIFY isCollapsingChanged)
    Q_PROPERTY(bool usesExpandedCornerRadius READ usesExpandedCornerRadius NOTIFY usesExpandedCornerRadiusChanged)
    Q_PROPERTY(bool isWidening READ isWidening NOTIFY isWideningChanged)
    Q_PROPERTY(bool isAdjusting READ isAdjusting NOTIFY isAdjustingChanged)
    Q_PROPERTY(bool hasProgressiveBlur READ hasProgressiveBlur NOTIFY hasProgressiveBlurChanged)
    Q_PROPERTY(bool hasExpandedBackdropLuma READ hasExpandedBackdropLuma NOTIFY hasExpandedBackdropLumaChanged)
    Q_PROPERTY(bool hasNotification READ hasNotification NOTIFY hasNotificationChanged)
    Q_PROPERTY(bool hasLiveActivity READ hasLiveActivity NOTIFY hasLiveActivityChanged)
    Q_PROPERTY(bool hasOutput READ hasOutput NOTIFY hasOutputChanged)
    Q_PROPERTY(NotchController::Notification notification READ notification NOTIFY notificationChanged)
    Q_PROPERTY(NotchController::Notification notificationIntent READ notificationIntent NOTIFY notificationIntentChanged)
    Q_PROPERTY(NotchController::LiveActivity liveActivity READ liveActivity NOTIFY liveActivityChanged)
    Q_PROPERTY(NotchController::LiveActivity liveActivityIntent READ liveActivityIntent NOTIFY liveActivityIntentChanged)
    Q_PROPERTY(NotchController::QuickPeek quickPeek READ quickPeek NOTIFY quickPeekChanged)
    Q_PROPERTY(quint64 expandedActivityTransitionNonce READ expandedActivityTransitionNonce NOTIFY expandedActivityTransitionNonceChanged)
    Q_PROPERTY(quint64 controlStripSnapshotRefreshNonce READ controlStripSnapshotRefreshNonce NOTIFY controlStripSnapshotRefreshNonceChanged)
    Q_PROPERTY(ExpandedActivity expandedActivity READ expandedActivity NOTIFY expandedActivityChanged)
    Q_PROPERTY(double notchWidth READ notchWidth NOTIFY notchWidthChanged)
    Q_PROPERTY(double notchHeight READ notchHeight NOTIFY notchHeightChanged)
    Q_PROPERTY(double notchExpandedWidth READ notchExpandedWidth NOTIFY notchExpandedWidthChanged)
    Q_PROPERTY(double notchExpandedHeight READ notchExpandedHeight NOTIFY notchExpandedHeightChanged)
    Q_PROPERTY(QDateTime lastAdjustment READ lastAdjustment NOTIFY lastAdjustmentChanged)
    Q_PROPERTY(bool shouldResetSwipes READ shouldResetSwipes WRITE setShouldResetSwipes NOTIFY shouldResetSwipesChanged)
    Q_PROPERTY(double mediaKeyStretchMaxScroll READ mediaKeyStretchMaxScroll WRITE setMediaKeyStretchMaxScroll NOTIFY mediaKeyStretchMaxScrollChanged)
    Q_PROPERTY(double mediaKeyEdgeScroll READ mediaKeyEdgeScroll NOTIFY mediaKeyEdgeScrollChanged)
    Q_PROPERTY(NotchSwipeDirection mediaKeyEdgeDirection READ mediaKeyEdgeDirection NOTIFY mediaKeyEdgeDirectionChanged)
    Q_PROPERTY(double gestureHorizontalScroll READ gestureHorizontalScroll NOTIFY gestureHorizontalScrollChanged)
    Q_PROPERTY(double gestureHorizontalProgress READ gestureHorizontalProgress NOTIFY gestureHorizontalProgressChanged)
    Q_PROPERTY(NotchSwipeDirection gestureHorizontalDirection READ gestureHorizontalDirection NOTIFY gestureHorizontalDirectionChanged)
    Q_PROPERTY(bool hasPassedHorizontalSwipeThreshold READ hasPassedHorizontalSwipeThreshold NOTIFY hasPassedHorizontalSwipeThresholdChanged)
    Q_PROPERTY(QDateTime startedHorizontalSwipe READ startedHorizontalSwipe NOTIFY startedHorizontalSwipeChanged)
    Q_PROPERTY(double gestureVerticalScroll READ gestureVerticalScroll NOTIFY gestureVerticalScrollChanged)
    Q_PROPERTY(double gestureVerticalProgress READ gestureVerticalProgress NOTIFY gestureVerticalProgressChanged)
    Q_PROPERTY(NotchSwipeDirection gestureVerticalDirection READ gestureVerticalDirection NOTIFY gestureVerticalDirectionChanged)
    Q_PROPERTY(bool hasTriggeredVerticalSwipeAction READ hasTriggeredVerticalSwipeAction NOTIFY hasTriggeredVerticalSwipeActionChanged)
    Q_PROPERTY(bool cycleSwipeReadyOnRelease READ cycleSwipeReadyOnRelease NOTIFY cycleSwipeReadyOnReleaseChanged)
    Q_PROPERTY(bool hasTriggeredCycleThresholdHaptic READ hasTriggeredCycleThresholdHaptic NOTIFY hasTriggeredCycleThresholdHapticChanged)
    Q_PROPERTY(bool isSwiping READ isSwiping NOTIFY isSwipingChanged)
    Q_PROPERTY(bool isQuickPeekSwiping READ isQuickPeekSwiping NOTIFY isQuickPeekSwipingChanged)
    Q_PROPERTY(bool isCollapsingSwipe READ isCollapsingSwipe NOTIFY isCollapsingSwipeChanged)
    Q_PROPERTY(NotchController::LiveActivity hiddenLiveActivityForSpaceContext READ hiddenLiveActivityForSpaceContext NOTIFY hiddenLiveActivityForSpaceContextChanged)

public:
    enum class Notification {
        isCharging, isLowBattery, isLowPowerMode, didConnectAirPods, isLowAirPodsBattery,
        isFocus, didChangeVolume, didChangeBrightness, timeToLeave, none
    };
    Q_ENUM(Notification)
    enum class LiveActivity { none, isLocked, isAdjusting, isCalendar, isPlaying };
    Q_ENUM(LiveActivity)
    enum class QuickPeek { none, isAdjusting, isCalendar, isPlaying };
    Q_ENUM(QuickPeek)

    // Captured when a notification shows, so its view keeps drawing the device
    // that caused it. The device snapshot is the connectivity service's value.
    struct NotificationContext {
        Notification type = Notification::none;
        QVariant deviceSnapshot;
    };

    // `coordinator` is null for a detached controller, which is never enabled.
    NotchController(const QString& displayUUID, const NotchEnvironment& environment,
                    NotchCoordinator* coordinator = nullptr, QObject* parent = nullptr);
    ~NotchController() override;

    const QString& displayUUID() const { return m_displayUUID; }

    // observable state
    quint64 backdropLumaGeneration() const { return m_backdropLumaGeneration.value(); }
    void setBackdropLumaGeneration(quint64 value) { m_backdropLumaGeneration.set(value); }
    bool isHidden() const { return m_isHidden.value(); }
    void setIsHidden(bool value) { m_isHidden.set(value); }
    bool animateNonNotchCutoutTransition() const { return m_animateNonNotchCutoutTransition.value(); }
    void setAnimateNonNotchCutoutTransition(bool value) { m_animateNonNotchCutoutTransition.set(value); }
    QDateTime topEdgeOpenStartedAt() const { return m_topEdgeOpenStartedAt.value(); }
    void setTopEdgeOpenStartedAt(const QDateTime& value) { m_topEdgeOpenStartedAt.set(value); }
    bool isEnabled() const { return m_isEnabled.value(); }
    void setIsEnabled(bool value) { m_isEnabled.set(value); }
    bool isVisible() const { return m_isVisible.value(); }
    void setIsVisible(bool value) { m_isVisible.set(value); }
    bool isMouseInside() const { return m_isMouseInside.value(); }
    void setIsMouseInside(bool value) { m_isMouseInside.set(value); }
    bool isMouseInsideLeftContent() const { return m_isMouseInsideLeftContent.value(); }
    void setIsMouseInsideLeftContent(bool value) { m_isMouseInsideLeftContent.set(value); }
    bool isMouseInsideRightContent() const { return m_isMouseInsideRightContent.value(); }
    void setIsMouseInsideRightContent(bool value) { m_isMouseInsideRightContent.set(value); }
    bool isElevated() const { return m_isElevated.value(); }
    void setIsElevated(bool value) { m_isElevated.set(value); }
    bool isPressed() const { return m_isPressed.value(); }
    void setIsPressed(bool value) { m_isPressed.set(value); }
    bool isQuickPeeking() const { return m_isQuickPeeking.value(); }
    void setIsQuickPeeking(bool value) { m_isQuickPeeking.set(value); }
    bool isExpanded() const { return m_isExpanded.value(); }
    void setIsExpanded(bool value) { m_isExpanded.set(value); }
    bool isExpanding() const { return m_isExpanding.value(); }
    void setIsExpanding(bool value) { m_isExpanding.set(value); }
    bool isCollapsing() const { return m_isCollapsing.value(); }
    void setIsCollapsing(bool value) { m_isCollapsing.set(value); }
    bool usesExpandedCornerRadius() const { return m_usesExpandedCornerRadius.value(); }
    void setUsesExpandedCornerRadius(bool value) { m_usesExpandedCornerRadius.set(value); }
    bool isWidening() const { return m_isWidening.value(); }
    void setIsWidening(bool value) { m_isWidening.set(value); }
    bool isAdjusting() const { return m_isAdjusting.value(); }
    void setIsAdjusting(bool value) { m_isAdjusting.set(value); }
    bool hasProgressiveBlur() const { return m_hasProgressiveBlur.value(); }
    void setHasProgressiveBlur(bool value) { m_hasProgressiveBlur.set(value); }
    bool hasExpandedBackdropLuma() const { return m_hasExpandedBackdropLuma.value(); }
    void setHasExpandedBackdropLuma(bool value) { m_hasExpandedBackdropLuma.set(value); }
    bool hasNotification() const { return m_hasNotification.value(); }
    void setHasNotification(bool value) { m_hasNotification.set(value); }
    bool hasLiveActivity() const { return m_hasLiveActivity.value(); }
    void setHasLiveActivity(bool value) { m_hasLiveActivity.set(value); }
    bool hasOutput() const { return m_hasOutput.value(); }
    void setHasOutput(bool value) { m_hasOutput.set(value); }
    Notification notification() const { return m_notification.value(); }
    void setNotification(Notification value) { m_notification.set(value); }
    Notification notificationIntent() const { return m_notificationIntent.value(); }
    void setNotificationIntent(Notification value) { m_notificationIntent.set(value); }
    LiveActivity liveActivity() const { return m_liveActivity.value(); }
    void setLiveActivity(LiveActivity value) { m_liveActivity.set(value); }
    LiveActivity liveActivityIntent() const { return m_liveActivityIntent.value(); }
    void setLiveActivityIntent(LiveActivity value) { m_liveActivityIntent.set(value); }
    QuickPeek quickPeek() const { return m_quickPeek.value(); }
    void setQuickPeek(QuickPeek value) { m_quickPeek.set(value); }
    quint64 expandedActivityTransitionNonce() const { return m_expandedActivityTransitionNonce.value(); }
    void setExpandedActivityTransitionNonce(quint64 value) { m_expandedActivityTransitionNonce.set(value); }
    quint64 controlStripSnapshotRefreshNonce() const { return m_controlStripSnapshotRefreshNonce.value(); }
    void setControlStripSnapshotRefreshNonce(quint64 value) { m_controlStripSnapshotRefreshNonce.set(value); }
    ExpandedActivity expandedActivity() const { return m_expandedActivity.value(); }
    void setExpandedActivity(ExpandedActivity value) { m_expandedActivity.set(value); }
    double notchWidth() const { return m_notchWidth.value(); }
    void setNotchWidth(double value) { m_notchWidth.set(value); }
    double notchHeight() const { return m_notchHeight.value(); }
    void setNotchHeight(double value) { m_notchHeight.set(value); }
    double notchExpandedWidth() const { return m_notchExpandedWidth.value(); }
    void setNotchExpandedWidth(double value) { m_notchExpandedWidth.set(value); }
    double notchExpandedHeight() const { return m_notchExpandedHeight.value(); }
    void setNotchExpandedHeight(double value) { m_notchExpandedHeight.set(value); }
    QDateTime lastAdjustment() const { return m_lastAdjustment.value(); }
    void setLastAdjustment(const QDateTime& value) { m_lastAdjustment.set(value); }
    bool shouldResetSwipes() const { return m_shouldResetSwipes.value(); }
    void setShouldResetSwipes(bool value) { m_shouldResetSwipes.set(value); }
    double mediaKeyStretchMaxScroll() const { return m_mediaKeyStretchMaxScroll.value(); }
    void setMediaKeyStretchMaxScroll(double value) { m_mediaKeyStretchMaxScroll.set(value); }
    double mediaKeyEdgeScroll() const { return m_mediaKeyEdgeScroll.value(); }
    void setMediaKeyEdgeScroll(double value) { m_mediaKeyEdgeScroll.set(value); }
    NotchSwipeDirection mediaKeyEdgeDirection() const { return m_mediaKeyEdgeDirection.value(); }
    void setMediaKeyEdgeDirection(NotchSwipeDirection value) { m_mediaKeyEdgeDirection.set(value); }
    double gestureHorizontalScroll() const { return m_gestureHorizontalScroll.value(); }
    void setGestureHorizontalScroll(double value) { m_gestureHorizontalScroll.set(value); }
    double gestureHorizontalProgress() const { return m_gestureHorizontalProgress.value(); }
    void setGestureHorizontalProgress(double value) { m_gestureHorizontalProgress.set(value); }
    NotchSwipeDirection gestureHorizontalDirection() const { return m_gestureHorizontalDirection.value(); }
    void setGestureHorizontalDirection(NotchSwipeDirection value) { m_gestureHorizontalDirection.set(value); }
    bool hasPassedHorizontalSwipeThreshold() const { return m_hasPassedHorizontalSwipeThreshold.value(); }
    void setHasPassedHorizontalSwipeThreshold(bool value) { m_hasPassedHorizontalSwipeThreshold.set(value); }
    QDateTime startedHorizontalSwipe() const { return m_startedHorizontalSwipe.value(); }
    void setStartedHorizontalSwipe(const QDateTime& value) { m_startedHorizontalSwipe.set(value); }
    double gestureVerticalScroll() const { return m_gestureVerticalScroll.value(); }
    void setGestureVerticalScroll(double value) { m_gestureVerticalScroll.set(value); }
    double gestureVerticalProgress() const { return m_gestureVerticalProgress.value(); }
    void setGestureVerticalProgress(double value) { m_gestureVerticalProgress.set(value); }
    NotchSwipeDirection gestureVerticalDirection() const { return m_gestureVerticalDirection.value(); }
    void setGestureVerticalDirection(NotchSwipeDirection value) { m_gestureVerticalDirection.set(value); }
    bool hasTriggeredVerticalSwipeAction() const { return m_hasTriggeredVerticalSwipeAction.value(); }
    void setHasTriggeredVerticalSwipeAction(bool value) { m_hasTriggeredVerticalSwipeAction.set(value); }
    bool cycleSwipeReadyOnRelease() const { return m_cycleSwipeReadyOnRelease.value(); }
    void setCycleSwipeReadyOnRelease(bool value) { m_cycleSwipeReadyOnRelease.set(value); }
    bool hasTriggeredCycleThresholdHaptic() const { return m_hasTriggeredCycleThresholdHaptic.value(); }
    void setHasTriggeredCycleThresholdHaptic(bool value) { m_hasTriggeredCycleThresholdHaptic.set(value); }
    bool isSwiping() const { return m_isSwiping.value(); }
    void setIsSwiping(bool value) { m_isSwiping.set(value); }
    bool isQuickPeekSwiping() const { return m_isQuickPeekSwiping.value(); }
    void setIsQuickPeekSwiping(bool value) { m_isQuickPeekSwiping.set(value); }
    bool isCollapsingSwipe() const { return m_isCollapsingSwipe.value(); }
    void setIsCollapsingSwipe(bool value) { m_isCollapsingSwipe.set(value); }
    LiveActivity hiddenLiveActivityForSpaceContext() const { return m_hiddenLiveActivityForSpaceContext.value(); }
    void setHiddenLiveActivityForSpaceContext(LiveActivity value) { m_hiddenLiveActivityForSpaceContext.set(value); }

    SpaceManager* space() const { return m_space.get(); }
    void setSpace(std::shared_ptr<SpaceManager> space);   // identity: the same space again does nothing
    const std::optional<NotificationContext>& notificationContext() const { return m_notificationContext; }
    void setNotificationContext(std::optional<NotificationContext> context);   // notifies on every write

    // untracked bookkeeping of the controller's own steps: plain state, not observed by any view
    bool topEdgePressStarted = false;
    quint64 disableTransitionNonce = 0;
    TaskHandle notificationCloseDebounce;
    quint64 notificationCloseGeneration = 0;
    TaskHandle notificationRestoreDebounce;
    Notification notificationClosingType = Notification::none;
    double notificationClosingUntil = -1e300;   // scheduler seconds; the distant past
    LiveActivity notificationLiveActivityContext = LiveActivity::none;
    TaskHandle quickPeekDebounce;
    quint64 quickPeekGeneration = 0;
    TaskHandle adjustDebounce;
    TaskHandle mediaKeyEdgeRestoreDebounce;
    TaskHandle expandedTransitionTask;
    TaskHandle expandedCornerRadiusTask;
    quint64 expandedTransitionGeneration = 0;
    TaskHandle progressiveBlurTransitionTask;
    TaskHandle backdropLumaTransitionTask;
    TaskHandle progressDebounce;
    TaskHandle swipeResetDebounce;
    TaskHandle quickPeekResetDebounce;
    QList<LiveActivity> dismissedLiveActivityStack;
    std::optional<ExpandedActivity> pendingCycleIdleActivity;
    bool isExpandedFromNotification = false;
    std::optional<ExpandedActivity> notificationExpandedActivityOverride;
    TaskHandle visibilityDebounce;
    std::optional<quint64> topEdgeGlobalMouseMonitor;
    std::optional<quint64> topEdgeLocalMouseMonitor;

    NotchPanel* windowController() const { return m_windowController.get(); }
    NotchBackdropPanel* backdropWindowController() const { return m_backdropWindowController.get(); }
    NotchSwipeMonitor* swipeMonitor() const { return m_swipeMonitor.get(); }
    // Gathers the backdrop luminance readers of this notch's views.
    MaterialLuminanceAggregator* backdropLuminanceAggregator() const { return m_backdropLuminanceAggregator; }

    // settings (read fresh on every use)
    bool hideFromScreenCapture() const;
    bool forceSimulatedNotch() const;
    double notchAdjustedWidth() const;
    double notchAdjustedHeight() const;
    // A stored size adjustment held within its ±2 pt range (0 when not finite).
    static double clampedAdjustment(double points);
    bool enableBrightness() const;
    bool enableVolume() const;
    bool enableCalendarQuickPeek() const;
    bool showWeatherOnEmptyDay() const;
    bool enableNowPlaying() const;
    bool enableQuickPeek() const;
    bool enableLockScreen() const;
    bool enableHaptics() const;
    bool allowNowPlayingWidgetWhenLocked() const;
    bool mostRecentActivity() const;
    ExpandedActivity idleActivity() const;
    void setIdleActivity(ExpandedActivity activity);
    bool forceEnableActivity() const;
    bool swipeToCycleActivity() const;
    bool swipeToDismiss() const;
    bool swipeToSkip() const;
    bool swipeToToggle() const;

    // screen, geometry and drawn metrics
    std::optional<ScreenInfo> screen() const;
    bool hasNotch() const;
    bool hasSimulatedNotch() const;
    bool isNotchStyled() const;   // a hardware or a simulated notch
    static bool screenHasNotch(const ScreenInfo& screen);
    static NotchGeometry notchGeometry(const ScreenInfo& screen, bool forceSimulatedNotch);
    void updateNotchGeometry(const ScreenInfo& screen);
    double notificationExtraWidth() const;
    double liveActivityExtraWidth() const;
    double quickPeekExtraWidth() const;
    double effectiveWidthAdjustment(const NotchMetricInputs& inputs) const;
    double effectiveHeightAdjustment(const NotchMetricInputs& inputs) const;
    double currentWidth(const NotchMetricInputs& inputs) const;
    double currentHeight(const NotchMetricInputs& inputs) const;
    double currentTopCornerRadius(const NotchMetricInputs& inputs) const;
    double currentCornerRadius(const NotchMetricInputs& inputs) const;
    double shadowOpacity(const NotchMetricInputs& inputs) const;
    double shadowRadius(const NotchMetricInputs& inputs) const;
    double shadowOffsetY(const NotchMetricInputs& inputs) const;
    bool isFullyExpanded() const;
    NotchMetricInputs viewMetricInputs() const;   // the views' own settings and adjustments
    NotchMetricInputs hitRegionMetricInputs() const;   // both swipe settings off
    double drawnWidth() const { return currentWidth(viewMetricInputs()); }
    double drawnHeight() const { return currentHeight(viewMetricInputs()); }
    double drawnTopCornerRadius() const { return currentTopCornerRadius(viewMetricInputs()); }
    double drawnCornerRadius() const { return currentCornerRadius(viewMetricInputs()); }
    double drawnShadowOpacity() const { return shadowOpacity(viewMetricInputs()); }
    double drawnShadowRadius() const { return shadowRadius(viewMetricInputs()); }
    double drawnShadowOffsetY() const { return shadowOffsetY(viewMetricInputs()); }

    // A dismissed live activity that may come back now (calendar or now playing).
    bool restorableDismissedActivity() const;

    // Global screen rectangle (model coordinates) over which two-finger scrolls
    // count as notch swipes; null when there is none.
    QRectF swipeRegion() const;
    // The notch panel's pointer-sensitive rectangle, in the panel's own Qt coordinates.
    QRectF pointerRegionInPanel() const;
    void cancelSwipeResetTasks();

    // panels
    static QRectF panelFrame(const ScreenInfo& screen);
    void makeWindows(const ScreenInfo& screen);
    // Builds the panels for `screen` ahead of their first showing, unshown, the notch
    // view a few milliseconds a turn; the next showing takes them.
    void prepareWindows(const ScreenInfo& screen);
    void rebuildWindows(const ScreenInfo& screen);
    void showWindows(const ScreenInfo& screen);
    void repositionWindows(const ScreenInfo& screen);
    void addWindowsToSpace();
    void removeWindowsFromSpace();
    void applySharingType(bool hidden);
    void tearDownWindows();

    // enablement, visibility and disable
    void enable();
    void reload(bool rebuildingWindows);
    void disable(bool immediately);
    void setHidden(bool hidden, bool animated);
    void applyVisibility(bool hidden, bool animated);
    // Re-decides the one media-key interception for every controller of the coordinator.
    void refreshMediaKeyMonitoring();
    // This controller's own wish: enabled, not hidden, and a key feature on.
    bool needsMediaKeyMonitoring() const;
    void resetMediaKeyEdge();
    void dismissPresentations();
    void finishDisable(quint64 nonce);
    // The hide steps of a live activity: intent cleared, a quick peek ended, then
    // the activity taken away with the hide spring of `duration`.
    void hideLiveActivity(double duration, std::function<void()> completion);
    // Ends a shown quick peek inline: the timer cancelled, the generation advanced,
    // `isQuickPeeking` cleared under the given animation.
    void endQuickPeek(double duration, double bounce);

    // notifications
    void showNotification(bool isShowing, Notification notification, bool force, std::function<void()> completion,
                          double animationDuration, double duration);
    bool isNotificationAllowed(Notification notification) const;
    void scheduleNotificationClose(quint64 generation, double duration);

    // live activities
    void setLiveActivity(bool isShowing, LiveActivity activity, bool force, std::optional<bool> animated,
                         std::optional<ExpandedActivity> expandedActivityOverride, std::function<void()> completion,
                         double duration);
    bool canPresentLiveActivity(LiveActivity activity, bool force) const;
    LiveActivity currentLiveActivityContext() const;
    LiveActivity preferredLiveActivity() const;
    bool hasPresentableContent() const;
    void updateExpandedActivity(LiveActivity activity);
    void pushDismissedLiveActivity(LiveActivity activity);
    bool restoreLiveActivity();
    // What follows every live-activity hide (also a notification's hand-over).
    void liveActivityDidHide(std::function<void()> completion);

    // expand and collapse
    void setExpanded(bool expanded, bool quick, bool restoresLiveActivity);
    void setOutputVisible(bool visible, bool quick);

    // quick peeks
    void showQuickPeek(bool isShowing, QuickPeek peek, bool bouncy, double animationDuration, double bounceOffset,
                       double duration);

    // expanded and idle activities
    ExpandedActivity effectiveIdleActivity() const;
    bool isDuoIdleActivityForced() const;
    QList<ExpandedActivity> availableExpandedActivities() const;
    std::optional<ExpandedActivity> availableExpandedActivity() const;
    std::optional<ExpandedActivity> expandedActivityForLiveActivity(LiveActivity activity) const;
    QList<ExpandedActivity> cyclableExpandedActivities() const;
    std::optional<ExpandedActivity> nextExpandedActivity(ExpandedActivity current) const;
    void switchExpandedActivity(ExpandedActivity activity);
    bool cycleExpandedActivity();
    void idleActivityDidChange();

    // pointer tracking and context menu
    void installTopEdgeMonitors();
    void removeTopEdgeMonitors();
    QRectF topEdgeRegion() const;
    QRectF contextMenuRegion() const;
    void pressTopEdge();
    void releaseTopEdge();
    bool handleTopEdgeMouseUp(const QPointF& location);
    bool handleTopEdgeMouseEvent(const InputEvent& event);
    bool handleTopEdgeRightMouseDown(const InputEvent& event);
    void showContextMenu(const QPointF& location, const InputEvent& event);
    std::unique_ptr<QMenu> makeContextMenu();
    void openSettingsFromMenu();

    // swipes
    NotchSwipes swipes();

    // adjustment preview and media-key edge
    void showAdjustmentPreview(bool isActive, bool usesQuickPeek);
    void stretchForMediaKeyEdge(NotchSwipeDirection direction);
    void restoreMediaKeyEdge();

    NotchCoordinator* coordinator() const { return m_coordinator; }
    Scheduler& scheduler() const { return m_env.scheduler; }
    NotchNeighbours& neighbours() const { return m_env.neighbours; }
    SettingsStore& settings() const { return m_env.settings; }
    Screens& screens() const { return m_env.screens; }

    static const char* caseName(Notification value);
    static const char* caseName(LiveActivity value);
    static const char* caseName(QuickPeek value);

signals:
    void backdropLumaGenerationChanged();
    void isHiddenChanged();
    void animateNonNotchCutoutTransitionChanged();
    void topEdgeOpenStartedAtChanged();
    void isEnabledChanged();
    void isVisibleChanged();
    void isMouseInsideChanged();
    void isMouseInsideLeftContentChanged();
    void isMouseInsideRightContentChanged();
    void isElevatedChanged();
    void isPressedChanged();
    void isQuickPeekingChanged();
    void isExpandedChanged();
    void isExpandingChanged();
    void isCollapsingChanged();
    void usesExpandedCornerRadiusChanged();
    void isWideningChanged();
    void isAdjustingChanged();
    void hasProgressiveBlurChanged();
    void hasExpandedBackdropLumaChanged();
    void hasNotificationChanged();
    void hasLiveActivityChanged();
    void hasOutputChanged();
    void notificationChanged();
    void notificationIntentChanged();
    void liveActivityChanged();
    void liveActivityIntentChanged();
    void quickPeekChanged();
    void expandedActivityTransitionNonceChanged();
    void controlStripSnapshotRefreshNonceChanged();
    void expandedActivityChanged();
    void notchWidthChanged();
    void notchHeightChanged();
    void notchExpandedWidthChanged();
    void notchExpandedHeightChanged();
    void lastAdjustmentChanged();
    void shouldResetSwipesChanged();
    void mediaKeyStretchMaxScrollChanged();
    void mediaKeyEdgeScrollChanged();
    void mediaKeyEdgeDirectionChanged();
    void gestureHorizontalScrollChanged();
    void gestureHorizontalProgressChanged();
    void gestureHorizontalDirectionChanged();
    void hasPassedHorizontalSwipeThresholdChanged();
    void startedHorizontalSwipeChanged();
    void gestureVerticalScrollChanged();
    void gestureVerticalProgressChanged();
    void gestureVerticalDirectionChanged();
    void hasTriggeredVerticalSwipeActionChanged();
    void cycleSwipeReadyOnReleaseChanged();
    void hasTriggeredCycleThresholdHapticChanged();
    void isSwipingChanged();
    void isQuickPeekSwipingChanged();
    void isCollapsingSwipeChanged();
    void hiddenLiveActivityForSpaceContextChanged();
    void spaceChanged();
    void notificationContextChanged();
    // Any input of the drawn metrics changed (state, settings or screens).
    void drawnMetricsChanged();

private:
    void watchDrawnMetricInputs();
    // Steps of a disable that run only while enabled (also used by reload).
    void performDisable(bool immediately);
    bool pullDownPreview(const NotchMetricInputs& inputs) const;   // P of the drawn metrics
    void updatePointerMask();

    NotchEnvironment m_env;
    NotchCoordinator* m_coordinator = nullptr;
    const QString m_displayUUID;
    std::shared_ptr<SpaceManager> m_space;
    std::unique_ptr<NotchPanel> m_windowController;
    std::unique_ptr<NotchBackdropPanel> m_backdropWindowController;
    bool m_windowsPrepared = false;   // built by prepareWindows, not yet shown
    std::unique_ptr<NotchSwipeMonitor> m_swipeMonitor;
    MaterialLuminanceAggregator* m_backdropLuminanceAggregator = nullptr;
    std::optional<NotificationContext> m_notificationContext;

    Observable<quint64> m_backdropLumaGeneration{this, &NotchController::backdropLumaGenerationChanged, 0};
    Observable<bool> m_isHidden{this, &NotchController::isHiddenChanged, false};
    Observable<bool> m_animateNonNotchCutoutTransition{this, &NotchController::animateNonNotchCutoutTransitionChanged, false};
    Observable<QDateTime> m_topEdgeOpenStartedAt{this, &NotchController::topEdgeOpenStartedAtChanged, QDateTime()};
    Observable<bool> m_isEnabled{this, &NotchController::isEnabledChanged, false};
    Observable<bool> m_isVisible{this, &NotchController::isVisibleChanged, false};
    Observable<bool> m_isMouseInside{this, &NotchController::isMouseInsideChanged, false};
    Observable<bool> m_isMouseInsideLeftContent{this, &NotchController::isMouseInsideLeftContentChanged, false};
    Observable<bool> m_isMouseInsideRightContent{this, &NotchController::isMouseInsideRightContentChanged, false};
    Observable<bool> m_isElevated{this, &NotchController::isElevatedChanged, false};
    Observable<bool> m_isPressed{this, &NotchController::isPressedChanged, false};
    Observable<bool> m_isQuickPeeking{this, &NotchController::isQuickPeekingChanged, false};
    Observable<bool> m_isExpanded{this, &NotchController::isExpandedChanged, false};
    Observable<bool> m_isExpanding{this, &NotchController::isExpandingChanged, false};
    Observable<bool> m_isCollapsing{this, &NotchController::isCollapsingChanged, false};
    Observable<bool> m_usesExpandedCornerRadius{this, &NotchController::usesExpandedCornerRadiusChanged, false};
    Observable<bool> m_isWidening{this, &NotchController::isWideningChanged, false};
    Observable<bool> m_isAdjusting{this, &NotchController::isAdjustingChanged, false};
    Observable<bool> m_hasProgressiveBlur{this, &NotchController::hasProgressiveBlurChanged, false};
    Observable<bool> m_hasExpandedBackdropLuma{this, &NotchController::hasExpandedBackdropLumaChanged, false};
    Observable<bool> m_hasNotification{this, &NotchController::hasNotificationChanged, false};
    Observable<bool> m_hasLiveActivity{this, &NotchController::hasLiveActivityChanged, false};
    Observable<bool> m_hasOutput{this, &NotchController::hasOutputChanged, false};
    Observable<Notification> m_notification{this, &NotchController::notificationChanged, Notification::none};
    Observable<Notification> m_notificationIntent{this, &NotchController::notificationIntentChanged, Notification::none};
    Observable<LiveActivity> m_liveActivity{this, &NotchController::liveActivityChanged, LiveActivity::none};
    Observable<LiveActivity> m_liveActivityIntent{this, &NotchController::liveActivityIntentChanged, LiveActivity::none};
    Observable<QuickPeek> m_quickPeek{this, &NotchController::quickPeekChanged, QuickPeek::none};
    Observable<quint64> m_expandedActivityTransitionNonce{this, &NotchController::expandedActivityTransitionNonceChanged, 0};
    Observable<quint64> m_controlStripSnapshotRefreshNonce{this, &NotchController::controlStripSnapshotRefreshNonceChanged, 0};
    Observable<ExpandedActivity> m_expandedActivity{this, &NotchController::expandedActivityChanged, ExpandedActivity::nowPlaying};
    Observable<double> m_notchWidth{this, &NotchController::notchWidthChanged, 0};
    Observable<double> m_notchHeight{this, &NotchController::notchHeightChanged, 0};
    Observable<double> m_notchExpandedWidth{this, &NotchController::notchExpandedWidthChanged, 0};
    Observable<double> m_notchExpandedHeight{this, &NotchController::notchExpandedHeightChanged, 0};
    Observable<QDateTime> m_lastAdjustment{this, &NotchController::lastAdjustmentChanged, QDateTime()};
    Observable<bool> m_shouldResetSwipes{this, &NotchController::shouldResetSwipesChanged, false};
    Observable<double> m_mediaKeyStretchMaxScroll{this, &NotchController::mediaKeyStretchMaxScrollChanged, 2.5};
    Observable<double> m_mediaKeyEdgeScroll{this, &NotchController::mediaKeyEdgeScrollChanged, 0};
    Observable<NotchSwipeDirection> m_mediaKeyEdgeDirection{this, &NotchController::mediaKeyEdgeDirectionChanged, NotchSwipeDirection::right};
    Observable<double> m_gestureHorizontalScroll{this, &NotchController::gestureHorizontalScrollChanged, 0};
    Observable<double> m_gestureHorizontalProgress{this, &NotchController::gestureHorizontalProgressChanged, 0};
    Observable<NotchSwipeDirection> m_gestureHorizontalDirection{this, &NotchController::gestureHorizontalDirectionChanged, NotchSwipeDirection::left};
    Observable<bool> m_hasPassedHorizontalSwipeThreshold{this, &NotchController::hasPassedHorizontalSwipeThresholdChanged, false};
    Observable<QDateTime> m_startedHorizontalSwipe{this, &NotchController::startedHorizontalSwipeChanged, QDateTime()};
    Observable<double> m_gestureVerticalScroll{this, &NotchController::gestureVerticalScrollChanged, 0};
    Observable<double> m_gestureVerticalProgress{this, &NotchController::gestureVerticalProgressChanged, 0};
    Observable<NotchSwipeDirection> m_gestureVerticalDirection{this, &NotchController::gestureVerticalDirectionChanged, NotchSwipeDirection::down};
    Observable<bool> m_hasTriggeredVerticalSwipeAction{this, &NotchController::hasTriggeredVerticalSwipeActionChanged, false};
    Observable<bool> m_cycleSwipeReadyOnRelease{this, &NotchController::cycleSwipeReadyOnReleaseChanged, false};
    Observable<bool> m_hasTriggeredCycleThresholdHaptic{this, &NotchController::hasTriggeredCycleThresholdHapticChanged, false};
    Observable<bool> m_isSwiping{this, &NotchController::isSwipingChanged, false};
    Observable<bool> m_isQuickPeekSwiping{this, &NotchController::isQuickPeekSwipingChanged, false};
    Observable<bool> m_isCollapsingSwipe{this, &NotchController::isCollapsingSwipeChanged, false};
    Observable<LiveActivity> m_hiddenLiveActivityForSpaceContext{this, &NotchController::hiddenLiveActivityForSpaceContextChanged, LiveActivity::none};
};
