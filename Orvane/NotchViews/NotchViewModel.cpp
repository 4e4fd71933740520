#include "Orvane/NotchViews/NotchViewModel.h"

#include "Orvane/Effects/HapticFeedback.h"
#include "Orvane/Hardware/BrightnessManager.h"
#include "Orvane/Hardware/VolumeManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Notch/NotchNeighbours.h"
#include "Orvane/Notch/NotchSwipes.h"
#include "Orvane/NotchViews/NotchMediaControls.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Runtime/Animation.h"
#include "Runtime/Clock.h"
#include "Runtime/NotifySignals.h"
#include "Runtime/Scheduler.h"

#include <QMetaProperty>

using Notification = NotchController::Notification;
using LiveActivity = NotchController::LiveActivity;

namespace {
const QPointF kTopCentre(0.5, 0);
const QPointF kCentre(0.5, 0.5);

NotchViewMetrics::QuickPeekKind peekKind(NotchController::QuickPeek peek)
{
    return static_cast<NotchViewMetrics::QuickPeekKind>(static_cast<int>(peek));
}
}

NotchViewModel::NotchViewModel(QObject* parent) : QObject(parent) {}

NotchViewModel::~NotchViewModel()
{
    m_hoverDebounce.cancel();
    m_cutoutTask.cancel();
}

void NotchViewModel::setController(NotchController* controller)
{
    if (m_controller == controller) return;
    for (const auto& connection : std::as_const(m_connections)) disconnect(connection);
    m_connections.clear();
    m_controller = controller;
    m_cutoutKey.clear();
    if (controller) {
        // Every observable value of the controller feeds the derived numbers.
        m_connections << connectEveryNotifySignal(controller, this, "recompute()");
        m_connections << connect(controller, &NotchController::drawnMetricsChanged, this, &NotchViewModel::recompute);
        m_connections << connect(controller, &NotchController::notificationContextChanged, this,
                                 &NotchViewModel::recompute);
        m_connections << controller->settings().subscribe(SettingsKeys::swipeToSkip, this,
                                                          [this](bool, bool) { recompute(); });
        // Whether the controller has anything to present (and so whether a pill
        // shows) follows the idle activity and the features it depends on.
        m_connections << controller->settings().subscribe(SettingsKeys::idleActivity, this,
                                                          [this](ExpandedActivity, ExpandedActivity) { recompute(); });
        for (const Key<bool>* key : {&SettingsKeys::enableNowPlaying, &SettingsKeys::enableCalendar,
                                     &SettingsKeys::forceEnableActivity})
            m_connections << controller->settings().subscribe(*key, this, [this](bool, bool) { recompute(); });
        m_connections << connect(controller, &NotchController::isExpandedChanged, this,
                                 &NotchViewModel::expandedDidChange);
        m_connections << connect(controller, &NotchController::expandedActivityChanged, this,
                                 &NotchViewModel::expandedActivityDidChange);
        m_connections << connect(controller, &NotchController::shouldResetSwipesChanged, this,
                                 &NotchViewModel::shouldResetSwipesDidChange);
    }
    for (auto signal : {&NotchViewModel::cutoutScaleChanged, &NotchViewModel::cutoutWidthProgressChanged,
                        &NotchViewModel::cutoutContentWidthProgressChanged})
        connect(this, signal, this, &NotchViewModel::recompute, Qt::UniqueConnection);
    emit controllerChanged();
    recompute();
}

// derived values

NotchMetricInputs NotchViewModel::metricInputs() const
{
    if (!m_controller) return {};
    return m_controller->viewMetricInputs();
}

bool NotchViewModel::hasRestorableDismissedActivity() const
{
    const NotchController& c = *m_controller;
    NotchNeighbours& neighbours = c.neighbours();
    for (auto it = c.dismissedLiveActivityStack.crbegin(); it != c.dismissedLiveActivityStack.crend(); ++it) {
        if (*it == LiveActivity::isCalendar && neighbours.hasDismissedEventSignatures()
            && c.liveActivity() != LiveActivity::isCalendar)
            return true;
        if (*it == LiveActivity::isPlaying && neighbours.shouldShowNowPlaying()
            && c.liveActivity() != LiveActivity::isPlaying)
            return true;
    }
    return false;
}

