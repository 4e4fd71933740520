#include "Orvane/Calendar/CalendarManager.h"

#include "Orvane/Calendar/CalendarNeighbours.h"
#include "Orvane/Calendar/CalendarSteps.h"
#include "Orvane/Calendar/EventConversion.h"
#include "Orvane/Hardware/SoundManager.h"
#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Settings/SettingsEnums.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/CalendarStore/CalendarStore.h"
#include "Platform/Directions/Directions.h"
#include "Platform/Permissions/Applications.h"
#include "Platform/SessionEvents/SessionEvents.h"
#include "Platform/SystemEvents/SystemEvents.h"
#include "Platform/Urls/UrlOpener.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QPointer>
#include <QUrlQuery>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcCalendar, "com.pruvelkaston.Orvane.CalendarManager")

using namespace CalendarSteps;
using LiveActivity = CalendarNeighbours::LiveActivity;
using Notification = CalendarNeighbours::Notification;

namespace {
double secondsBetween(const QDateTime& from, const QDateTime& to) { return from.msecsTo(to) / 1000.0; }

Directions::Transport transportFor(TransportType type)
{
    switch (type) {
    case TransportType::drive: return Directions::Transport::automobile;
    case TransportType::walk: return Directions::Transport::walking;
    case TransportType::transit: return Directions::Transport::transit;
    }
    return Directions::Transport::automobile;
}
}   // namespace

CalendarManager::CalendarManager(const Collaborators& c, QObject* parent)
    : QObject(parent)
    , m_settings(c.settings)
    , m_applications(c.applications)
    , m_urls(c.urls)
    , m_scheduler(c.scheduler)
    , m_clock(c.clock)
    , m_store(c.store)
    , m_directions(c.directions)
    , m_systemEvents(c.systemEvents)
    , m_sessionEvents(c.sessionEvents)
    , m_sounds(c.sounds)
    , m_neighbours(c.neighbours)
    , m_queryQueue(QStringLiteral("com.pruvelkaston.Orvane.CalendarManager.query"), &c.scheduler)
    , m_dayQueue(QStringLiteral("com.pruvelkaston.Orvane.CalendarManager.days"), &c.scheduler)
{
    m_managerInitializationTime = m_scheduler.now();
    m_lastKnownToday = today();
    m_dayLabels.set(dayLabels(m_lastKnownToday, QLocale()));
    m_selectedDate.set(m_lastKnownToday);
    m_selectedLabels.set(dayLabels(m_lastKnownToday, QLocale()));
    connect(this, &CalendarManager::selectedDateChanged, this, &CalendarManager::isShowingTodayChanged);
    connect(this, &CalendarManager::selectedSectionChanged, this, &CalendarManager::isShowingTodayChanged);
    m_authorizationStatus.set(m_store.authorizationStatus());

    m_sounds.loadAlertSound(QStringLiteral("chime"), QStringLiteral("caf"));
    m_sounds.loadAlertSound(QStringLiteral("event"), QStringLiteral("caf"));
    m_sounds.loadAlertSound(QStringLiteral("directions"), QStringLiteral("caf"));

    setupObservers();
    scheduleMidnightTimer();
    refreshAuthorizationStatus();
    rebuildCalendarIDCaches();
    rebuildFilteredEventCaches();
    post([](CalendarManager& self) { self.refreshDay(); });
    if (m_settings.get(SettingsKeys::playHourlyChime)) scheduleHourlyChime();
    if (isCalendarNeeded() && authorizationStatus() == CalendarStore::fullAccess)
        post([](CalendarManager& self) { self.scheduleFetchEvents(0); });
}

CalendarManager::~CalendarManager()
{
    for (TaskHandle* timer : {&m_midnightTimer, &m_nextRelevantEventTimer, &m_countdownTimer, &m_durationTimer,
                              &m_timeToLeaveTimer, &m_sectionRefreshTimer, &m_fetchDebounceTask,
                              &m_startupCalendarDelayTask, &m_selectionRecomputeTask})
        timer->cancel();
    if (hourlyChimeTimer) hourlyChimeTimer->cancel();
}

CalendarManager& CalendarManager::shared()
{
    auto& platform = Platform::current();
    static CalendarManager* instance = new CalendarManager(Collaborators{
        SettingsStore::shared(), platform.get<Applications>(), platform.get<UrlOpener>(), Scheduler::main(),
        Clock::main(), platform.get<CalendarStore>(), platform.get<Directions>(), platform.get<SystemEvents>(),
        platform.get<SessionEvents>(), SoundManager::shared(), CalendarNeighbours::shared()});
    static const bool installed = [] {
        setCalendarAuthorizationQuery([] { return instance->authorizationStatus(); });
        return true;
    }();
    Q_UNUSED(installed);
    return *instance;
}

CalendarManager* CalendarManager::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

void CalendarManager::post(std::function<void(CalendarManager&)> step)
{
    m_scheduler.post([self = QPointer(this), step = std::move(step)] {
        if (self) step(*self);
    });
}

// Lifecycle

void CalendarManager::setupObservers()
{
    // Each reaction runs as its own task after the notification, never inside it.
    connect(&m_systemEvents, &SystemEvents::didBecomeActive, this, [this] {
        post([](CalendarManager& self) {
            self.refreshAuthorizationStatus();
            self.refreshDay();
        });
    });
    connect(&m_systemEvents, &SystemEvents::localeDidChange, this, [this] {
        post([](CalendarManager& self) {
            self.refreshDay();
            self.scheduleFetchEvents(0);
        });
    });
    const auto clockChanged = [this] {
        post([](CalendarManager& self) {
            self.refreshDay();
            self.scheduleFetchEvents(0);
            self.scheduleMidnightTimer();
        });
    };
    connect(&m_systemEvents, &SystemEvents::clockDidChange, this, clockChanged);
    connect(&m_systemEvents, &SystemEvents::timeZoneDidChange, this, clockChanged);
    // A store that finds its service absent after start-up says so once.
    connect(&m_store, &CalendarStore::authorizationStatusChanged, this, [this] {
        post([](CalendarManager& self) { self.refreshAuthorizationStatus(); });
    });
    connect(&m_store, &CalendarStore::storeChanged, this, [this] {
        post([](CalendarManager& self) {
            self.resetTimeToLeave();
            self.refreshDay();
            self.scheduleFetchEvents(0.35);
        });
    });
    connect(&m_sessionEvents, &SessionEvents::didWake, this, [this] {
        post([](CalendarManager& self) {
            if (self.m_settings.get(SettingsKeys::playHourlyChime)) self.scheduleHourlyChime();
            self.refreshDay();
            self.scheduleFetchEvents(0);
            self.scheduleMidnightTimer();
        });
    });
}

