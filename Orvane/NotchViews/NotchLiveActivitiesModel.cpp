/*
 * Turns the state of the notch controller, the settings, media, Focus, lock and calendar into maps
 * of values for drawing the compact live activity, and turns hovers and taps into actions.
 * setController joins the change signals to recompute, which rebuilds the frame, now-playing,
 * lock, adjusting and calendar maps in that order. Most compute methods dereference the
 * controller, so recompute's null check has to come first. Collaborators that were not injected
 * fall back to the shared ones. Once handleDisappear has run, hovers and taps are ignored, though
 * recompute still answers changes.
 */
#include "Orvane/NotchViews/NotchLiveActivitiesModel.h"

#include "Orvane/Effects/HapticFeedback.h"
#include "Orvane/Calendar/CalendarRecords.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/NotchViews/CalendarActivityMetrics.h"
#include "Orvane/NotchViews/NotchMediaControls.h"
#include "Orvane/NotchViews/NotchViewMetrics.h"
#include "Orvane/NowPlaying/AudioManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Status/FocusManager.h"
#include "Orvane/Settings/Palette.h"
#include "Orvane/Settings/TextFormatting.h"
#include "Platform/Input/KeyboardModifiers.h"
#include "Platform/Platform.h"
#include "Runtime/Animation.h"
#include "Runtime/Clock.h"
#include "Runtime/NotifySignals.h"
#include "Runtime/Scheduler.h"

#include <QColor>
#include <QMetaProperty>

#include <cmath>

using namespace NotchLiveActivitiesMetrics;

namespace {
// The system grey, at the opacities the trailing side uses.
QColor grey(double opacity) { return QColor::fromRgbF(0.557f, 0.557f, 0.576f, float(opacity)); }

// The names are string literals, so the pointer stays valid for the whole run and
// computeNowPlaying can wrap it in a QLatin1String without copying.
const char* layerName(TrailingLayer layer)
{
    // There is no default case, so a compiler can warn when an enumerator is added without a name
    // here.
    switch (layer) {
    case TrailingLayer::focusSymbol: return "focusSymbol";
    case TrailingLayer::waveform: return "waveform";
    case TrailingLayer::playPause: return "playPause";
    case TrailingLayer::none: break;
    }
    // Reached for none, and for a value outside the enumeration, so the result is not null.
    return "none";
}
}

// Nothing is computed here; the maps are first filled when setController supplies a controller.
NotchLiveActivitiesModel::NotchLiveActivitiesModel(QObject* parent) : QObject(parent) {}

// Pending work is cancelled before the members go: the hover tasks through handleDisappear, the
// calendar wake on its own because handleDisappear leaves it running.
NotchLiveActivitiesModel::~NotchLiveActivitiesModel()
{
    handleDisappear();
    m_calendarWake.cancel();
}

// Replaces the source and its one connection. Null leaves nothing connected, and the next call to
// calendarSource() then takes the shared source through this same method. It does not recompute by
// itself.
void NotchLiveActivitiesModel::setCalendarSource(NotchCalendarSource* calendar)
{
    // The old source is let go first; otherwise its changes would go on triggering recompute after
    // the swap. Disconnecting an empty connection does nothing harmful.
    disconnect(m_calendarConnection);
    m_calendarSource = calendar;
    if (calendar)
        m_calendarConnection =
            connect(calendar, &NotchCalendarSource::changed, this, &NotchLiveActivitiesModel::recompute);
}

// Null selects the shared controls. The connection is made through media(), so the object listened
// to is the same one the other methods read.
void NotchLiveActivitiesModel::setMediaControls(NotchMediaControls* media)
{
    disconnect(m_mediaConnection);
    // Has to be stored before the connect below, since media() chooses by this member.
    m_media = media;
    m_mediaConnection = connect(&this->media(), &NotchMediaControls::nowPlayingChanged, this,
                                &NotchLiveActivitiesModel::recompute);
}

// Moves the model to another controller, or to none. Setting the same controller again returns
// early, which avoids a second set of connections and a needless recompute.
void NotchLiveActivitiesModel::setController(NotchController* controller)
{
    if (m_controller == controller) return;
    // This list also holds subscriptions to the old controller's settings, so dropping it stops
    // both kinds of change from reaching recompute.
    for (const auto& connection : std::as_const(m_connections)) disconnect(connection);
    m_connections.clear();
    m_controller = controller;
    if (controller) {
        // Every observable value of the controller is an input.
        m_connections << connectEveryNotifySignal(controller, this, "recompute()");
        m_connections << connect(controller, &NotchController::drawnMetricsChanged, this,
                                 &NotchLiveActivitiesModel::recompute);
        // Settings are read afresh in each compute method, so the callbacks ignore the old and new
        // values they are given and just ask for a recompute. A setting that a compute method
        // starts to read needs a subscription here too, or the drawing stays stale until something
        // else changes.
        SettingsStore& settings = controller->settings();
        for (const Key<bool>* key :
             {&SettingsKeys::expandNotchOnHover, &SettingsKeys::swipeToToggle, &SettingsKeys::enableNowPlaying,
              &SettingsKeys::enableHaptics, &SettingsKeys::enableFocus, &SettingsKeys::disableAlbumArtFlip,
              &SettingsKeys::disableWaveform, &SettingsKeys::replaceWaveformDuringFocus,
              &SettingsKeys::enableQuickPeek, &SettingsKeys::useLiveWaveform, &SettingsKeys::forceSimulatedNotch})
            m_connections << settings.subscribe(*key, this, [this](bool, bool) { recompute(); });
        for (const Key<bool>* key : {&SettingsKeys::useCalendarColor, &SettingsKeys::enableCalendarQuickPeek})
            m_connections << settings.subscribe(*key, this, [this](bool, bool) { recompute(); });
        m_connections << settings.subscribe(SettingsKeys::notchAdjustedHeight, this,
                                            [this](double, double) { recompute(); });
        m_connections << settings.subscribe(SettingsKeys::replaceWaveformDuringFocusModeIdentifier, this,
                                            [this](const std::optional<QString>&, const std::optional<QString>&) { recompute(); });
        // Controls injected before the controller are already connected and are kept. Otherwise
        // this connects to the shared ones, as m_media is then null.
        if (!m_mediaConnection) setMediaControls(m_media);
        joinSharedServices();
    }
    emit controllerChanged();
    // With a null controller this returns at once, so the maps keep the values they last had
    // rather than being emptied.
    recompute();
}