NotchViewMetrics::Inputs NotchViewModel::gatherInputs() const
{
    const NotchController& c = *m_controller;
    const NotchMetricInputs metrics = metricInputs();
    const auto screen = c.screen();
    SettingsStore& settings = c.settings();

    NotchViewMetrics::Inputs in;
    in.hasScreen = screen.has_value();
    in.hasCameraHousing = screen && NotchController::screenHasNotch(*screen);
    in.forceSimulatedNotch = c.forceSimulatedNotch();
    in.isVisible = c.isVisible();
    in.hasPresentableContent = c.hasPresentableContent();
    in.isExpanded = c.isExpanded();
    in.isExpanding = c.isExpanding();
    in.isCollapsing = c.isCollapsing();
    in.isAdjusting = c.isAdjusting();
    in.isElevated = c.isElevated();
    in.isPressed = c.isPressed();
    in.isWidening = c.isWidening();
    in.hasNotification = c.hasNotification();
    in.hasLiveActivity = c.hasLiveActivity();
    in.isQuickPeeking = c.isQuickPeeking();
    in.quickPeek = peekKind(c.quickPeek());
    in.isQuickPeekSwiping = c.isQuickPeekSwiping();
    in.isCollapsingSwipe = c.isCollapsingSwipe();
    in.gestureVerticalProgress = c.gestureVerticalProgress();
    in.gestureVerticalDirection = c.gestureVerticalDirection();
    in.gestureHorizontalScroll = c.gestureHorizontalScroll();
    in.mediaKeyEdgeScroll = c.mediaKeyEdgeScroll();
    in.mediaKeyStretchMaxScroll = c.mediaKeyStretchMaxScroll();
    in.mediaKeyEdgeDirection = c.mediaKeyEdgeDirection();
    in.notchHeight = c.notchHeight();
    in.notchExpandedWidth = c.notchExpandedWidth();
    in.currentWidth = c.currentWidth(metrics);
    in.currentHeight = c.currentHeight(metrics);
    in.currentCornerRadius = c.currentCornerRadius(metrics);
    in.currentTopCornerRadius = c.currentTopCornerRadius(metrics);
    in.shadowOpacity = c.shadowOpacity(metrics);
    in.shadowRadius = c.shadowRadius(metrics);
    in.shadowOffsetY = c.shadowOffsetY(metrics);
    in.swipeToSkip = settings.get(SettingsKeys::swipeToSkip);
    in.notchAdjustedWidth = settings.get(SettingsKeys::notchAdjustedWidth);
    in.notchAdjustedHeight = settings.get(SettingsKeys::notchAdjustedHeight);
    in.hasRestorableDismissedActivity = c.gestureVerticalDirection() == NotchSwipeDirection::down
        && hasRestorableDismissedActivity();
    in.preferredLiveActivityIsNone = c.preferredLiveActivity() == LiveActivity::none;
    in.cutoutScale = cutoutScale();
    in.cutoutWidthProgress = cutoutWidthProgress();
    in.cutoutContentWidthProgress = cutoutContentWidthProgress();
    return in;
}