// Day labels, month grid and selection

QDate CalendarManager::today() const { return m_clock.now().toTimeZone(m_clock.timeZone()).date(); }

CalendarSteps::DayCalendar CalendarManager::dayCalendar() const { return DayCalendar::current(m_clock.timeZone()); }

void CalendarManager::refreshDay()
{
    const QDate now = today();
    m_dayLabels.set(dayLabels(now, QLocale()));
    // A selection of today follows the calendar across midnight; another day stays
    // unless a refresh finds it outside today's month.
    const QDate selection = refreshedSelection(m_selectedDate.value(), m_lastKnownToday, now);
    m_lastKnownToday = now;
    setSelection(selection);
    rebuildSections();
}

void CalendarManager::setSelection(const QDate& day)
{
    m_selectedDate.set(day);
    m_selectedLabels.set(dayLabels(day, QLocale()));
}

QDateTime CalendarManager::selectedDayStart() const { return selectedDate().startOfDay(m_clock.timeZone()); }

bool CalendarManager::isShowingToday() const { return !m_selectedSection.value() && selectedDate() == today(); }

void CalendarManager::selectDate(const QDateTime& date)
{
    if (date.isValid()) selectDate(date.toTimeZone(m_clock.timeZone()).date());
}

void CalendarManager::selectDate(const QDate& date)
{
    if (!date.isValid() || date == selectedDate()) return;
    setSelection(date);
    rebuildCompactCalendar();
    scheduleSelectionRecompute();
}

void CalendarManager::scheduleSelectionRecompute()
{
    // A burst of selections rebuilds the agenda once, after the last of them.
    m_selectionRecomputeTask.cancel();
    m_selectionRecomputeTask = m_scheduler.after(0, [self = QPointer(this)] {
        if (!self) return;
        self->rebuildSections();
        self->m_selectionRecomputeTask = {};
    });
}

QList<CalendarManager::CalendarDayIndicator> CalendarManager::dayIndicators(const QDate& day) const
{
    return CalendarSteps::dayIndicators(day, expandedViewOccurrences({day, day}), m_clock.now(), m_clock.timeZone());
}

void CalendarManager::rebuildCompactCalendar()
{
    // A large calendar's grid comes with its next day view.
    if (isLargeCalendar()) return requestDayView();
    applyMonthGrid(CalendarSteps::dayView(dayViewInput(false)));
}

void CalendarManager::applyMonthGrid(const CalendarSteps::DayView& view)
{
    m_compactCalendarWeekdays.set(view.weekdays);
    m_compactCalendarDays.set(view.cells);
}

bool CalendarManager::hasChineseAlternateCalendar() const
{
    const auto name = m_store.alternateCalendar();
    return name && name->toLower() == QLatin1String("chinese");
}

QVariant CalendarManager::alternateCalendarDayLabel(const QDateTime& date) const
{
    if (!hasChineseAlternateCalendar()) return {};
    const auto label = chineseDayLabel(date, m_clock.timeZone());
    return label ? QVariant(*label) : QVariant();
}

QString CalendarManager::alternateCalendarMonthStart(const QDateTime& date) const
{
    if (!hasChineseAlternateCalendar()) return QStringLiteral("none");
    switch (chineseMonthStart(date, m_clock.timeZone())) {
    case AlternateMonthStart::none: return QStringLiteral("none");
    case AlternateMonthStart::monthStart: return QStringLiteral("monthStart");
    case AlternateMonthStart::newYear: return QStringLiteral("newYear");
    }
    return QStringLiteral("none");
}

QVariant CalendarManager::firstNonEmptyLine(const QVariant& text) const
{
    const auto line = CalendarSteps::firstNonEmptyLine(text.isNull() ? std::nullopt : std::optional(text.toString()));
    return line ? QVariant(*line) : QVariant();
}

// What the views read

QVariantList CalendarManager::eventsValue() const { return CalendarRecords::toVariantList(events()); }

QVariant CalendarManager::nextEventActivityValue() const
{
    const auto event = nextEventActivity();
    return event ? QVariant(CalendarRecords::toVariant(*event)) : QVariant();
}

namespace {
QVariant optionalDouble(const std::optional<double>& value) { return value ? QVariant(*value) : QVariant(); }
}   // namespace

QVariant CalendarManager::timeUntilStartValue() const { return optionalDouble(timeUntilStart()); }
QVariant CalendarManager::timeUntilEndValue() const { return optionalDouble(timeUntilEnd()); }
QVariant CalendarManager::progressUntilEndValue() const { return optionalDouble(progressUntilEnd()); }
QVariant CalendarManager::timeToTravelValue() const { return optionalDouble(timeToTravel()); }

QVariantList CalendarManager::compactCalendarWeekdaysValue() const
{
    return CalendarRecords::toVariantList(compactCalendarWeekdays());
}

QVariantList CalendarManager::compactCalendarDaysValue() const
{
    return CalendarRecords::toVariantList(compactCalendarDays());
}

QVariant CalendarManager::selectedSectionValue() const
{
    const auto section = selectedSection();
    return section ? QVariant(CalendarRecords::toVariant(*section)) : QVariant();
}

QVariantList CalendarManager::upcomingSectionsValue() const { return CalendarRecords::toVariantList(upcomingSections()); }

void CalendarManager::scheduleMidnightTimer()
{
    m_midnightTimer.cancel();
    const QDateTime now = m_clock.now();
    const QTimeZone zone = m_clock.timeZone();
    // startOfDay gives the first existing moment of a day whose midnight is skipped.
    const QDateTime midnight = now.toTimeZone(zone).date().addDays(1).startOfDay(zone);
    if (!midnight.isValid()) return;
    m_midnightTimer = m_scheduler.after(std::max(0.0, secondsBetween(now, midnight)), [self = QPointer(this)] {
        if (!self) return;
        self->post([](CalendarManager& manager) {
            manager.refreshDay();
            manager.scheduleFetchEvents(0);
            manager.scheduleMidnightTimer();
        });
    });
}

void CalendarManager::scheduleHourlyChime()
{
    if (hourlyChimeTimer) hourlyChimeTimer->cancel();
    hourlyChimeTimer.reset();
    const QDateTime now = m_clock.now().toTimeZone(m_clock.timeZone());
    const QDateTime hourStart(now.date(), QTime(now.time().hour(), 0), m_clock.timeZone());
    QDateTime next = hourStart.addSecs(3600);
    while (next <= now) next = next.addSecs(3600);
    if (!next.isValid()) return;
    hourlyChimeTimer = m_scheduler.after(secondsBetween(now, next), [self = QPointer(this)] {
        if (self) self->post([](CalendarManager& manager) { manager.chime(); });
    });
}