// The shared lock model is followed from the start; the Focus model and audio
// capture only once their settings ask for them, so a view that never shows
// them never makes them.
void NotchLiveActivitiesModel::joinSharedServices()
{
    // An injected lock reading replaces the manager entirely, so the shared one is then not
    // created or followed for it.
    if (!m_isLocked)
        m_connections << connect(&LockManager::shared(), &LockManager::isLockedChanged, this,
                                 &NotchLiveActivitiesModel::recompute);
}

// collaborators

NotchMediaControls& NotchLiveActivitiesModel::media() const
{
    return m_media ? *m_media : NotchMediaControls::shared();
}

bool NotchLiveActivitiesModel::isLocked() const
{
    if (m_isLocked) return m_isLocked();
    return LockManager::shared().isLocked();
}

// Gathers what replacesWaveformWithFocus and computeNowPlaying need to know about Focus in one
// value. It dereferences the controller, so callers check that first.
NotchLiveActivitiesModel::FocusReading NotchLiveActivitiesModel::readFocus() const
{
    const std::optional<QString> chosen =
        m_controller->settings().get(SettingsKeys::replaceWaveformDuringFocusModeIdentifier);
    // An injected reading returns before the shared manager is touched, so no Focus signal is
    // joined on this path.
    if (m_readFocus) return m_readFocus(chosen);
    FocusManager& focus = FocusManager::shared();
    // This runs on many recomputes; the flag stops each read from adding another pair of
    // connections. The const_cast is there because joining changes members while the read itself
    // is const.
    if (!m_joinedFocus) {
        auto* self = const_cast<NotchLiveActivitiesModel*>(this);
        self->m_joinedFocus = true;
        for (auto signal : {&FocusManager::isFocusChanged, &FocusManager::focusModeChanged})
            self->m_connections << connect(&focus, signal, self, &NotchLiveActivitiesModel::recompute);
    }
    FocusReading reading;
    reading.isFocus = focus.isFocus();
    // Without a mode, hasMode stays unset and the identifier and symbol stay empty, which
    // computeNowPlaying passes on as an invalid focusIdentifier.
    if (const auto& mode = focus.focusMode()) {
        reading.hasMode = true;
        reading.identifier = mode->identifier;
        reading.symbol = mode->symbol;
    }
    reading.isActiveMode = focus.isActiveMode(chosen);
    return reading;
}

// Reports whether audio capture is authorized at this moment. The first call without an injected
// reading also joins the status signal, so a permission granted later brings a recompute.
bool NotchLiveActivitiesModel::isCaptureAuthorized() const
{
    if (m_isCaptureAuthorized) return m_isCaptureAuthorized();
    AudioManager& audio = AudioManager::shared();
    if (!m_joinedCapture) {
        auto* self = const_cast<NotchLiveActivitiesModel*>(this);
        self->m_joinedCapture = true;
        self->m_connections << connect(&audio, &AudioManager::authorizationStatusChanged, self,
                                       &NotchLiveActivitiesModel::recompute);
    }
    return audio.authorizationStatus() == AudioManager::AudioPermissionStatus::authorized;
}

void NotchLiveActivitiesModel::performHaptic()
{
    if (m_performHaptic) m_performHaptic();
    else HapticFeedback::shared().perform(HapticFeedback::Pattern::levelChange, true, 0.1);
}

// Opens the notch on a later turn of the scheduler. The QPointer and the second controller check
// cover the time in between, when the model may be destroyed or the controller replaced by null.
void NotchLiveActivitiesModel::expandNotch()
{
    if (!m_controller) return;
    // Like the notch's own click: a task on the main thread, not kept.
    m_controller->scheduler().post([self = QPointer(this)] {
        if (!self || !self->m_controller) return;
        if (self->m_expand) self->m_expand(true, false, false);
        else self->m_controller->setExpanded(true, false, false);
    });
}

// Shows or hides a peek with the same timing values on both paths. The controller is not checked
// on the second path, so callers need to have one; hoverLeadingThenPeek checks it before calling
// back.
void NotchLiveActivitiesModel::presentQuickPeek(bool isShowing, QuickPeek peek)
{
    if (m_presentQuickPeek) m_presentQuickPeek(isShowing, peek, true, 0.4, -0.3, 0);
    else m_controller->showQuickPeek(isShowing, peek, true, 0.4, -0.3, 0);
}