NotchViewModel::NotificationFrame NotchViewModel::notificationFrame(const NotchViewMetrics::Layout& l,
                                                                   const NotchMetricInputs& inputs) const
{
    const NotchController& c = *m_controller;
    NotificationFrame f;
    const bool has = c.hasNotification();
    const bool elevated = c.isElevated();
    const bool pressed = elevated && c.isPressed();
    f.usesNotchMetrics = l.usesNotchMetrics;
    f.columnHeight = c.notchHeight() + l.adjustedNotchHeight;
    f.columnOpacity = has ? 1 : 0;
    f.columnBlur = has ? 0 : 10;
    f.columnScaleX = has ? 1 : 0.1;
    f.elevatedScaleX = elevated ? 1.075 : 1;
    f.pressedScaleY = pressed ? 1.06 : 1;
    f.pullScale = c.gestureVerticalDirection() == NotchSwipeDirection::down ? 1 + 0.35 * c.gestureVerticalProgress() : 1;
    const bool isHud = c.notification() == Notification::didChangeVolume
        || c.notification() == Notification::didChangeBrightness;
    f.edgeStretch = NotificationMetrics::mediaKeyEdgeStretch(isHud, has, c.isExpanded(), c.mediaKeyEdgeScroll(),
                                                             c.mediaKeyStretchMaxScroll(), c.mediaKeyEdgeDirection());
    f.bodyPopX = elevated ? 1.075 : 1;
    f.bodyPopY = elevated ? 1.15 : 1;
    f.squeezeX = pressed ? 0.96 : 1;
    f.squeezeY = pressed ? 0.9 : 1;
    f.hitTesting = has;
    // The same named record of metric inputs as every other size query, so the
    // two swipe settings can never trade places.
    f.tileCornerRadius = NotificationMetrics::tileCornerRadius(l.usesNotchMetrics, c.currentCornerRadius(inputs),
                                                              c.currentHeight(inputs), c.notchHeight(),
                                                              l.adjustedNotchHeight);
    return f;
}

void NotchViewModel::recompute()
{
    if (!m_controller) return;
    Values values;
    const NotchMetricInputs inputs = metricInputs();
    values.layout = NotchViewMetrics::layout(gatherInputs());
    values.notification = notificationFrame(values.layout, inputs);
    if (const auto& context = m_controller->notificationContext(); context && context->deviceSnapshot.isValid())
        values.deviceCase = context->deviceSnapshot.toString();
    values.notificationName = QString::fromLatin1(NotchController::caseName(m_controller->notification()));
    // The notch body moves with its own spring while the size adjustment starts or ends.
    const bool adjusting = m_controller->isAdjusting();
    if (adjusting != m_wasAdjusting) {
        m_wasAdjusting = adjusting;
        withAnimation(Animation::spring(0.35, 1.0), [&] { m_values.set(values); });
    } else {
        m_values.set(values);
    }

    const QString key = values.layout.cutoutKey;
    if (key == m_cutoutKey || m_disappeared) return;
    m_cutoutKey = key;
    // Like a view task keyed by identity: the new run starts on the next turn,
    // after the change that moved the key has been made whole.
    const quint64 generation = ++m_cutoutGeneration;
    m_cutoutTask.cancel();
    m_controller->scheduler().post([self = QPointer(this), generation] {
        if (!self || !self->m_controller || generation != self->m_cutoutGeneration || self->m_disappeared) return;
        const auto& l = self->layout();
        self->runCutoutTransition(self->m_controller->hasNotch(), l.isSimulatedNotch, l.showsContent);
    });
}