void CalendarManager::chime()
{
    if (!m_settings.get(SettingsKeys::enableCalendar)) {
        hourlyChimeTimer.reset();
        return;
    }
    if (anyControllerEnabled()) m_sounds.playAlertSound(QStringLiteral("chime"));
    hourlyChimeTimer = m_scheduler.after(1.0, [self = QPointer(this)] {
        if (self) self->scheduleHourlyChime();
    });
}

void CalendarManager::refreshAuthorizationStatus()
{
    m_authorizationStatus.set(m_store.authorizationStatus());
    if (authorizationStatus() == CalendarStore::fullAccess) return;
    if (m_settings.get(SettingsKeys::idleActivity) == ExpandedActivity::calendar)
        m_settings.set(SettingsKeys::idleActivity, ExpandedActivity::nowPlaying);
    post([](CalendarManager& self) { self.scheduleFetchEvents(0); });
    post([](CalendarManager& self) { self.withdrawCalendarLiveActivity(); });
}

void CalendarManager::requestCalendarAccess(std::function<void(bool)> done)
{
    const auto finish = [done](bool granted) {
        if (done) done(granted);
    };
    const auto recordGranted = [this] {
        m_settings.set(SettingsKeys::enableCalendar, true);
        if (m_settings.get(SettingsKeys::isFirstLaunch))
            m_settings.set(SettingsKeys::idleActivity, ExpandedActivity::calendar);
    };
    const int status = m_store.authorizationStatus();
    if (status == CalendarStore::notDetermined) {
        m_settings.set(SettingsKeys::hasPromptedCalendarPermission, true);
        m_store.requestFullAccess([self = QPointer(this), finish, recordGranted](bool granted, bool failed) {
            if (!self) return finish(false);
            if (failed) {
                self->m_authorizationStatus.set(CalendarStore::denied);
                return finish(false);
            }
            self->m_authorizationStatus.set(self->m_store.authorizationStatus());
            if (granted) recordGranted();
            finish(granted);
        });
        return;
    }
    m_authorizationStatus.set(status);
    if (status == CalendarStore::fullAccess) {
        recordGranted();
        return finish(true);
    }
    finish(false);
}

// Fetching

bool CalendarManager::isCalendarNeeded() const
{
    return m_settings.get(SettingsKeys::enableCalendar)
        || (m_settings.get(SettingsKeys::enableLockScreen) && m_settings.get(SettingsKeys::allowCalendarWidgetWhenLocked));
}

void CalendarManager::scheduleFetchEvents(double delay)
{
    m_fetchDebounceTask.cancel();
    double remaining = 0;
    if (m_lastFetchCompletionTime)
        remaining = std::max(0.0, minimumFetchInterval - (m_scheduler.now() - *m_lastFetchCompletionTime));
    const double effective = std::max(delay, remaining);
    if (effective <= 0) {
        // Not kept: a later request cannot cancel it.
        post([](CalendarManager& self) { self.fetchEventsIfIdle(); });
        return;
    }
    m_fetchDebounceTask = m_scheduler.after(effective, [self = QPointer(this)] {
        if (self) self->fetchEventsIfIdle();
    });
}

void CalendarManager::fetchEventsIfIdle()
{
    if (m_isFetchingEvents) {
        m_pendingFetchEvents = true;
        return;
    }
    m_isFetchingEvents = true;
    fetchEvents([self = QPointer(this)] {
        if (!self) return;
        if (self->m_pendingFetchEvents) {
            self->m_pendingFetchEvents = false;
            self->scheduleFetchEvents(0.35);
        }
        self->m_isFetchingEvents = false;
        self->m_lastFetchCompletionTime = self->m_scheduler.now();
    });
}

void CalendarManager::setEvents(const QList<EventModel>& events)
{
    m_events.set(EventList{events, events.isEmpty() ? 0 : ++m_lastEventsRevision});
}

void CalendarManager::clearCalendarState(bool stopTimers)
{
    setEvents({});
    rebuildFilteredEventCaches();
    m_nextEventActivity.set(std::nullopt);
    if (stopTimers) invalidateEventTimers();
}

void CalendarManager::fetchEvents(std::function<void()> done)
{
    ++m_fetchCount;
    if (!isCalendarNeeded() || authorizationStatus() != CalendarStore::fullAccess) {
        clearCalendarState(true);
        clearCountdown();
        clearProgress();
        m_timeToTravel.set(std::nullopt);
        m_lastTimeToLeaveSignature.reset();
        rebuildSections();
        post([](CalendarManager& self) { self.withdrawCalendarLiveActivity(); });
        return done();
    }
    const auto window = fetchWindow(m_clock.now(), m_clock.timeZone());
    rebuildCalendarIDCaches();
    if (!window || m_includedCalendarIDs.isEmpty()) {
        // Every path that clears the events stops the timers that run on them.
        clearCalendarState(true);
        rebuildSections();
        return done();
    }
    std::shared_ptr<CalendarQuery> query(m_store.makeQuery().release());
    const QSet<QString> ids = m_includedCalendarIDs;
    const auto [start, end] = *window;
    // The query thread also compares the result with the events it would replace and
    // cuts the caches for the calendar sets of now, so that a large calendar costs
    // the interface thread no walk over its events.
    struct Fetched {
        QList<EventModel> events;
        bool unchanged = false;
        EventCaches caches;
    };
    const EventList previous = m_events.value();
    const QSet<QString> liveActivity = m_liveActivityCalendarIDs, expandedView = m_expandedViewCalendarIDs;
    m_queryQueue.async<std::shared_ptr<Fetched>>(
        [query, ids, start = start, end = end, previous, liveActivity, expandedView] {
            auto fetched = std::make_shared<Fetched>();
            QHash<QString, StoredCalendar> calendars;
            for (const auto& calendar : query->calendars()) calendars.insert(calendar.id, calendar);
            QSet<QString> selected;
            for (const QString& id : ids)
                if (calendars.contains(id)) selected.insert(id);
            if (!selected.isEmpty()) {
                int backwards = 0;
                for (const auto& event : query->events(start, end, selected)) {
                    if (event.end < event.start) ++backwards;
                    fetched->events.append(EventConversion::eventModel(event, calendars.value(event.calendarId)));
                }
                if (backwards)
                    qCInfo(lcCalendar) << backwards << "events end before they start; they are shown with no length";
            }
            fetched->unchanged = fetched->events == previous.events;
            if (fetched->unchanged) fetched->events = previous.events;
            fetched->caches = filterEvents(fetched->events, liveActivity, expandedView);
            return fetched;
        },
        [self = QPointer(this), done, previousRevision = previous.revision, liveActivity,
         expandedView](std::shared_ptr<Fetched> fetched) {
            if (!self) return;
            // What is replaced is freed on the query thread: freeing a large calendar takes a while.
            auto replaced = std::make_shared<std::pair<QList<EventModel>, EventCaches>>();
            replaced->first = self->m_events.value().events;
            // The comparison holds only against the list it was made with.
            if (!fetched->unchanged || self->m_events.value().revision != previousRevision)
                self->setEvents(fetched->events);
            // The caches were cut from the events now held, for the calendar sets of the fetch's start.
            replaced->second.filtered = std::exchange(self->m_filteredEvents, fetched->caches.filtered);
            replaced->second.liveActivity = std::exchange(self->m_liveActivityEvents, fetched->caches.liveActivity);
            replaced->second.expandedView = std::exchange(self->m_expandedViewEvents, fetched->caches.expandedView);
            replaced->second.filteredOrder = std::exchange(self->m_filteredOrder, fetched->caches.filteredOrder);
            replaced->second.liveActivityOrder = std::exchange(self->m_liveActivityOrder, fetched->caches.liveActivityOrder);
            fetched.reset();
            self->m_queryQueue.async([replaced = std::move(replaced)]() mutable { replaced.reset(); });
            self->m_cacheSource = CacheSource{self->m_events.value().revision, liveActivity, expandedView};
            self->rebuildFilteredEventCaches();
            self->updateNextEventActivity();
            done();
        });
}