// The application's calendar is reached only once a calendar activity shows,
// so a notch that never shows one never makes the model.
NotchCalendarSource& NotchLiveActivitiesModel::calendarSource() const
{
    if (!m_calendarSource) {
        // The first use also connects the source's changed signal, so the calendar is followed
        // from here on. The cast allows that from a const read.
        auto* self = const_cast<NotchLiveActivitiesModel*>(this);
        self->setCalendarSource(&NotchCalendarSource::shared());
    }
    return *m_calendarSource;
}

Clock& NotchLiveActivitiesModel::clock() const { return m_clock ? *m_clock : Clock::main(); }

// Reads the keyboard itself, for clicks whose own modifiers do not carry Option.
bool NotchLiveActivitiesModel::isOptionHeld() const
{
    if (m_isOptionHeld) return m_isOptionHeld();
    return Platform::current().get<KeyboardModifiers>().isOptionHeld();
}

// True when now playing is enabled, something is playing and that activity has not been dismissed.
// computeCalendar uses it to decide whether the artwork shares the column with the calendar badge.
bool NotchLiveActivitiesModel::isNowPlayingAvailable() const
{
    return m_controller->settings().get(SettingsKeys::enableNowPlaying) && media().isPlaying()
        && !m_controller->dismissedLiveActivityStack.contains(LiveActivity::isPlaying);
}

// derived values

bool NotchLiveActivitiesModel::hasCameraHousing() const
{
    // The screen is optional: without one the answer is false, and the value is not dereferenced.
    const auto screen = m_controller->screen();
    return screen && NotchController::screenHasNotch(*screen);
}

bool NotchLiveActivitiesModel::usesNotchMetrics() const
{
    if (!m_controller) return false;
    // The screen's presence is passed separately from the housing, because a forced simulated
    // notch counts on a screen without a housing but not when there is no screen.
    return NotchLiveActivitiesMetrics::usesNotchMetrics(m_controller->screen().has_value(), hasCameraHousing(),
                                                        m_controller->forceSimulatedNotch());
}

bool NotchLiveActivitiesModel::hasRestorableEntry() const { return m_controller->restorableDismissedActivity(); }

bool NotchLiveActivitiesModel::replacesWaveformWithFocus() const
{
    if (!m_controller) return false;
    SettingsStore& settings = m_controller->settings();
    const bool enableFocus = settings.get(SettingsKeys::enableFocus);
    const bool replace = settings.get(SettingsKeys::replaceWaveformDuringFocus);
    // Leaving here keeps readFocus from being called while either setting is off, and so keeps the
    // shared Focus manager from being created for a feature that is not in use.
    if (!enableFocus || !replace) return false;
    const FocusReading focus = readFocus();
    return NotchLiveActivitiesMetrics::replacesWaveformWithFocus(enableFocus, replace, focus.isFocus, focus.hasMode,
                                                                 focus.isActiveMode);
}

// Copies what the frame rules read out of the controller and settings, lets the pure function
// frame() work on that copy, and flattens the result into a map. m_activity is included as it
// stands, so recompute sets it before calling this.
QVariantMap NotchLiveActivitiesModel::computeFrame() const
{
    const NotchController& c = *m_controller;
    SettingsStore& settings = c.settings();
    FrameInputs in;
    in.usesNotchMetrics = usesNotchMetrics();
    in.hasLiveActivity = c.hasLiveActivity();
    in.isExpanded = c.isExpanded();
    in.isElevated = c.isElevated();
    in.isPressed = c.isPressed();
    in.isQuickPeeking = c.isQuickPeeking();
    in.isQuickPeekSwiping = c.isQuickPeekSwiping();
    in.gestureVerticalDirection = c.gestureVerticalDirection();
    in.gestureVerticalProgress = c.gestureVerticalProgress();
    in.hasRestorableEntry = hasRestorableEntry();
    in.preferredLiveActivityIsNone = c.preferredLiveActivity() == LiveActivity::none;
    in.swipeToToggle = settings.get(SettingsKeys::swipeToToggle);
    in.notchHeight = c.notchHeight();
    // The user's height correction counts only on a screen with a camera housing.
    in.adjustedNotchHeight =
        hasCameraHousing() ? NotchViewMetrics::clampedAdjustment(settings.get(SettingsKeys::notchAdjustedHeight)) : 0;
    const Frame f = frame(in);
    // The flag fills Sizing's one field. With notch metrics the two trailing paddings in the map
    // are 9.5 and 9; without them reducedInset takes off 1.5, giving 8 and 7.5.
    const Sizing size{in.usesNotchMetrics};
    QVariantMap map{
        {"activity", m_activity},
        {"usesNotchMetrics", in.usesNotchMetrics},
        {"dismissProgress", f.dismissProgress},
        {"restoreProgress", f.restoreProgress},
        {"horizontalPadding", f.horizontalPadding},
        {"opacity", f.opacity},
        {"blur", f.blur},
        {"popX", f.popX},
        {"popY", f.popY},
        {"squeezeX", f.squeezeX},
        {"squeezeY", f.squeezeY},
        {"hitTesting", f.hitTesting},
        {"columnWidth", f.columnWidth},
        {"columnHeight", f.columnHeight},
        // Inner paddings of the trailing column's contents.
        {"adjustingTrailingPadding", size.reducedInset(9.5)},
        {"calendarTrailingPadding", size.reducedInset(9)},
    };
    // Both columns share one set of key suffixes, such as leadingOpacity and trailingOpacity. A
    // field added to Column has to be inserted here before it can reach the view.
    const auto addColumn = [&map](const char* side, const Column& col) {
        const QString prefix = QLatin1String(side);
        map.insert(prefix + "Opacity", col.opacity);
        map.insert(prefix + "Blur", col.blur);
        map.insert(prefix + "WidthScale", col.widthScale);
        map.insert(prefix + "ElevatedScaleX", col.elevatedScaleX);
        map.insert(prefix + "PressedScaleY", col.pressedScaleY);
        map.insert(prefix + "ExpandedScale", col.expandedScale);
        map.insert(prefix + "PullScale", col.pullScale);
    };
    addColumn("leading", f.leading);
    addColumn("trailing", f.trailing);
    return map;
}