QVariantMap NotchViewModel::layoutMap() const
{
    const auto& l = m_values.value().layout;
    const auto& n = m_values.value().notification;
    return {
        {"usesNotchMetrics", l.usesNotchMetrics},
        {"isSimulatedNotch", l.isSimulatedNotch},
        {"isNotchless", l.isNotchless},
        {"showsContent", l.showsContent},
        {"isExpandedPhase", l.isExpandedPhase},
        {"outlineVisible", l.outlineVisible},
        {"adjustedNotchWidth", l.adjustedNotchWidth},
        {"adjustedNotchHeight", l.adjustedNotchHeight},
        {"quickPeekSwipeProgress", l.quickPeekSwipeProgress},
        {"extraWidth", l.stretch.extraWidth},
        {"swipeOffsetX", l.stretch.swipeOffsetX},
        {"edgeOffsetX", l.stretch.edgeOffsetX},
        {"edgeExtraWidth", l.stretch.edgeExtraWidth},
        {"stretchAlignment", int(l.stretch.alignment)},
        {"currentWidth", l.currentWidth},
        {"currentHeight", l.currentHeight},
        {"halfHeight", l.halfHeight},
        {"effectiveWidth", l.effectiveWidth},
        {"contentOpacityProgress", l.contentOpacityProgress},
        {"contentWidthScale", l.contentWidthScale},
        {"collapsedScale", l.collapsedScale},
        {"bottomCornerRadius", l.bottomCornerRadius},
        {"topCornerRadius", l.topCornerRadius},
        {"outlineThickness", l.outlineThickness},
        {"stretchedWidth", l.stretchedWidth},
        {"edgeStretchedWidth", l.edgeStretchedWidth},
        {"quickPeekHeight", l.quickPeekHeight},
        {"shadowOpacity", l.shadowOpacity},
        {"shadowRadius", l.shadowRadius},
        {"shadowOffsetY", l.shadowOffsetY},
        {"bodyPopX", l.bodyPopX},
        {"bodyPopY", l.bodyPopY},
        {"chevronPopX", l.chevronPopX},
        {"chevronPopY", l.chevronPopY},
        {"squeezeX", l.squeezeX},
        {"squeezeY", l.squeezeY},
        {"chevronPadding", l.chevronPadding},
        {"chevronRowMaxHeight", l.chevronRowMaxHeight},
        {"chevronOpacity", l.chevronOpacity},
        {"compactBlur", l.compactBlur},
        {"stackTopPadding", l.stackTopPadding},
        {"hidingOffsetY", l.hidingOffsetY},
        {"hidingOpacity", l.hidingOpacity},
        {"hidingBlur", l.hidingBlur},
        {"swipeUpScaleY", l.swipeUpScaleY},
        {"swipeDownScaleY", l.swipeDownScaleY},
        {"hitTesting", l.hitTesting},
        {"expandedPadding", l.expandedPadding},
        {"cutoutKey", l.cutoutKey},
        {"closingSwipe", l.closingSwipe},
        {"expandedOpacity", l.expandedOpacity},
        {"expandedSwipeOpacity", l.expandedSwipeOpacity},
        {"expandedBlur", l.expandedBlur},
        {"expandedSwipeBlur", l.expandedSwipeBlur},
        {"expandedScale", l.expandedScale},
        {"closingShadeOpacity", l.closingShadeOpacity},
        {"upperSlotOffsetY", l.upperSlotOffsetY},
        {"upperSlotBlur", l.upperSlotBlur},
        {"hasQuickPeekSlot", l.hasQuickPeekSlot},
        {"quickPeekOffsetY", l.quickPeekOffsetY},
        {"quickPeekOpacity", l.quickPeekOpacity},
        {"quickPeekSwipeOpacity", l.quickPeekSwipeOpacity},
        {"quickPeekBlur", l.quickPeekBlur},
        {"quickPeekSwipeBlur", l.quickPeekSwipeBlur},
        {"quickPeekScaleX", l.quickPeekScaleX},
        {"quickPeekScaleY", l.quickPeekScaleY},
        {"quickPeekSwipeScaleY", l.quickPeekSwipeScaleY},
        {"notificationColumnHeight", n.columnHeight},
        {"notificationColumnOpacity", n.columnOpacity},
        {"notificationColumnBlur", n.columnBlur},
        {"notificationColumnScaleX", n.columnScaleX},
        {"notificationElevatedScaleX", n.elevatedScaleX},
        {"notificationPressedScaleY", n.pressedScaleY},
        {"notificationPullScale", n.pullScale},
        {"notificationEdgeLeading", n.edgeStretch.leading},
        {"notificationEdgeTrailing", n.edgeStretch.trailing},
        {"notificationBodyPopX", n.bodyPopX},
        {"notificationBodyPopY", n.bodyPopY},
        {"notificationSqueezeX", n.squeezeX},
        {"notificationSqueezeY", n.squeezeY},
        {"notificationHitTesting", n.hitTesting},
        {"notificationTileCornerRadius", n.tileCornerRadius},
    };
}

// collaborators

void NotchViewModel::setSources(QObject* volume, QObject* brightness)
{
    m_volumeSource = volume;
    m_brightnessSource = brightness;
    emit sourcesChanged();
}

QObject* NotchViewModel::volumeSource() const
{
    return m_volumeSource ? m_volumeSource.data() : &VolumeManager::shared();
}

QObject* NotchViewModel::brightnessSource() const
{
    return m_brightnessSource ? m_brightnessSource.data() : &BrightnessManager::shared();
}

bool NotchViewModel::isLocked() const
{
    if (m_isLocked) return m_isLocked();
    return LockManager::shared().isLocked();
}