void CalendarManager::invalidateEventTimers()
{
    m_nextRelevantEventTimer.cancel();
    m_countdownTimer.cancel();
    m_durationTimer.cancel();
    m_timeToLeaveTimer.cancel();
    m_lastTimeToLeaveSignature.reset();
    ++m_timeToLeaveGeneration;
    m_sectionRefreshTimer.cancel();
}

void CalendarManager::rebuildCalendarIDCaches()
{
    QStringList ids;
    for (const auto& calendar : m_store.calendars()) ids.append(calendar.id);
    const auto modes = m_settings.get(SettingsKeys::calendarDisplayModes);
    QHash<QString, QString> displayModes;
    for (auto it = modes.begin(); it != modes.end(); ++it) displayModes.insert(it.key(), it.value());
    const auto excluded = m_settings.get(SettingsKeys::excludedCalendars);
    const auto caches = calendarIDCaches(ids, excluded, displayModes);
    m_includedCalendarIDs = caches.included;
    m_liveActivityCalendarIDs = caches.liveActivity;
    m_expandedViewCalendarIDs = caches.expandedView;
}

void CalendarManager::rebuildFilteredEventCaches()
{
    // The caches follow from the events and the two calendar sets alone: unchanged, they stand.
    const CacheSource source{m_events.value().revision, m_liveActivityCalendarIDs, m_expandedViewCalendarIDs};
    if (m_cacheSource == source) return;
    EventCaches caches = filterEvents(m_events.value().events, m_liveActivityCalendarIDs, m_expandedViewCalendarIDs);
    m_filteredEvents = std::move(caches.filtered);
    m_liveActivityEvents = std::move(caches.liveActivity);
    m_expandedViewEvents = std::move(caches.expandedView);
    m_filteredOrder = std::move(caches.filteredOrder);
    m_liveActivityOrder = std::move(caches.liveActivityOrder);
    m_cacheSource = source;
}

QList<CalendarManager::EventCalendar> CalendarManager::availableCalendars() const
{
    return EventConversion::availableCalendars(m_store.calendars());
}

QList<CalendarManager::EventModel> CalendarManager::expandedViewOccurrences(const CalendarSteps::DayRange& days) const
{
    QList<EventModel> occurrences;
    for (const auto& event : m_expandedViewEvents) occurrences += dayOccurrences(event, m_clock.timeZone(), days);
    return occurrences;
}

CalendarSteps::DayViewInput CalendarManager::dayViewInput(bool withAgenda) const
{
    DayViewInput input;
    input.events = m_expandedViewEvents;
    input.withAgenda = withAgenda;
    input.today = today();
    AgendaInput& agenda = input.agenda;
    agenda.selectedDate = selectedDate();
    agenda.alwaysShowMonthView = m_settings.get(SettingsKeys::alwaysShowMonthView);
    if (const auto next = nextEventActivity()) agenda.nextEventID = next->id;
    agenda.now = m_clock.now();
    agenda.calendar = dayCalendar();
    agenda.tomorrowTitle = qtTrId("calendar.section.tomorrow");
    return input;
}

void CalendarManager::rebuildSections()
{
    if (isLargeCalendar()) return requestDayView();
    // Built at once: a build under way on the worker is stale now.
    ++m_dayViewGeneration;
    m_dayViewRequested = false;
    const DayView view = CalendarSteps::dayView(dayViewInput(true));
    applySections(view);
}

void CalendarManager::applySections(const CalendarSteps::DayView& view)
{
    m_hasEarlierEventsToday.set(view.agenda.hasEarlierEventsToday);
    m_selectedSection.set(view.agenda.selectedSection);
    m_upcomingSections.set(view.agenda.upcomingSections);
    applyMonthGrid(view);
    scheduleSectionRefresh(view.refreshInterval);
}

void CalendarManager::requestDayView()
{
    ++m_dayViewGeneration;
    if (m_isBuildingDayView) {
        m_dayViewRequested = true;
        return;
    }
    startDayView();
}

void CalendarManager::startDayView()
{
    m_isBuildingDayView = true;
    m_dayViewRequested = false;
    const quint64 generation = m_dayViewGeneration;
    m_dayQueue.async<std::shared_ptr<DayView>>(
        [input = dayViewInput(true)] { return std::make_shared<DayView>(CalendarSteps::dayView(input)); },
        [self = QPointer(this), generation](std::shared_ptr<DayView> view) {
            if (!self) return;
            self->m_isBuildingDayView = false;
            // A newer request, or a view built at once since, makes this one stale.
            if (generation == self->m_dayViewGeneration) return self->applySections(*view);
            if (self->m_dayViewRequested) self->startDayView();
        });
}