// Builds the artwork, trailing side, meter and play/pause values from a single reading of the
// track and play state, so they agree with each other. recompute compares some of these keys by
// name to choose a spring, so renaming one here has to be matched there.
QVariantMap NotchLiveActivitiesModel::computeNowPlaying() const
{
    const NotchController& c = *m_controller;
    SettingsStore& settings = c.settings();
    NotchMediaControls& m = media();
    const bool uses = usesNotchMetrics();
    const Sizing size{uses};
    const Track track = m.currentTrack();
    const bool playing = m.isPlaying();
    const bool hovered = c.isMouseInsideRightContent();

    const ArtworkSlot slot = artworkSlot(uses, hasCameraHousing(), true, c.isQuickPeeking(), c.isPressed());
    const QImage& image = track.albumArtBrightened;
    const bool hasImage = !image.isNull();
    const double base = baseArtworkCornerRadius(uses, c.isElevated());
    // Without an image there is no size to adapt to, so the base radius is used unchanged.
    const double radius = hasImage ? artworkCornerRadius(base, image.width(), image.height()) : base;
    const bool disableFlip = settings.get(SettingsKeys::disableAlbumArtFlip);

    const bool disableWaveform = settings.get(SettingsKeys::disableWaveform);
    const bool expandOnHover = settings.get(SettingsKeys::expandNotchOnHover);
    const bool replaces = replacesWaveformWithFocus();
    // Focus is read again only when it takes the waveform's place; otherwise an empty reading
    // leaves the symbol and identifier blank.
    const FocusReading focus = replaces ? readFocus() : FocusReading{};
    const Trailing t = trailing(uses, replaces, disableWaveform, expandOnHover);
    const HoverEffect effect = hoverEffect(uses, hovered);
    // The first color is taken only from a list that has one, since first() requires a non-empty
    // list. When it is missing, the Focus tint falls back to grey at 0.65 and the meter to grey at
    // 0.8.
    const std::optional<QColor> palette =
        track.colors.isEmpty() ? std::nullopt : std::optional<QColor>(track.colors.first());
    // The setting is tested first, so with the live waveform off the short circuit keeps the audio
    // manager from being reached.
    const bool liveSpectrum = settings.get(SettingsKeys::useLiveWaveform) && isCaptureAuthorized();

    // Paused with artwork gives a holder scale of 0.85 and an artwork opacity of 0.6; paused
    // without artwork keeps the 0.85 but leaves the opacity at 1. The meter dims to 0.5 only when
    // the title is empty and nothing plays. Mirroring needs an image, flips allowed and the
    // controls reporting a flip. Without notch metrics the Focus frame goes from 20 to 18 and its
    // symbol from 14 to 12.
    return {
        {"usesNotchMetrics", uses},
        {"isPlaying", playing},
        // The artwork slot and its holder.
        {"slotSide", slot.side},
        {"slotLeadingPadding", slot.leadingPadding},
        {"slotOffsetY", slot.offsetY},
        {"slotPeekScale", slot.peekScale},
        {"holderScale", playing ? 1.0 : 0.85},
        // The artwork.
        {"hasArtwork", hasImage},
        {"artworkSource", track.albumArtBrightenedSource()},
        {"artworkIdentity", hasImage ? track.digestText() : QStringLiteral("no-artwork")},
        {"baseCornerRadius", base},
        {"cornerRadius", radius},
        {"mirrored", hasImage && !disableFlip && m.isFlipped()},
        {"transitionEnabled", !disableFlip},
        {"artworkOpacity", hasImage && !playing ? 0.6 : 1.0},
        // The trailing side.
        {"replacesWithFocus", replaces},
        {"focusIdentifier", focus.hasMode ? QVariant(focus.identifier) : QVariant()},
        {"focusSymbol", focus.symbol},
        {"focusTint", palette.value_or(grey(0.65))},
        {"focusFrameSide", size.reducedLength(20)},
        {"focusSymbolSize", size.reducedLength(14)},
        {"focusOffsetY", uses ? 0.0 : -0.5},
        {"cutoutSource", track.albumArtSource()},
        {"disableWaveform", disableWaveform},
        {"expandNotchOnHover", expandOnHover},
        {"layer", QLatin1String(layerName(t.layer))},
        {"hasHoverGlyph", t.hasHoverGlyph},
        {"trailingPadding", t.trailingPadding},
        {"hovered", hovered},
        {"hoverOpacity", effect.opacity},
        {"hoverScale", effect.scale},
        {"hoverBlur", effect.blur},
        {"hoverBrightness", effect.brightness},
        {"hoverSaturation", effect.saturation},
        // The meter.
        {"artworkSide", size.artworkSide()},
        {"meterColor", palette.value_or(grey(0.8))},
        {"meterOpacity", track.title.isEmpty() && !playing ? 0.5 : 1.0},
        {"meterPaused", c.isExpanded() || c.isHidden()},
        {"songChangeToken", m.songChangeToken()},
        {"usesLiveSpectrum", liveSpectrum},
        // The play/pause symbols.
        {"playPauseSymbol", playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill")},
        {"playPauseColor", hovered ? QColor(Qt::white) : grey(0.55)},
        {"hoverGlyphOpacity", hovered ? 0.85 : 0.0},
        {"hoverGlyphScale", hovered ? 1.0 : 0.5},
        {"hoverGlyphBlur", hovered ? 0.0 : 2.0},
    };
}

QVariantMap NotchLiveActivitiesModel::computeLock() const
{
    // Read once, so the isLocked entry and the glyph's geometry describe the same state.
    const bool locked = isLocked();
    const LockGlyph g = lockGlyph(usesNotchMetrics(), locked);
    // The mirrored flag is also given as a horizontal scale, -1 or 1, which can be applied
    // directly as a transform.
    return {
        {"isLocked", locked},
        {"imageSide", g.imageSide},
        {"symbolSize", g.symbolSize},
        {"shackleMirrored", g.shackleMirrored},
        {"shackleScaleX", g.shackleMirrored ? -1.0 : 1.0},
        {"shackleOffsetX", g.shackleOffsetX},
        {"bodyOffsetX", g.bodyOffsetX},
        {"frameSide", g.frameSide},
        {"offsetY", g.offsetY},
        {"leadingPadding", g.leadingPadding},
    };
}

QVariantMap NotchLiveActivitiesModel::computeAdjusting() const
{
    const Sizing size{usesNotchMetrics()};
    return {
        {"arrowSize", size.reducedLength(13.5)},
        {"arrowPadding", size.reducedInset(10)},
        {"text", adjustmentText(m_controller->settings().get(SettingsKeys::notchAdjustedHeight))},
        {"trailingPadding", size.reducedInset(9.5)},
    };
}

// Builds the calendar values and, as a side effect, plans the wake for the event's next change.
// That is why recompute calls it even when its result will be dropped.
QVariantMap NotchLiveActivitiesModel::computeCalendar()
{
    const NotchController& c = *m_controller;
    // Only a calendar activity reads the calendar.
    const std::optional<CalendarRecords::EventModel> event =
        c.liveActivity() == LiveActivity::isCalendar ? calendarSource().nextEventActivity() : std::nullopt;
    // With no event, or another activity showing, any planned wake is cancelled and the map holds
    // just hasEvent, so readers have to test that key before using the others.
    if (!event) {
        scheduleCalendarWake(std::nullopt);
        return {{"hasEvent", false}};
    }
    SettingsStore& settings = c.settings();
    const bool uses = usesNotchMetrics();
    const Sizing size{uses};
    const bool nowPlaying = isNowPlayingAvailable();
    const bool enableNowPlaying = settings.get(SettingsKeys::enableNowPlaying);
    const bool useCalendarColor = settings.get(SettingsKeys::useCalendarColor);
    const QColor tint = useCalendarColor ? CalendarRecords::resolvedColor(event->calendar.color)
                                         : Palette::shared().color(QStringLiteral("OrvaneRoseColor"));
    const auto screen = c.screen();
    const double shift = CalendarActivityMetrics::calendarBadgeShift(nowPlaying, screen.has_value(),
                                                                      hasCameraHousing(), c.forceSimulatedNotch());
    const CalendarActivityMetrics::Glyph g = CalendarActivityMetrics::glyph(uses, nowPlaying, shift);

    // One reading of the clock serves both the in-progress test and the wait, so the two cannot
    // fall on different sides of the event's start or end.
    const QDateTime now = clock().now();
    const bool inProgress = CalendarActivityMetrics::isInProgress(now, event->startDate, event->endDate);
    const auto wait = CalendarActivityMetrics::secondsUntilNextChange(now, event->startDate, event->endDate);
    // The wait is rounded up to whole milliseconds: 2.0004 seconds becomes 2001 ms. Rounding down
    // to 2000 could wake the model just before the boundary, where it would still find the old
    // state. No wait means no further change, and the wake is cleared.
    scheduleCalendarWake(wait ? std::optional<QDateTime>(now.addMSecs(qint64(std::ceil(*wait * 1000))))
                              : std::nullopt);

    const NotchCalendarSource& calendar = calendarSource();
    const std::optional<double> progress = calendar.progressUntilEnd();
    const std::optional<double> untilStart = calendar.timeUntilStart();
    // Picks the ring, the countdown or neither from the in-progress state and the two optional
    // times; the view receives the choice by name.
    const auto timer = CalendarActivityMetrics::timer(inProgress, progress, untilStart);
    const bool hovered = c.isMouseInsideRightContent();
    const CalendarActivityMetrics::TimerHover hover = CalendarActivityMetrics::timerHover(hovered, inProgress);
    // Pressing cancels the growth even while the peek shows. With the peek open and not pressed,
    // the glyph grows to 1.15 when now playing is unavailable; otherwise the contents grow to 1.2
    // and the glyph stays at 1.
    const bool peekPressed = c.isQuickPeeking() && !c.isPressed();
    const char* timerName = timer == CalendarActivityMetrics::Timer::ring        ? "ring"
                            : timer == CalendarActivityMetrics::Timer::countdown ? "countdown"
                                                                                 : "none";
    // Absent times become 0 for the progress and an empty string for the countdown, so the keys
    // are present whenever there is an event. Without notch metrics the ring goes from 14 to 12,
    // its line from 2.5 to 2 and its trailing padding from 1 to 0.
    return {
        {"hasEvent", true},
        {"tint", tint},
        {"nowPlayingAvailable", nowPlaying},
        // The full glyph paints the calendar in the tint and, with now playing
        // off, the badge too; the badge layer always paints the badge.
        {"fullGlyphPaintsBadge", !enableNowPlaying},
        {"glyphSize", g.size},
        {"circleWidth", g.circleWidth},
        {"circleHeight", g.circleHeight},
        {"circleOffsetX", g.circleOffsetX},
        {"circleOffsetY", g.circleOffsetY},
        {"circleLineWidth", g.circleLineWidth},
        {"badgeOffsetX", g.badgeOffsetX},
        {"badgeOffsetY", g.badgeOffsetY},
        {"glyphLeadingPadding", g.leadingPadding},
        // The glyph grows while its peek shows, unless the artwork holds the column.
        {"glyphPeekScale", !nowPlaying && peekPressed ? 1.15 : 1.0},
        {"contentPeekScale", nowPlaying && peekPressed ? 1.2 : 1.0},
        {"timer", QLatin1String(timerName)},
        {"progress", progress.value_or(0)},
        {"countdownText", untilStart ? TextFormatting::roundedDuration(*untilStart) : QString()},
        {"inProgress", inProgress},
        {"isWidening", c.isWidening()},
        {"hovered", hovered},
        {"timerOpacity", hover.opacity},
        {"timerScale", hover.scale},
        {"timerBlur", hover.blur},
        {"timerBrightness", hover.brightness},
        {"timerSaturation", hover.saturation},
        {"cameraOpacity", hover.cameraOpacity},
        {"cameraScale", hover.cameraScale},
        {"cameraBlur", hover.cameraBlur},
        {"cameraColor", hovered ? QColor(Qt::white) : grey(0.55)},
        {"ringSize", size.reducedLength(14)},
        {"ringLineWidth", size.ringLineWidth()},
        {"ringTrailingPadding", size.gap(1)},
    };
}

// Keeps at most one wake planned. An empty time cancels the current one and plans nothing.
void NotchLiveActivitiesModel::scheduleCalendarWake(const std::optional<QDateTime>& at)
{
    // recompute runs often, so an unchanged time with its task still pending is left alone rather
    // than cancelled and planned again. A finished task does not count as pending, even at the
    // same time.
    if (at == m_calendarWakeAt && (!at || (m_calendarWake.isValid() && !m_calendarWake.isFinished()))) return;
    m_calendarWake.cancel();
    m_calendarWakeAt = at;
    if (!at || !m_controller) return;
    // A time that has already passed gives a delay of 0 instead of a negative one, so the wake
    // runs as soon as the scheduler allows.
    const double seconds = std::max(0.0, clock().now().msecsTo(*at) / 1000.0);
    m_calendarWake = m_controller->scheduler().after(seconds, [self = QPointer(this)] {
        if (!self) return;
        // Forgotten before recompute, which plans the next wake: the time that has just fired must
        // not be mistaken for one still ahead.
        self->m_calendarWakeAt.reset();
        self->recompute();
    });
}

void NotchLiveActivitiesModel::recompute()
{
    if (!m_controller) return;
    // Set before computeFrame, which copies it into the map; in the other order the frame would
    // carry the previous activity's name.
    m_activity = QString::fromLatin1(NotchController::caseName(m_controller->liveActivity()));
    m_frame.set(computeFrame());

    // The contents animate their own changes with the springs keyed on them;
    // everything else moves with the change that caused it.
    const QVariantMap next = computeNowPlaying();
    // A reference to the stored map, not a copy, so the comparisons below have to finish before
    // the new map is set.
    const QVariantMap& previous = m_nowPlaying.value();
    const auto changed = [&](const char* key) { return previous.value(key) != next.value(key); };
    // The first match decides the spring, so when the Focus replacement and the play state change
    // together, the Focus spring moves both. On the first fill the stored map is empty, and
    // nothing is keyed because there is no earlier state to move from.
    std::optional<Animation> keyed;
    if (!previous.isEmpty()) {
        if (changed("replacesWithFocus")) keyed = Animation::springWithDuration(0.5, 0.375);
        else if (changed("focusIdentifier")) keyed = Animation::spring(0.3, 1.0);
        else if (changed("disableWaveform") || changed("expandNotchOnHover")) keyed = Animation::spring(0.2, 1.0);
        else if (changed("isPlaying")) keyed = Animation::springWithDuration(0.6, 0.4);
    }
    if (keyed) withAnimation(m_controller->scheduler(), *keyed, [&] { m_nowPlaying.set(next); });
    else m_nowPlaying.set(next);

    m_lock.set(computeLock());
    m_adjusting.set(computeAdjusting());
    // While the open notch covers the columns (their opacity is 0) the calendar's
    // contents keep what they last showed: the countdown's seconds, or the ring taking
    // its place at the start, would otherwise be drawn and animated unseen. The notch
    // closing brings them up to date. They are still computed, which keeps the wakes at
    // the event's start and end in step.
    const QVariantMap nextCalendar = computeCalendar();
    const QVariantMap& previousCalendar = m_calendar.value();
    // The frame was set earlier in this same call, so this is the new opacity. A map that is still
    // empty is filled even while covered, so the view has something to draw.
    const bool covered = m_frame.value().value(QStringLiteral("opacity")).toDouble() <= 0;
    if (covered && !previousCalendar.isEmpty()) return;
    // The timer's dimming and size follow the hover with the hover's own
    // spring; when the event starts or ends they move with the bouncy one
    // (none while the notch widens).
    const auto flag = [](const QVariantMap& map, const char* key) { return map.value(QLatin1String(key)).toBool(); };
    // Both maps must have an event: one that appears while already in progress also flips the
    // flag, but it is new content and not a start. A missing key reads as false.
    if (flag(previousCalendar, "hasEvent") && flag(nextCalendar, "hasEvent")
        && flag(previousCalendar, "inProgress") != flag(nextCalendar, "inProgress")) {
        const Animation keyed = m_controller->isWidening() ? Animation::none() : Animation::springWithDuration(0.5, 0.45);
        withAnimation(m_controller->scheduler(), keyed, [&] { m_calendar.set(nextCalendar); });
    } else {
        m_calendar.set(nextCalendar);
    }
}

// hover

void NotchLiveActivitiesModel::dispatchHover(bool leading, bool hovering)
{
    if (!m_controller || m_disappeared) return;
    // With hover-to-expand on, the notch's own hover opens it instead.
    if (m_controller->settings().get(SettingsKeys::expandNotchOnHover)) return;
    // The hover goes to the activity showing now; for activities other than these two it has no
    // effect.
    if (m_controller->liveActivity() == LiveActivity::isPlaying) {
        if (leading) handleNowPlayingLeadingHover(hovering);
        else handleNowPlayingTrailingHover(hovering);
    }
    if (m_controller->liveActivity() == LiveActivity::isCalendar) {
        if (leading) handleCalendarLeadingHover(hovering);
        else handleCalendarTrailingHover(hovering);
    }
}

void NotchLiveActivitiesModel::handleCalendarLeadingHover(bool hovering)
{
    NotchController& c = *m_controller;
    if (!usesNotchMetrics() || !c.hasLiveActivity() || c.liveActivity() != LiveActivity::isCalendar) return;
    // Entering and leaving take the same path, and the peek's own setting is handed over because
    // it also decides whether the haptic plays. The callback passes hovering straight on, so
    // leaving hides the calendar peek.
    hoverLeadingThenPeek(hovering, SettingsKeys::enableCalendarQuickPeek,
                         [hovering](NotchLiveActivitiesModel& model) {
                             model.presentQuickPeek(hovering, QuickPeek::isCalendar);
                         });
}

void NotchLiveActivitiesModel::handleCalendarTrailingHover(bool hovering)
{
    NotchController& c = *m_controller;
    if (c.liveActivity() != LiveActivity::isCalendar) return;
    const auto event = calendarSource().nextEventActivity();
    // An event without a meeting link ignores the pointer here, matching
    // handleCalendarTrailingTap, which has nothing to join in that case.
    if (!event || !event->meeting || !event->meeting->url) return;
    // The haptic marks the pointer's arrival and is not repeated when it leaves.
    if (hovering && c.settings().get(SettingsKeys::enableHaptics)) performHaptic();
    withAnimation(c.scheduler(), Animation::spring(0.2, 1.0), [&] { c.setIsMouseInsideRightContent(hovering); });
}

void NotchLiveActivitiesModel::handleNowPlayingLeadingHover(bool hovering)
{
    NotchController& c = *m_controller;
    // An empty title gives the peek nothing to show, so the hover stops here before any flag or
    // haptic.
    if (!usesNotchMetrics() || !c.hasLiveActivity() || c.liveActivity() != LiveActivity::isPlaying
        || media().currentTrack().title.isEmpty())
        return;
    hoverLeadingThenPeek(hovering, SettingsKeys::enableQuickPeek, [hovering](NotchLiveActivitiesModel& model) {
        // Leaving is handled ahead of the title check below, so a title lost during the yield
        // cannot keep the peek from closing.
        if (!hovering) {
            model.presentQuickPeek(false);
            return;
        }
        // The title may have gone during the yield.
        if (model.media().currentTrack().title.isEmpty()) return;
        model.presentQuickPeek(true);
    });
}

// On the next turn: the haptic (when the peek it announces is on), the pointer flag
// with its spring, then a yield, so the peek follows once the flag has been drawn.
void NotchLiveActivitiesModel::hoverLeadingThenPeek(bool hovering, const Key<bool>& peekSetting,
                                                    std::function<void(NotchLiveActivitiesModel&)> peek)
{
    // The setting's key is captured by reference and read later, so it has to outlive the task;
    // both callers pass a key from SettingsKeys. The peek callback is moved in and owned by the
    // task.
    m_controller->scheduler().post([self = QPointer(this), hovering, &peekSetting, peek = std::move(peek)] {
        // The view may have disappeared or lost its controller between the hover and this turn, so
        // the conditions dispatchHover tested are tested again.
        if (!self || !self->m_controller || self->m_disappeared) return;
        NotchController& c = *self->m_controller;
        SettingsStore& settings = c.settings();
        if (hovering && settings.get(SettingsKeys::enableHaptics) && settings.get(peekSetting)) self->performHaptic();
        withAnimation(c.scheduler(), Animation::springWithDuration(0.4, 0.3),
                      [&] { c.setIsMouseInsideLeftContent(hovering); });
        // The task needs its own handle to find itself in m_hoverTasks, but the handle exists only
        // once after() has returned. A shared handle lets the callback see the value assigned to
        // it afterwards.
        auto handle = std::make_shared<TaskHandle>();
        *handle = c.scheduler().after(1e-10, [self, handle, peek] {
            if (handle->isCancelled() || !self || !self->m_controller || self->m_disappeared) return;
            // The task takes itself off the list before running the peek, so the list holds tasks
            // that are still waiting and does not grow with each hover.
            self->m_hoverTasks.removeIf([&](const TaskHandle& t) { return t.state() == handle->state(); });
            peek(*self);
        });
        // Kept so that handleDisappear can cancel a peek that has not run yet.
        self->m_hoverTasks.append(*handle);
    });
}

void NotchLiveActivitiesModel::handleNowPlayingTrailingHover(bool hovering)
{
    NotchController& c = *m_controller;
    if (c.liveActivity() != LiveActivity::isPlaying) return;
    SettingsStore& settings = c.settings();
    // With the waveform disabled the haptic is left out, but the hover flag below still changes,
    // so the drawing follows the pointer either way.
    if (hovering && settings.get(SettingsKeys::enableHaptics) && !settings.get(SettingsKeys::disableWaveform))
        performHaptic();
    withAnimation(c.scheduler(), Animation::spring(0.2, 1.0), [&] { c.setIsMouseInsideRightContent(hovering); });
}

// click

void NotchLiveActivitiesModel::handleLeadingTap(int modifiers)
{
    if (!m_controller || m_disappeared) return;
    if (m_controller->liveActivity() == LiveActivity::isPlaying) {
        media().openSourceApp();
        return;
    }
    if (m_controller->liveActivity() == LiveActivity::isCalendar) {
        // Option as the click carried it, or as the keyboard holds it now.
        const bool option = Qt::KeyboardModifiers(modifiers).testFlag(Qt::AltModifier) || isOptionHeld();
        if (handleCalendarLeadingTap(option)) return;
    }
    expandNotch();
}

// Each handler returns true when it has used the tap. The notch expands when neither did, for
// example for a calendar event without a meeting link.
void NotchLiveActivitiesModel::handleTrailingTap()
{
    if (!m_controller || m_disappeared) return;
    if (m_controller->liveActivity() == LiveActivity::isPlaying && handleNowPlayingTrailingTap()) return;
    if (m_controller->liveActivity() == LiveActivity::isCalendar && handleCalendarTrailingTap()) return;
    expandNotch();
}

bool NotchLiveActivitiesModel::handleCalendarLeadingTap(bool optionHeld)
{
    if (m_controller->liveActivity() != LiveActivity::isCalendar) return false;
    // While media plays the leading tap goes to its app; holding Option skips this and reaches the
    // event instead. With nothing playing, Option makes no difference.
    if (m_controller->settings().get(SettingsKeys::enableNowPlaying) && media().isPlaying() && !optionHeld) {
        media().openSourceApp();
        return true;
    }
    const auto event = calendarSource().nextEventActivity();
    // False hands the tap back to handleLeadingTap, which expands the notch.
    if (!event) return false;
    calendarSource().openEventInPreferredApp(*event);
    return true;
}

bool NotchLiveActivitiesModel::handleCalendarTrailingTap()
{
    const auto shown = calendarSource().nextEventActivity();
    // The event, the meeting and its link can each be missing, so they are tested in that order
    // before anything is dereferenced.
    if (!shown || !shown->meeting || !shown->meeting->url) return false;
    if (m_controller->liveActivity() != LiveActivity::isCalendar) return false;
    // Read again: the meeting joined is the one the model holds at the click.
    const auto event = calendarSource().nextEventActivity();
    if (!event) return false;
    calendarSource().joinMeeting(*event);
    return true;
}

bool NotchLiveActivitiesModel::handleNowPlayingTrailingTap()
{
    // Checked here as well as in the caller, so playback is not toggled if another activity is
    // showing.
    if (m_controller->liveActivity() != LiveActivity::isPlaying) return false;
    media().togglePlayPause();
    return true;
}

// Ends the interaction: the flag stops later hovers and taps as well as posted hover work, and the
// peeks still waiting on their yield are cancelled. The destructor calls it too, and a second call
// does no further work because the list is already empty.
void NotchLiveActivitiesModel::handleDisappear()
{
    m_disappeared = true;
    for (TaskHandle& task : m_hoverTasks) task.cancel();
    m_hoverTasks.clear();
}