NotchMediaControls& NotchViewModel::media() const { return m_media ? *m_media : NotchMediaControls::shared(); }

bool NotchViewModel::isWithinTopEdgeGrace() const
{
    const QDateTime started = m_controller->topEdgeOpenStartedAt();
    if (!started.isValid()) return false;
    const QDateTime now = (m_clock ? *m_clock : Clock::main()).now();
    return started.msecsTo(now) < 125;
}

void NotchViewModel::restartMediaIdleTimerIfPaused()
{
    NotchController& c = *m_controller;
    if (!c.hasLiveActivity() || c.liveActivity() != LiveActivity::isPlaying || media().isPlaying()) return;
    NotchMediaControls* target = &media();
    c.scheduler().post([target = QPointer(target)] {
        if (target) target->restartIdleTimer();
    });
}

void NotchViewModel::resetSwipes(double response)
{
    if (m_resetSwipes) {
        m_resetSwipes(response);
        return;
    }
    if (m_controller) m_controller->swipes().resetGesture(response);
}

// hover

void NotchViewModel::handleHover(bool hovering)
{
    m_hoverDebounce.cancel();
    if (!m_controller) return;
    NotchController& c = *m_controller;

    if (!c.isVisible() || c.isHidden()) {
        withoutAnimation([&] {
            c.setIsMouseInside(false);
            c.setIsMouseInsideLeftContent(false);
            c.setIsMouseInsideRightContent(false);
            c.setIsElevated(false);
        });
        restartMediaIdleTimerIfPaused();
        return;
    }

    c.setIsMouseInside(hovering);
    const bool overMedia = !isLocked()
        && (c.liveActivity() == LiveActivity::isPlaying || c.expandedActivity() == ExpandedActivity::nowPlaying);

    if (hovering) {
        if (overMedia) {
            media().syncLovedState();
            media().syncShuffleState();
            media().syncRepeatState();
        }
        if (c.settings().get(SettingsKeys::enableHaptics)) {
            if (m_performHaptic) m_performHaptic();
            else HapticFeedback::shared().perform(HapticFeedback::Pattern::levelChange, true, 0.1);
        }
        if (c.settings().get(SettingsKeys::expandNotchOnHover)) {
            const double delay = NotchViewMetrics::clampedHoverDuration(c.settings().get(SettingsKeys::hoverDuration));
            m_hoverDebounce = c.scheduler().after(delay, [self = QPointer(this)] {
                if (self && self->m_controller) self->m_controller->setExpanded(true, false, false);
            });
        } else if (c.hasLiveActivity() && c.liveActivity() == LiveActivity::isPlaying) {
            media().cancelIdleDebounce();
        }
    } else {
        const bool withinGrace = isWithinTopEdgeGrace();
        if (overMedia) {
            // An opening from the top edge that has just begun stays open, and its
            // position poll must keep running for as long as the notch is expanded.
            if (!(c.isExpanded() && withinGrace))
                media().setPollingSource(NotchMediaControls::PollingSource::notchExpanded, false);
            media().sendPollingSignal();
        }
        if ((c.isExpanded() || c.isExpanding()) && !withinGrace) c.setExpanded(false, false, true);
        restartMediaIdleTimerIfPaused();
        resetSwipes(0.45);
        c.setIsMouseInsideLeftContent(false);
        c.setIsMouseInsideRightContent(false);
    }

    const Animation raise = c.isWidening() ? Animation::spring(0.35, 1.0)
                                           : Animation::springWithDuration(0.35, hovering ? 0.45 : 0.05);
    withAnimation(raise, [&] { c.setIsElevated(hovering); });
}

// tap and press

void NotchViewModel::handleTap()
{
    if (!m_controller || m_controller->isExpanded()) return;
    m_controller->scheduler().post([controller = m_controller] {
        if (controller) controller->setExpanded(true, false, false);
    });
}

void NotchViewModel::handlePressChanged()
{
    if (!m_controller) return;
    NotchController& c = *m_controller;
    if (c.isPressed() || c.isExpanded()) return;
    withAnimation(Animation::springWithDuration(0.6, 0.35), [&] { c.setIsPressed(true); });
}

