#include "Orvane/NotchViews/NotchQuickPeekModel.h"

#include "Orvane/Calendar/CalendarRecords.h"
#include "Orvane/NotchViews/CalendarActivityMetrics.h"
#include "Orvane/NotchViews/NotchLiveActivitiesMetrics.h"
#include "Orvane/NotchViews/NotchMediaControls.h"
#include "Orvane/NotchViews/NotchQuickPeekMetrics.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/TextFormatting.h"
#include "Runtime/Clock.h"
#include "Runtime/NotifySignals.h"
#include "Runtime/Scheduler.h"

#include <QMetaProperty>

#include <cmath>

using namespace NotchQuickPeekMetrics;

NotchQuickPeekModel::NotchQuickPeekModel(QObject* parent) : QObject(parent) {}

NotchQuickPeekModel::~NotchQuickPeekModel() { m_wake.cancel(); }

void NotchQuickPeekModel::setCalendarSource(NotchCalendarSource* calendar)
{
    disconnect(m_calendarConnection);
    m_calendarSource = calendar;
    if (calendar)
        m_calendarConnection = connect(calendar, &NotchCalendarSource::changed, this, &NotchQuickPeekModel::recompute);
}

// Reached only once a calendar peek shows.
NotchCalendarSource& NotchQuickPeekModel::calendarSource()
{
    if (!m_calendarSource) setCalendarSource(&NotchCalendarSource::shared());
    return *m_calendarSource;
}

void NotchQuickPeekModel::setMediaControls(NotchMediaControls* media)
{
    disconnect(m_mediaConnection);
    m_media = media;
    m_mediaConnection =
        connect(&this->media(), &NotchMediaControls::nowPlayingChanged, this, &NotchQuickPeekModel::recompute);
}

NotchMediaControls& NotchQuickPeekModel::media() const { return m_media ? *m_media : NotchMediaControls::shared(); }

void NotchQuickPeekModel::setController(NotchController* controller)
{
    if (m_controller == controller) return;
    for (const auto& connection : std::as_const(m_connections)) disconnect(connection);
    m_connections.clear();
    m_controller = controller;
    if (controller) {
        m_connections << connectEveryNotifySignal(controller, this, "recompute()");
        SettingsStore& settings = controller->settings();
        m_connections << settings.subscribe(SettingsKeys::notchAdjustedWidth, this,
                                            [this](double, double) { recompute(); });
        m_connections << settings.subscribe(SettingsKeys::hideSongTitleExtras, this,
                                            [this](bool, bool) { recompute(); });
        m_connections << settings.subscribe(SettingsKeys::useColoredCalendarIndicator, this,
                                            [this](bool, bool) { recompute(); });
        if (!m_mediaConnection) setMediaControls(m_media);
    }
    emit controllerChanged();
    recompute();
}

void NotchQuickPeekModel::recompute()
{
    if (!m_controller) return;
    const NotchController& c = *m_controller;
    SettingsStore& settings = c.settings();
    const auto screen = c.screen();
    const bool housing = screen && NotchController::screenHasNotch(*screen);
    const double setting = settings.get(SettingsKeys::notchAdjustedWidth);
    const double adjusted = adjustedNotchWidth(housing, setting);
    const double p = peekWidth(c.notchWidth(), adjusted, c.quickPeekExtraWidth());
    const bool adjusting = c.quickPeek() == NotchController::QuickPeek::isAdjusting;
    const Press pressed = press(c.isElevated(), c.isPressed());

    NotchMediaControls& m = media();
    const Track track = m.currentTrack();
    const bool podcast = m.isPodcast();
    const bool live = m.isLive();
    m_peek.set({
        {"kind", QString::fromLatin1(NotchController::caseName(c.quickPeek()))},
        {"frameWidth", frameWidth(adjusting, c.notchWidth(), adjusted, p)},
        {"peekWidth", p},
        {"offsetY", pressed.offsetY},
        {"scale", pressed.scale},
        {"hitTesting", c.isQuickPeeking()},
        {"adjustmentText", NotchLiveActivitiesMetrics::adjustmentText(setting)},
        {"trackText", trackText(track.title, track.titleWithoutExtras(), track.artist,
                                settings.get(SettingsKeys::hideSongTitleExtras))},
        {"trackSymbol", trackSymbol(podcast, live)},
        {"trackSymbolPadding", trackSymbolPadding(podcast, live)},
    });
    m_calendar.set(computeCalendar());
}

QVariantMap NotchQuickPeekModel::computeCalendar()
{
    const NotchController& c = *m_controller;
    const std::optional<CalendarRecords::EventModel> event =
        c.quickPeek() == NotchController::QuickPeek::isCalendar ? calendarSource().nextEventActivity() : std::nullopt;
    if (!event) {
        scheduleWake(std::nullopt);
        return {{"hasEvent", false}};
    }
    Clock& clock = m_clock ? *m_clock : Clock::main();
    const QDateTime now = clock.now();
    const bool running = CalendarActivityMetrics::isInProgress(now, event->startDate, event->endDate);
    const auto wait = CalendarActivityMetrics::secondsUntilNextChange(now, event->startDate, event->endDate);
    scheduleWake(wait ? std::optional<QDateTime>(now.addMSecs(qint64(std::ceil(*wait * 1000)))) : std::nullopt);

    const NotchCalendarSource& calendar = calendarSource();
    const double duration = event->startDate.msecsTo(event->endDate) / 1000.0;
    const auto symbol = CalendarActivityMetrics::peekSymbol(running, calendar.progressUntilEnd());
    const bool hourglass = symbol != CalendarActivityMetrics::PeekSymbol::gauge;
    const auto untilStart = calendar.timeUntilStart();
    const bool colored = c.settings().get(SettingsKeys::useColoredCalendarIndicator);
    return {
        {"hasEvent", true},
        {"title", event->title},
        {"indicatorColor", colored ? CalendarRecords::resolvedColor(event->calendar.color)
                                   : QColor::fromRgbF(0.557f, 0.557f, 0.576f, 0.55f)},
        {"showsDuration", duration > 0},
        {"running", running},
        {"hourglass", hourglass},
        {"symbol", CalendarActivityMetrics::peekSymbolName(symbol)},
        {"progress", calendar.progressUntilEnd().value_or(0)},
        {"durationText", CalendarActivityMetrics::peekDurationText(calendar.timeUntilEnd(), duration)},
        {"startKey", untilStart ? TextFormatting::compactDuration(*untilStart) : QString()},
    };
}

void NotchQuickPeekModel::scheduleWake(const std::optional<QDateTime>& at)
{
    if (at == m_wakeAt && (!at || (m_wake.isValid() && !m_wake.isFinished()))) return;
    m_wake.cancel();
    m_wakeAt = at;
    if (!at || !m_controller) return;
    Clock& clock = m_clock ? *m_clock : Clock::main();
    const double seconds = std::max(0.0, clock.now().msecsTo(*at) / 1000.0);
    m_wake = m_controller->scheduler().after(seconds, [self = QPointer(this)] {
        if (!self) return;
        self->m_wakeAt.reset();
        self->recompute();
    });
}