void CalendarManager::scheduleSectionRefresh(std::optional<double> interval)
{
    // Rebuilt just after each timed event of today ends, which drops it from the agenda.
    m_sectionRefreshTimer.cancel();
    if (!interval) return;
    m_sectionRefreshTimer = m_scheduler.after(*interval, [self = QPointer(this)] {
        if (self) self->post([](CalendarManager& manager) { manager.rebuildSections(); });
    });
}

// The next-event activity

double CalendarManager::leadTime() const { return m_settings.get(SettingsKeys::timeBeforeEvent) * 60.0; }

// The searches below walk the events by start from the first that may not have
// ended: the first that qualifies is the earliest (the list's first among equal
// starts), and those that ended long before are never visited. They run on every
// look at the notch's activities, so their cost must not grow with the calendar.
std::optional<CalendarManager::EventModel> CalendarManager::nextEventActivityCandidate(const QDateTime& now) const
{
    const bool skipRunning = m_settings.get(SettingsKeys::disableActivityDuringEvents);
    const auto& order = m_liveActivityOrder;
    for (qsizetype at = order.firstUnended(now.toMSecsSinceEpoch()); at < order.indices.size(); ++at) {
        const EventModel& event = m_liveActivityEvents.at(order.indices.at(at));
        if (event.endDate <= now) continue;
        if (skipRunning && event.startDate < now) continue;
        // The signature is made last: only for an event that would take the place.
        if (!m_dismissedSignatures.isEmpty() && m_dismissedSignatures.contains(dismissalSignature(event))) continue;
        return event;
    }
    return std::nullopt;
}

std::optional<CalendarManager::EventModel> CalendarManager::relevantLiveActivityEvent() const
{
    const QDateTime now = m_clock.now();
    const bool skipRunning = m_settings.get(SettingsKeys::disableActivityDuringEvents);
    const double lead = leadTime();
    const auto& order = m_liveActivityOrder;
    for (qsizetype at = order.firstUnended(now.toMSecsSinceEpoch()); at < order.indices.size(); ++at) {
        const EventModel& event = m_liveActivityEvents.at(order.indices.at(at));
        // Every later event starts later still.
        if (secondsBetween(now, event.startDate) > lead) break;
        if (event.endDate <= now) continue;
        if (skipRunning && event.startDate < now) continue;
        return event;
    }
    return std::nullopt;
}

bool CalendarManager::isNextEventWithinLeadTime() const
{
    const auto next = nextEventActivity();
    return next && secondsBetween(m_clock.now(), next->startDate) <= leadTime();
}

bool CalendarManager::shouldShowUpcomingEventActivity() const
{
    return m_settings.get(SettingsKeys::enableCalendar) && authorizationStatus() == CalendarStore::fullAccess
        && isNextEventWithinLeadTime() && !m_neighbours.isLocked() && !m_neighbours.hasScreensaver()
        && !(m_settings.get(SettingsKeys::hideWhileInFullscreen) && m_neighbours.isFullscreen())
        && !(m_settings.get(SettingsKeys::hideWhileGaming) && m_neighbours.isGaming());
}

bool CalendarManager::hasRelevantEventActivity() const
{
    return m_settings.get(SettingsKeys::enableCalendar) && authorizationStatus() == CalendarStore::fullAccess
        && relevantLiveActivityEvent() && !m_neighbours.isLocked() && !m_neighbours.hasScreensaver();
}

bool CalendarManager::shouldShowTimeToLeave() const
{
    return m_settings.get(SettingsKeys::enableCalendar) && authorizationStatus() == CalendarStore::fullAccess
        && m_settings.get(SettingsKeys::notifyWhenTimeToLeave) && !m_neighbours.isLocked()
        && !m_neighbours.hasScreensaver();
}

std::optional<CalendarManager::EventModel> CalendarManager::nextUpcomingEvent() const
{
    const QDateTime now = m_clock.now();
    const auto& order = m_filteredOrder;
    // The first event that starts after now.
    const qsizetype first = std::upper_bound(order.starts.cbegin(), order.starts.cend(), now.toMSecsSinceEpoch())
        - order.starts.cbegin();
    for (qsizetype at = first; at < order.indices.size(); ++at) {
        const EventModel& event = m_filteredEvents.at(order.indices.at(at));
        if (secondsBetween(now, event.startDate) > 61200) break;
        if (event.startDate <= now) continue;
        return event;
    }
    return std::nullopt;
}

void CalendarManager::clearCountdown() { m_timeUntilStart.set(std::nullopt); }

void CalendarManager::clearProgress()
{
    m_timeUntilEnd.set(std::nullopt);
    m_progressUntilEnd.set(std::nullopt);
}

void CalendarManager::updateNextEventActivity()
{
    invalidateEventTimers();

    if (!m_dismissedSignatures.isEmpty()) {
        // Only events of a dismissed id can carry a dismissed signature ("id|start|end"):
        // the others' signatures are never made.
        QSet<QString> dismissedIDs;
        for (const QString& signature : std::as_const(m_dismissedSignatures)) {
            const qsizetype endBar = signature.lastIndexOf(QLatin1Char('|'));
            dismissedIDs.insert(signature.left(signature.lastIndexOf(QLatin1Char('|'), endBar - 1)));
        }
        const QDateTime pruneNow = m_clock.now();
        QSet<QString> valid;
        for (const auto& event : m_events.value().events)
            if (event.endDate > pruneNow && dismissedIDs.contains(event.id)) valid.insert(dismissalSignature(event));
        m_dismissedSignatures.intersect(valid);
    }
    m_dismissedHistory.removeIf([this](const QString& s) { return !m_dismissedSignatures.contains(s); });

    rebuildCalendarIDCaches();
    rebuildFilteredEventCaches();
    const QDateTime now = m_clock.now();
    m_nextEventActivity.set(nextEventActivityCandidate(now));
    rebuildSections();

    // Each state clears the values that belong to the others, so a peek never
    // shows the time of an event that is no longer counted.
    if (!m_settings.get(SettingsKeys::enableCalendar)) {
        clearCountdown();
        clearProgress();
        return;
    }
    const auto event = nextEventActivity();
    if (!event) {
        clearCountdown();
        clearProgress();
        post([](CalendarManager& self) { self.withdrawCalendarLiveActivity(); });
        return;
    }
    if (event->startDate > now) {
        clearProgress();
        const double s = secondsBetween(m_clock.now(), event->startDate);
        if (s <= leadTime()) {
            if (deferLiveActivityForStartup()) {
                clearCountdown();
                post([](CalendarManager& self) { self.withdrawCalendarLiveActivity(); });
                return;
            }
        } else {
            clearCountdown();
            post([](CalendarManager& self) { self.withdrawCalendarLiveActivity(); });
        }
        scheduleUpcomingEvent(*event);
        return;
    }
    clearCountdown();
    if (event->endDate <= now) {
        clearProgress();
        post([](CalendarManager& self) { self.withdrawCalendarLiveActivity(); });
        return;
    }
    if (deferLiveActivityForStartup()) {
        clearProgress();
        post([](CalendarManager& self) { self.withdrawCalendarLiveActivity(); });
        return;
    }
    startOngoingEvent(*event, false);
}