void NotchViewModel::handlePressEnded()
{
    if (!m_controller) return;
    NotchController& c = *m_controller;
    if (!c.isPressed() || c.isExpanded()) return;
    withAnimation(Animation::springWithDuration(0.6, 0.35), [&] { c.setIsPressed(false); });
}

void NotchViewModel::handleDisappear()
{
    m_hoverDebounce.cancel();
    m_hoverDebounce = TaskHandle();
    m_disappeared = true;
    ++m_cutoutGeneration;
    m_cutoutTask.cancel();
    if (m_controller) m_controller->cancelSwipeResetTasks();
}

// state reactions

void NotchViewModel::expandedDidChange()
{
    NotchController& c = *m_controller;
    if (c.isExpanded()) {
        c.progressDebounce.cancel();
        c.progressDebounce = TaskHandle();
        c.setIsCollapsingSwipe(false);
    }
    syncExpandedPositionPolling();
}

void NotchViewModel::expandedActivityDidChange()
{
    if (m_controller->isExpanded()) syncExpandedPositionPolling();
}

void NotchViewModel::syncExpandedPositionPolling()
{
    media().setPollingSource(NotchMediaControls::PollingSource::notchExpanded, !isLocked() && m_controller->isExpanded());
    media().sendPollingSignal();
}

void NotchViewModel::shouldResetSwipesDidChange()
{
    if (!m_controller->shouldResetSwipes()) return;
    m_controller->scheduler().post([self = QPointer(this)] {
        if (!self || !self->m_controller) return;
        self->resetSwipes(0.45);
        self->m_controller->setShouldResetSwipes(false);
    });
}

// cutout transition

void NotchViewModel::setCutout(QPointF anchor, double scale, double width, double content)
{
    m_cutoutScaleAnchor.set(anchor);
    m_cutoutScale.set(scale);
    m_cutoutWidthProgress.set(width);
    m_cutoutContentWidthProgress.set(content);
}

void NotchViewModel::runCutoutTransition(bool hasNotch, bool isSimulatedNotch, bool showsContent)
{
    const quint64 generation = ++m_cutoutGeneration;
    m_cutoutTask.cancel();
    if (!m_controller) return;
    NotchController& c = *m_controller;
    Scheduler& scheduler = c.scheduler();
    const bool animate = c.animateNonNotchCutoutTransition();
    c.setAnimateNonNotchCutoutTransition(false);
    const auto current = [self = QPointer(this), generation] {
        return self && self->m_controller && self->m_cutoutGeneration == generation;
    };

    // Content without a request to animate shows full at once: the notch must never
    // stay at the point it grows from.
    if (hasNotch || isSimulatedNotch || (showsContent && !animate)) {
        withoutAnimation([&] { setCutout(kTopCentre, 1, 1, 1); });
        return;
    }

    if (showsContent) {
        withoutAnimation([&] { setCutout(kTopCentre, 0.001, 0, 0); });
        scheduler.post([this, current, &scheduler] {
            if (!current()) return;
            withAnimation(Animation::springWithDuration(0.3, 0.35), [&] { m_cutoutScale.set(1); });
            m_cutoutTask = scheduler.after(0.3, [this, current] {
                if (!current()) return;
                withAnimation(Animation::springWithDuration(0.3, 0.325), [&] { m_cutoutWidthProgress.set(1); });
                withAnimation(Animation::springWithDuration(0.3, 0.25), [&] { m_cutoutContentWidthProgress.set(1); });
            });
        });
        return;
    }

    if (!animate) {
        withoutAnimation([&] { setCutout(kCentre, 0.001, 0, 0); });
        return;
    }
    withAnimation(Animation::spring(0.25, 1.0), [&] { m_cutoutWidthProgress.set(0); });
    withAnimation(Animation::spring(0.25, 1.0), [&] { m_cutoutContentWidthProgress.set(0); });
    m_cutoutTask = scheduler.after(0.275, [this, current] {
        if (!current()) return;
        withoutAnimation([&] { m_cutoutScaleAnchor.set(kCentre); });
        withAnimation(Animation::spring(0.2, 1.0), [&] { m_cutoutScale.set(0.001); });
    });
}
