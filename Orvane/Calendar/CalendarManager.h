#pragma once

#include "Orvane/Calendar/CalendarRecords.h"
#include "Orvane/Calendar/CalendarSteps.h"
#include "Orvane/Calendar/PreferredCalendarApp.h"
#include "Runtime/Observable.h"
#include "Runtime/SerialQueue.h"
#include "Runtime/TaskHandle.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class Applications;
class CalendarNeighbours;
class CalendarStore;
class Clock;
class Directions;
class QJSEngine;
class QQmlEngine;
class Scheduler;
class SessionEvents;
class SettingsStore;
class SoundManager;
class SystemEvents;
class UrlOpener;

// The calendar model: reads the user's calendars off the main thread (and builds
// the agenda and month grid of a large calendar there), keeps the events of a
// window around today, chooses the next event for the notch's live
// activity with its countdown and progress, warns when it is time to leave, and
// rings the hourly chime.
//
// Views read records as maps whose keys are the records' field names (see
// CalendarRecords::toVariant); an absent value reads as null.
class CalendarManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int authorizationStatus READ authorizationStatus NOTIFY authorizationStatusChanged)
    Q_PROPERTY(QVariantList events READ eventsValue NOTIFY eventsChanged)
    Q_PROPERTY(QVariant nextEventActivity READ nextEventActivityValue NOTIFY nextEventActivityChanged)
    Q_PROPERTY(QVariant timeUntilStart READ timeUntilStartValue NOTIFY timeUntilStartChanged)
    Q_PROPERTY(QVariant timeUntilEnd READ timeUntilEndValue NOTIFY timeUntilEndChanged)
    Q_PROPERTY(QVariant progressUntilEnd READ progressUntilEndValue NOTIFY progressUntilEndChanged)
    Q_PROPERTY(QVariant timeToTravel READ timeToTravelValue NOTIFY timeToTravelChanged)
    Q_PROPERTY(QString dayName READ dayName NOTIFY dayLabelsChanged)
    Q_PROPERTY(QString shortDayName READ shortDayName NOTIFY dayLabelsChanged)
    Q_PROPERTY(QString dayNumber READ dayNumber NOTIFY dayLabelsChanged)
    Q_PROPERTY(QString monthName READ monthName NOTIFY dayLabelsChanged)
    Q_PROPERTY(QString shortMonthName READ shortMonthName NOTIFY dayLabelsChanged)
    // The start of the selected day.
    Q_PROPERTY(QDateTime selectedDate READ selectedDayStart NOTIFY selectedDateChanged)
    Q_PROPERTY(QString selectedShortDayName READ selectedShortDayName NOTIFY selectedLabelsChanged)
    Q_PROPERTY(QString selectedDayNumber READ selectedDayNumber NOTIFY selectedLabelsChanged)
    Q_PROPERTY(QString selectedMonthName READ selectedMonthName NOTIFY selectedLabelsChanged)
    Q_PROPERTY(QString selectedShortMonthName READ selectedShortMonthName NOTIFY selectedLabelsChanged)
    Q_PROPERTY(QVariantList compactCalendarWeekdays READ compactCalendarWeekdaysValue NOTIFY compactCalendarWeekdaysChanged)
    Q_PROPERTY(QVariantList compactCalendarDays READ compactCalendarDaysValue NOTIFY compactCalendarDaysChanged)
    Q_PROPERTY(QVariant selectedSection READ selectedSectionValue NOTIFY selectedSectionChanged)
    Q_PROPERTY(QVariantList upcomingSections READ upcomingSectionsValue NOTIFY upcomingSectionsChanged)
    Q_PROPERTY(bool hasEarlierEventsToday READ hasEarlierEventsToday NOTIFY hasEarlierEventsTodayChanged)
    Q_PROPERTY(bool isShowingToday READ isShowingToday NOTIFY isShowingTodayChanged)