bool CalendarManager::deferLiveActivityForStartup()
{
    if (!m_settings.get(SettingsKeys::enableNowPlaying)) return false;
    const double remaining = calendarStartupLiveActivityDelay - (m_scheduler.now() - m_managerInitializationTime);
    m_startupCalendarDelayTask.cancel();
    if (remaining <= 0) return false;
    m_startupCalendarDelayTask = m_scheduler.after(remaining, [self = QPointer(this)] {
        if (self) self->updateNextEventActivity();
    });
    return true;
}

void CalendarManager::scheduleUpcomingEvent(const EventModel& event)
{
    const double s = secondsBetween(m_clock.now(), event.startDate);
    if (s <= leadTime()) {
        updateCountdown(event);
        post([event](CalendarManager& self) { self.showUpcomingEventActivity(event); });
    } else {
        m_nextRelevantEventTimer = m_scheduler.after(s - leadTime(), [self = QPointer(this), event] {
            if (!self) return;
            self->post([event](CalendarManager& manager) {
                manager.updateCountdown(event);
                manager.post([event](CalendarManager& m) { m.showUpcomingEventActivity(event); });
            });
        });
    }
    m_scheduler.after(2.0, [self = QPointer(this), event] {
        if (self) self->updateTimeToLeave(event);
    });
}

void CalendarManager::updateCountdown(const EventModel& event)
{
    m_countdownTimer.cancel();
    const double s = secondsBetween(m_clock.now(), event.startDate);
    m_timeUntilStart.set(s);
    if (s >= 0) {
        m_countdownTimer = m_scheduler.after(nextTickInterval(s), [self = QPointer(this), event] {
            if (self) self->post([event](CalendarManager& manager) { manager.updateCountdown(event); });
        });
        return;
    }
    clearCountdown();
    startOngoingEvent(event, true);
}

void CalendarManager::startOngoingEvent(const EventModel& event, bool isStarting)
{
    clearCountdown();
    if (!m_settings.get(SettingsKeys::disableActivityDuringEvents) && event.startDate.msecsTo(event.endDate) > 0) {
        updateProgress(event);
        post([event, isStarting](CalendarManager& self) { self.showOngoingEventActivity(event, isStarting); });
        return;
    }
    clearProgress();
    post([](CalendarManager& self) { self.skipOngoingEvent(); });
}

void CalendarManager::updateProgress(const EventModel& event)
{
    m_durationTimer.cancel();
    const QDateTime now = m_clock.now();
    const double remaining = std::max(0.0, secondsBetween(now, event.endDate));
    m_timeUntilEnd.set(remaining);
    const double length = secondsBetween(event.startDate, event.endDate);
    const double progress = std::max(0.0, std::min((length - remaining) / length, 1.0));
    if (progressChanged(m_progressUntilEnd.value(), progress)) m_progressUntilEnd.set(progress);
    if (event.endDate <= now) {
        post([](CalendarManager& self) { self.finishEvent(); });
        return;
    }
    m_durationTimer = m_scheduler.after(nextTickInterval(remaining), [self = QPointer(this), event] {
        if (self) self->post([event](CalendarManager& manager) { manager.updateProgress(event); });
    });
}

// Presentation, dismissal and undo

bool CalendarManager::isRunning(const EventModel& event, const QDateTime& now) const
{
    return now >= event.startDate && now < event.endDate.addMSecs(350);
}

bool CalendarManager::anyControllerEnabled() const
{
    for (const auto& controller : m_neighbours.existingControllers())
        if (controller.isEnabled) return true;
    return false;
}

void CalendarManager::playEventSound(const EventModel& event)
{
    if (!shouldShowUpcomingEventActivity()) return;
    if (m_neighbours.liveActivity() == LiveActivity::isCalendar) return;
    if (!m_settings.get(SettingsKeys::playSoundOnCalendarEvent)) return;
    if (isRunning(event, m_clock.now())) return;
    if (!anyControllerEnabled()) return;
    m_sounds.playAlertSound(QStringLiteral("event"));
}

void CalendarManager::presentCalendarLiveActivity(std::function<void()> completion)
{
    if (m_neighbours.showsOnAllDisplays()) {
        const QStringList targets = m_neighbours.targetControllers();
        if (targets.isEmpty()) {
            if (completion) completion();
            return;
        }
        for (qsizetype i = 0; i < targets.size(); ++i)
            m_neighbours.setLiveActivity(targets.at(i), true, LiveActivity::isCalendar, false,
                                         i + 1 == targets.size() ? completion : std::function<void()>());
        return;
    }
    std::optional<QString> target;
    for (const auto& controller : m_neighbours.existingControllers())
        if (controller.hasLiveActivity && controller.liveActivity == LiveActivity::isCalendar) {
            target = controller.displayUUID;
            break;
        }
    if (!target) target = m_neighbours.firstTargetController();
    if (target) m_neighbours.setLiveActivity(*target, true, LiveActivity::isCalendar, false, std::move(completion));
}

void CalendarManager::showUpcomingEventActivity(const EventModel& event)
{
    playEventSound(event);
    presentCalendarLiveActivity([self = QPointer(this), event] {
        if (self) self->showBeforeEventQuickPeek(event);
    });
}

void CalendarManager::showBeforeEventQuickPeek(const EventModel& event)
{
    if (isRunning(event, m_clock.now())) return;
    if (!m_settings.get(SettingsKeys::beforeEventStarts)) return;
    showCalendarQuickPeek(false, 0.35, -0.3);
}

void CalendarManager::showOngoingEventActivity(const EventModel& event, bool isStarting)
{
    playEventSound(event);
    presentCalendarLiveActivity({});
    if (isStarting && m_settings.get(SettingsKeys::whenEventIsStarting)) showCalendarQuickPeek(true, 0.4, -0.3);
}

void CalendarManager::showCalendarQuickPeek(bool bouncy, double animationDuration, double bounce)
{
    const double duration = m_settings.get(SettingsKeys::calendarPeekDuration);
    if (m_neighbours.showsOnAllDisplays()) {
        for (const QString& uuid : m_neighbours.targetControllers())
            m_neighbours.showQuickPeek(uuid, bouncy, animationDuration, bounce, duration);
        return;
    }
    if (const auto uuid = m_neighbours.firstTargetController())
        m_neighbours.showQuickPeek(*uuid, bouncy, animationDuration, bounce, duration);
}

void CalendarManager::withdrawCalendarLiveActivity()
{
    bool anyActivity = false;
    for (const auto& controller : m_neighbours.existingControllers()) anyActivity |= controller.hasLiveActivity;
    if (!anyActivity) return;
    if (m_neighbours.liveActivity() != LiveActivity::isCalendar) return;
    if (!m_neighbours.shouldShowNowPlaying() || m_neighbours.isNowPlayingDismissed()) {
        m_neighbours.takeDownLiveActivity();
        return;
    }
    if (m_neighbours.showsOnAllDisplays()) {
        for (const QString& uuid : m_neighbours.targetControllers())
            m_neighbours.setLiveActivity(uuid, true, LiveActivity::isPlaying, true, {});
        return;
    }
    std::optional<QString> target;
    for (const auto& controller : m_neighbours.existingControllers())
        if (controller.hasLiveActivity && controller.liveActivity == LiveActivity::isPlaying) {
            target = controller.displayUUID;
            break;
        }
    if (!target) target = m_neighbours.firstTargetController();
    if (target) m_neighbours.setLiveActivity(*target, true, LiveActivity::isPlaying, true, {});
}

void CalendarManager::reevaluateAfterEnd()
{
    m_scheduler.after(2.0, [self = QPointer(this)] {
        if (self) self->updateNextEventActivity();
    });
}

void CalendarManager::skipOngoingEvent()
{
    clearCountdown();
    clearProgress();
    post([](CalendarManager& self) { self.withdrawCalendarLiveActivity(); });
    reevaluateAfterEnd();
}

void CalendarManager::finishEvent()
{
    clearCountdown();
    clearProgress();
    post([](CalendarManager& self) { self.withdrawCalendarLiveActivity(); });
    reevaluateAfterEnd();
}

void CalendarManager::dismissEvent(const EventModel& event)
{
    const QString signature = dismissalSignature(event);
    m_dismissedSignatures.insert(signature);
    m_dismissedHistory.append(signature);
    m_neighbours.pushDismissedCalendarActivity();
    post([](CalendarManager& self) { self.withdrawCalendarLiveActivity(); });
    updateNextEventActivity();
}

bool CalendarManager::undoLastDismissal()
{
    while (!m_dismissedHistory.isEmpty()) {
        const QString signature = m_dismissedHistory.takeLast();
        if (m_dismissedSignatures.remove(signature)) {
            updateNextEventActivity();
            return true;
        }
    }
    return false;
}

// Time to leave

QString CalendarManager::timeToLeaveSignature(const EventModel& event) const
{
    return CalendarSteps::timeToLeaveSignature(event, m_settings.get(SettingsKeys::defaultTransportType),
                                               m_settings.get(SettingsKeys::timeToLeaveBuffer),
                                               m_settings.get(SettingsKeys::timeToLeaveDuration));
}

void CalendarManager::clearTimeToLeave()
{
    m_timeToLeaveTimer.cancel();
    m_lastTimeToLeaveSignature.reset();
    m_timeToTravel.set(std::nullopt);
    ++m_timeToLeaveGeneration;
}

void CalendarManager::updateTimeToLeave(const EventModel& event)
{
    const auto coordinates = event.location ? event.location->coordinates : std::nullopt;
    if (!coordinates || !m_settings.get(SettingsKeys::notifyWhenTimeToLeave)
        || m_neighbours.locationAuthorizationStatus() != 3) {
        clearTimeToLeave();
        return;
    }
    const QString signature = timeToLeaveSignature(event);
    if (m_lastTimeToLeaveSignature == signature) return;
    const quint64 generation = m_timeToLeaveGeneration;
    m_directions.estimateTravelTime(
        coordinates->latitude, coordinates->longitude, transportFor(m_settings.get(SettingsKeys::defaultTransportType)),
        [self = QPointer(this), event, signature, generation](std::optional<double> seconds) {
            if (!self) return;
            // A reset or clear since the request, or another next event, makes the answer stale.
            const auto next = self->nextEventActivity();
            if (generation != self->m_timeToLeaveGeneration || !next
                || dismissalSignature(*next) != dismissalSignature(event))
                return;
            if (!seconds) {
                self->clearTimeToLeave();
                return;
            }
            self->m_lastTimeToLeaveSignature = signature;
            self->m_timeToTravel.set(*seconds);
            self->scheduleTimeToLeave(event, *seconds);
        });
}

void CalendarManager::scheduleTimeToLeave(const EventModel& event, double travelTime)
{
    m_timeToLeaveTimer.cancel();
    if (travelTime >= 10800) return;
    const QDateTime now = m_clock.now();
    const QDateTime leave = event.startDate.addMSecs(
        qint64(std::llround(-(60.0 * m_settings.get(SettingsKeys::timeToLeaveBuffer) + travelTime) * 1000.0)));
    const double untilLeave = secondsBetween(now, leave);
    const auto duration = timeToLeaveDisplayDuration(secondsBetween(now, event.startDate),
                                                     m_settings.get(SettingsKeys::timeToLeaveDuration));
    if (!duration) return;
    if (untilLeave <= 0) {
        post([duration = *duration](CalendarManager& self) { self.presentTimeToLeaveNotification(duration); });
        return;
    }
    m_timeToLeaveTimer = m_scheduler.after(untilLeave, [self = QPointer(this), duration = *duration] {
        if (self) self->post([duration](CalendarManager& manager) { manager.presentTimeToLeaveNotification(duration); });
    });
}

void CalendarManager::presentTimeToLeaveNotification(double duration)
{
    const auto controllers = m_neighbours.existingControllers();
    bool anyNotification = false;
    std::optional<QString> showing;
    for (const auto& controller : controllers) {
        anyNotification |= controller.hasNotification;
        if (!showing && controller.hasNotification && controller.notification == Notification::timeToLeave)
            showing = controller.displayUUID;
    }
    QStringList targets;
    if (m_neighbours.showsOnAllDisplays()) {
        targets = m_neighbours.targetControllers();
    } else if (showing) {
        targets = {*showing};
    } else if (const auto first = m_neighbours.firstTargetController()) {
        targets = {*first};
    }
    const bool alreadyUp = anyNotification && m_neighbours.notification() == Notification::timeToLeave;
    // The sound goes only with a notification the notch will show.
    if (!alreadyUp && m_settings.get(SettingsKeys::playSoundOnTimeToLeave) && anyControllerEnabled()
        && shouldShowTimeToLeave() && !targets.isEmpty())
        m_sounds.playAlertSound(QStringLiteral("directions"));
    for (const QString& uuid : targets) m_neighbours.showTimeToLeave(uuid, duration);
}