public:
    using EventModel = CalendarRecords::EventModel;
    using EventCalendar = CalendarRecords::EventCalendar;
    using EventLocation = CalendarRecords::EventLocation;
    using EventMeeting = CalendarRecords::EventMeeting;
    using EventMeetingType = CalendarRecords::EventMeetingType;
    using EventSection = CalendarRecords::EventSection;
    using CalendarWeekday = CalendarRecords::CalendarWeekday;
    using CalendarDayCell = CalendarRecords::CalendarDayCell;
    using CalendarDayIndicator = CalendarRecords::CalendarDayIndicator;

    using PreferredCalendarApp = ::PreferredCalendarApp;

    struct Collaborators {
        SettingsStore& settings;
        Applications& applications;
        UrlOpener& urls;
        Scheduler& scheduler;
        Clock& clock;
        CalendarStore& store;
        Directions& directions;
        SystemEvents& systemEvents;
        SessionEvents& sessionEvents;
        SoundManager& sounds;
        CalendarNeighbours& neighbours;
    };

    static constexpr double minimumFetchInterval = 1.25;
    static constexpr double calendarStartupLiveActivityDelay = 4.0;

    explicit CalendarManager(const Collaborators& collaborators, QObject* parent = nullptr);
    ~CalendarManager() override;
    static CalendarManager& shared();
    static CalendarManager* create(QQmlEngine*, QJSEngine*);

    // Published state.
    int authorizationStatus() const { return m_authorizationStatus.value(); }
    QList<EventModel> events() const { return m_events.value().events; }
    std::optional<EventModel> nextEventActivity() const { return m_nextEventActivity.value(); }
    std::optional<double> timeUntilStart() const { return m_timeUntilStart.value(); }
    std::optional<double> timeUntilEnd() const { return m_timeUntilEnd.value(); }
    std::optional<double> progressUntilEnd() const { return m_progressUntilEnd.value(); }
    std::optional<double> timeToTravel() const { return m_timeToTravel.value(); }
    QDate selectedDate() const { return m_selectedDate.value(); }
    QDateTime selectedDayStart() const;
    bool isShowingToday() const;

    // Day labels, the month grid and the selection.
    QString dayName() const { return m_dayLabels.value().dayName; }
    QString shortDayName() const { return m_dayLabels.value().shortDayName; }
    QString dayNumber() const { return m_dayLabels.value().dayNumber; }
    QString monthName() const { return m_dayLabels.value().monthName; }
    QString shortMonthName() const { return m_dayLabels.value().shortMonthName; }
    QString selectedShortDayName() const { return m_selectedLabels.value().shortDayName; }
    QString selectedDayNumber() const { return m_selectedLabels.value().dayNumber; }
    QString selectedMonthName() const { return m_selectedLabels.value().monthName; }
    QString selectedShortMonthName() const { return m_selectedLabels.value().shortMonthName; }
    QList<CalendarWeekday> compactCalendarWeekdays() const { return m_compactCalendarWeekdays.value(); }
    QList<CalendarDayCell> compactCalendarDays() const { return m_compactCalendarDays.value(); }
    void selectDate(const QDate& date);
    // Any moment of the wanted day, in the user's zone.
    Q_INVOKABLE void selectDate(const QDateTime& date);
    void rebuildCompactCalendar();
    QList<CalendarDayIndicator> dayIndicators(const QDate& day) const;
    // The day's label in the user's alternate calendar, or null (a text otherwise).
    Q_INVOKABLE QVariant alternateCalendarDayLabel(const QDateTime& date) const;
    // "none", "monthStart" or "newYear".
    Q_INVOKABLE QString alternateCalendarMonthStart(const QDateTime& date) const;

    // Agenda sections.
    std::optional<EventSection> selectedSection() const { return m_selectedSection.value(); }
    QList<EventSection> upcomingSections() const { return m_upcomingSections.value(); }
    bool hasEarlierEventsToday() const { return m_hasEarlierEventsToday.value(); }
    // The first line of a text that is not blank, or null.
    Q_INVOKABLE QVariant firstNonEmptyLine(const QVariant& text) const;

    // Lifecycle and access.
    void requestCalendarAccess(std::function<void(bool granted)> done = {});
    void refreshAuthorizationStatus();
    void scheduleMidnightTimer();
    void scheduleHourlyChime();
    void refreshDay();

    // Fetching and filters.
    void scheduleFetchEvents(double delay);
    bool isCalendarNeeded() const;
    void invalidateEventTimers();
    void rebuildCalendarIDCaches();
    void rebuildFilteredEventCaches();
    QList<EventCalendar> availableCalendars() const;
    QList<EventModel> filteredEventsCache() const { return m_filteredEvents; }
    QList<EventModel> liveActivityFilteredEventsCache() const { return m_liveActivityEvents; }
    QList<EventModel> expandedViewFilteredEventsCache() const { return m_expandedViewEvents; }
    // The expanded view's events cut into day pieces, on the given days only.
    QList<EventModel> expandedViewOccurrences(const CalendarSteps::DayRange& days) const;
    int fetchCount() const { return m_fetchCount; }
    bool isFetchingEvents() const { return m_isFetchingEvents; }
    void rebuildSections();
    // A calendar with more events than this in the expanded view has its agenda and
    // month grid built on a worker thread; a smaller one at once.
    static constexpr qsizetype largeCalendar = 2000;
    // A day view is being built on the worker thread.
    bool isBuildingDayView() const { return m_isBuildingDayView; }

    // The next-event activity.
    void updateNextEventActivity();
    std::optional<EventModel> nextEventActivityCandidate(const QDateTime& now) const;
    std::optional<EventModel> relevantLiveActivityEvent() const;
    bool isNextEventWithinLeadTime() const;
    bool shouldShowUpcomingEventActivity() const;
    bool hasRelevantEventActivity() const;
    bool shouldShowTimeToLeave() const;
    std::optional<EventModel> nextUpcomingEvent() const;
    QSet<QString> dismissedEventSignatures() const { return m_dismissedSignatures; }
    QStringList dismissedEventHistory() const { return m_dismissedHistory; }

    // Presentation, dismissal and undo.
    void withdrawCalendarLiveActivity();
    void dismissEvent(const EventModel& event);
    bool undoLastDismissal();

    // Time to leave.
    void updateTimeToLeave(const EventModel& event);
    void resetTimeToLeave();
    QString timeToLeaveSignature(const EventModel& event) const;

    // Meetings and calendar applications.
    void joinMeeting(const EventModel& event);
    // Bringing a browser's tab forward has no counterpart here: no tab is found.
    bool focusBrowserTab(const QString& bundleIdentifier, const QString& key) const;
    void openApplication(const QString& bundleIdentifier);
    void openInCalendarApp(const EventModel& event);
    void openInFantastical(const EventModel& event);
    void openInNotionCalendar(const EventModel& event, const QString& bundleIdentifier);
    PreferredCalendarApp preferredCalendarApp() const;
    // Calendar-application links (CalendarManagerLinks.cpp).
    std::optional<QString> defaultHandlerBundleIdentifier(const QString& scheme) const;
    static bool isNotionCalendar(const QString& bundleIdentifier) { return PreferredCalendarApp::isNotionCalendar(bundleIdentifier); }
    // Opens the text as a link; false when it is no valid link or nothing opened it.
    bool openURL(const QString& string);
    // Shows the event in the preferred application, by the rule every caller shares.
    void openEventInPreferredApp(const EventModel& event);
    // Machine-readable date text: Gregorian, C locale, in `zone`.
    static QString machineDate(const QDateTime& date, const QString& format, const QTimeZone& zone);
    std::optional<QString> openInCalendarMenuTitle() const;
    std::optional<QString> openInCalendarMenuIcon() const;   // the image's name

    std::optional<TaskHandle> hourlyChimeTimer;