void CalendarManager::resetTimeToLeave()
{
    clearTimeToLeave();
    post([](CalendarManager& self) {
        bool anyNotification = false;
        for (const auto& controller : self.m_neighbours.existingControllers()) anyNotification |= controller.hasNotification;
        if (anyNotification && self.m_neighbours.notification() == Notification::timeToLeave)
            self.m_neighbours.closeNotification();
    });
}

// Meetings and calendar applications

bool CalendarManager::focusBrowserTab(const QString&, const QString& key) const
{
    Q_UNUSED(key);
    return false;
}

void CalendarManager::joinMeeting(const EventModel& event)
{
    if (!event.meeting || !event.meeting->url) return;
    const QUrl url = *event.meeting->url;
    if (event.meeting->type == EventMeetingType::googleMeet) {
        const QString key = meetingTabKey(event);
        if (const auto browser = m_applications.defaultHandler(QStringLiteral("http"));
            browser && !key.isEmpty() && focusBrowserTab(*browser, key))
            return;
    }
    // Only links of the web or of the meeting applications leave the process.
    if (!isJoinable(url)) {
        qCInfo(lcCalendar) << "Not opening a meeting link of scheme" << url.scheme();
        return;
    }
    m_urls.open(url);
}

void CalendarManager::openApplication(const QString& bundleIdentifier) { m_applications.launch(bundleIdentifier); }

void CalendarManager::openInCalendarApp(const EventModel& event)
{
    QString segment;
    if (event.hasRecurrenceRules) {
        // An all-day occurrence is named in the calendar's zone, still with its "Z".
        const QTimeZone zone = event.isAllDay ? m_clock.timeZone() : QTimeZone::utc();
        const QString text = machineDate(event.recurrenceStartDate.value_or(event.startDate),
                                         QStringLiteral("yyyyMMdd'T'HHmmss'Z'"), zone);
        if (!text.isEmpty()) segment = QLatin1Char('/') + text;
    }
    const QUrl url(QStringLiteral("ical://ekevent") + segment + QLatin1Char('/')
                       + QString::fromLatin1(QUrl::toPercentEncoding(event.id)) + QStringLiteral("?method=show"),
                   QUrl::StrictMode);
    if (url.isValid()) m_urls.open(url);
}

void CalendarManager::openInFantastical(const EventModel& event)
{
    const QString date = machineDate(event.recurrenceStartDate.value_or(event.startDate), QStringLiteral("yyyy-MM-dd"),
                                     m_clock.timeZone());
    if (date.isEmpty()) return;
    if (openURL(QStringLiteral("x-fantastical3://show?date=") + date)) return;
    auto handler = defaultHandlerBundleIdentifier(QStringLiteral("webcal"));
    if (!handler) handler = defaultHandlerBundleIdentifier(QStringLiteral("ical"));
    if (handler) openApplication(*handler);
}

void CalendarManager::openInNotionCalendar(const EventModel& event, const QString& bundleIdentifier)
{
    if (!event.iCalUID || event.iCalUID->isEmpty()) return openApplication(bundleIdentifier);
    const auto dateText = [&](const QDateTime& date) {
        if (event.isAllDay) return machineDate(date, QStringLiteral("yyyy-MM-dd"), m_clock.timeZone());
        return machineDate(date, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"), QTimeZone::utc());
    };
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("iCalUID"), *event.iCalUID);
    const QString start = dateText(event.startDate);
    if (start.isEmpty()) return openApplication(bundleIdentifier);
    query.addQueryItem(QStringLiteral("startDate"), start);
    query.addQueryItem(QStringLiteral("ref"), AppInfo::identifier());
    if (const QString email = event.accountEmail.value_or(QString()).trimmed(); !email.isEmpty())
        query.addQueryItem(QStringLiteral("accountEmail"), email);
    if (const QString end = dateText(event.endDate); !end.isEmpty())
        query.addQueryItem(QStringLiteral("endDate"), end);
    if (const QString title = event.titleWithoutEmoji().trimmed(); !title.isEmpty())
        query.addQueryItem(QStringLiteral("title"), title);
    QUrl url;
    url.setScheme(QStringLiteral("cron"));
    url.setHost(QStringLiteral("showEvent"));
    url.setQuery(query);
    if (!url.isValid() || !openURL(url.toString(QUrl::FullyEncoded))) openApplication(bundleIdentifier);
}

CalendarManager::PreferredCalendarApp CalendarManager::preferredCalendarApp() const
{
    auto handler = defaultHandlerBundleIdentifier(QStringLiteral("webcal"));
    if (!handler) handler = defaultHandlerBundleIdentifier(QStringLiteral("ical"));
    return PreferredCalendarApp::classify(handler);
}

std::optional<QString> CalendarManager::openInCalendarMenuTitle() const
{
    const char* name = nullptr;
    switch (preferredCalendarApp().kind) {
    case PreferredCalendarApp::Kind::calendar: name = "Calendar"; break;
    case PreferredCalendarApp::Kind::fantastical: name = "Fantastical"; break;
    case PreferredCalendarApp::Kind::notionCalendar: name = "Notion"; break;
    case PreferredCalendarApp::Kind::otherApp:
    case PreferredCalendarApp::Kind::none: return std::nullopt;
    }
    return qtTrId("menu.calendar.openInCalendar").arg(QString::fromLatin1(name));
}

std::optional<QString> CalendarManager::openInCalendarMenuIcon() const
{
    switch (preferredCalendarApp().kind) {
    case PreferredCalendarApp::Kind::calendar: return QStringLiteral("CalendarAppIcon18x18");
    case PreferredCalendarApp::Kind::fantastical: return QStringLiteral("FantasticalAppIcon18x18");
    case PreferredCalendarApp::Kind::notionCalendar: return QStringLiteral("NotionCalendarAppIcon18x18");
    case PreferredCalendarApp::Kind::otherApp:
    case PreferredCalendarApp::Kind::none: return std::nullopt;
    }
    return std::nullopt;
}