signals:
    void authorizationStatusChanged();
    void eventsChanged();
    void nextEventActivityChanged();
    void timeUntilStartChanged();
    void timeUntilEndChanged();
    void progressUntilEndChanged();
    void timeToTravelChanged();
    void selectedDateChanged();
    void dayLabelsChanged();
    void selectedLabelsChanged();
    void compactCalendarWeekdaysChanged();
    void compactCalendarDaysChanged();
    void selectedSectionChanged();
    void upcomingSectionsChanged();
    void hasEarlierEventsTodayChanged();
    void isShowingTodayChanged();

private:
    QVariantList eventsValue() const;
    QVariant nextEventActivityValue() const;
    QVariant timeUntilStartValue() const;
    QVariant timeUntilEndValue() const;
    QVariant progressUntilEndValue() const;
    QVariant timeToTravelValue() const;
    QVariantList compactCalendarWeekdaysValue() const;
    QVariantList compactCalendarDaysValue() const;
    QVariant selectedSectionValue() const;
    QVariantList upcomingSectionsValue() const;
    CalendarSteps::DayCalendar dayCalendar() const;
    CalendarSteps::DayViewInput dayViewInput(bool withAgenda) const;
    QDate today() const;
    void setSelection(const QDate& day);
    void scheduleSelectionRecompute();
    void scheduleSectionRefresh(std::optional<double> interval);
    bool isLargeCalendar() const { return m_expandedViewEvents.size() > largeCalendar; }
    void applySections(const CalendarSteps::DayView& view);
    void applyMonthGrid(const CalendarSteps::DayView& view);
    void requestDayView();
    void startDayView();
    bool hasChineseAlternateCalendar() const;

    void setupObservers();
    void post(std::function<void(CalendarManager&)> step);
    void chime();
    void fetchEventsIfIdle();
    void fetchEvents(std::function<void()> done);
    void clearCalendarState(bool stopTimers);
    void setEvents(const QList<EventModel>& events);
    bool deferLiveActivityForStartup();
    void scheduleUpcomingEvent(const EventModel& event);
    void updateCountdown(const EventModel& event);
    void startOngoingEvent(const EventModel& event, bool isStarting);
    void updateProgress(const EventModel& event);
    void clearCountdown();
    void clearProgress();
    void playEventSound(const EventModel& event);
    void presentCalendarLiveActivity(std::function<void()> completion);
    void showUpcomingEventActivity(const EventModel& event);
    void showOngoingEventActivity(const EventModel& event, bool isStarting);
    void showBeforeEventQuickPeek(const EventModel& event);
    void showCalendarQuickPeek(bool bouncy, double animationDuration, double bounce);
    void skipOngoingEvent();
    void finishEvent();
    void reevaluateAfterEnd();
    void clearTimeToLeave();
    void scheduleTimeToLeave(const EventModel& event, double travelTime);
    void presentTimeToLeaveNotification(double duration);
    bool isRunning(const EventModel& event, const QDateTime& now) const;
    bool anyControllerEnabled() const;
    double leadTime() const;

    SettingsStore& m_settings;
    Applications& m_applications;
    UrlOpener& m_urls;
    Scheduler& m_scheduler;
    Clock& m_clock;
    CalendarStore& m_store;
    Directions& m_directions;
    SystemEvents& m_systemEvents;
    SessionEvents& m_sessionEvents;
    SoundManager& m_sounds;
    CalendarNeighbours& m_neighbours;

    TaskHandle m_midnightTimer;
    TaskHandle m_nextRelevantEventTimer;
    TaskHandle m_countdownTimer;
    TaskHandle m_durationTimer;
    TaskHandle m_timeToLeaveTimer;
    TaskHandle m_sectionRefreshTimer;
    TaskHandle m_fetchDebounceTask;
    TaskHandle m_startupCalendarDelayTask;
    TaskHandle m_selectionRecomputeTask;
    QDate m_lastKnownToday;

    std::optional<QString> m_lastTimeToLeaveSignature;
    quint64 m_timeToLeaveGeneration = 0;
    QSet<QString> m_dismissedSignatures;
    QStringList m_dismissedHistory;

    bool m_isFetchingEvents = false;
    bool m_pendingFetchEvents = false;
    // On the scheduler's monotonic clock, so a wall clock set back cannot stall fetches.
    std::optional<double> m_lastFetchCompletionTime;
    double m_managerInitializationTime = 0;
    int m_fetchCount = 0;

    QSet<QString> m_includedCalendarIDs;
    QSet<QString> m_liveActivityCalendarIDs;
    QSet<QString> m_expandedViewCalendarIDs;
    QList<EventModel> m_filteredEvents;
    QList<EventModel> m_liveActivityEvents;
    QList<EventModel> m_expandedViewEvents;
    // The filtered and live-activity events by start, for the next-event searches.
    CalendarSteps::StartOrder m_filteredOrder;
    CalendarSteps::StartOrder m_liveActivityOrder;
    // What the three event caches were cut from: the events' revision and the two calendar sets.
    struct CacheSource {
        quint64 revision = 0;
        QSet<QString> liveActivity;
        QSet<QString> expandedView;
        bool operator==(const CacheSource&) const = default;
    };
    std::optional<CacheSource> m_cacheSource;

    // The fetched events as one value. The query thread compares a new list with the
    // one it replaces; lists it found different get a new revision, and equality is
    // the revision's, so a large calendar is never walked on the interface thread to
    // learn whether it changed. An empty list is revision 0.
    struct EventList {
        QList<EventModel> events;
        quint64 revision = 0;
        bool operator==(const EventList& other) const { return revision == other.revision; }
    };
    quint64 m_lastEventsRevision = 0;

    // Day views of a large calendar: one build at a time on the worker; a request
    // while one runs makes it stale and asks for another.
    quint64 m_dayViewGeneration = 0;
    bool m_isBuildingDayView = false;
    bool m_dayViewRequested = false;

    Observable<int> m_authorizationStatus{this, &CalendarManager::authorizationStatusChanged, 0};
    Observable<EventList> m_events{this, &CalendarManager::eventsChanged};
    Observable<std::optional<EventModel>> m_nextEventActivity{this, &CalendarManager::nextEventActivityChanged};
    Observable<std::optional<double>> m_timeUntilStart{this, &CalendarManager::timeUntilStartChanged};
    Observable<std::optional<double>> m_timeUntilEnd{this, &CalendarManager::timeUntilEndChanged};
    Observable<std::optional<double>> m_progressUntilEnd{this, &CalendarManager::progressUntilEndChanged};
    Observable<std::optional<double>> m_timeToTravel{this, &CalendarManager::timeToTravelChanged};
    Observable<QDate> m_selectedDate{this, &CalendarManager::selectedDateChanged};
    Observable<CalendarSteps::DayLabels> m_dayLabels{this, &CalendarManager::dayLabelsChanged};
    Observable<CalendarSteps::DayLabels> m_selectedLabels{this, &CalendarManager::selectedLabelsChanged};
    Observable<QList<CalendarWeekday>> m_compactCalendarWeekdays{this, &CalendarManager::compactCalendarWeekdaysChanged};
    Observable<QList<CalendarDayCell>> m_compactCalendarDays{this, &CalendarManager::compactCalendarDaysChanged};
    Observable<std::optional<EventSection>> m_selectedSection{this, &CalendarManager::selectedSectionChanged};
    Observable<QList<EventSection>> m_upcomingSections{this, &CalendarManager::upcomingSectionsChanged};
    Observable<bool> m_hasEarlierEventsToday{this, &CalendarManager::hasEarlierEventsTodayChanged, false};

    SerialQueue m_queryQueue;
    SerialQueue m_dayQueue;
};
