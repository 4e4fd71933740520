#pragma once

#include "Orvane/Calendar/CalendarRecords.h"
#include "Orvane/Settings/SettingsEnums.h"

#include <QHash>
#include <QLocale>
#include <QTimeZone>

#include <functional>

#include <optional>
#include <utility>

// The calendar model's pure steps: each takes "now", the zone and the inputs it
// needs, and keeps nothing.
namespace CalendarSteps {
using CalendarRecords::EventMeeting;
using CalendarRecords::EventModel;
using CalendarRecords::EventSection;

// Meeting links.
// Links found in a text, in order of appearance (bare domains read as https).
// Only the first 64 KiB of a text are searched.
QList<QUrl> findLinks(const QString& text);
// The first recognised meeting among the links of the location, then the URL, then the notes.
std::optional<EventMeeting> meeting(const std::optional<QString>& location, const std::optional<QUrl>& url,
                                    const std::optional<QString>& notes);
// The type a link is a meeting of, if any.
std::optional<CalendarRecords::EventMeetingType> meetingType(const QUrl& url);
// Whether joining may hand the link to the desktop: https, or one of the meeting schemes.
bool isJoinable(const QUrl& url);
// The text that would identify a meeting's browser tab.
QString meetingTabKey(const EventModel& event);

// The account's address: the first e-mail address in the account title, the
// organiser's URL, then the organiser's name; lower case.
std::optional<QString> accountEmail(const QString& accountTitle, const std::optional<QString>& organizerUrl,
                                    const std::optional<QString>& organizerName);

// The fetch window: the first of this month to 00:00 of the day after the later
// of (today + 7 days) and the first of next month.
std::optional<std::pair<QDateTime, QDateTime>> fetchWindow(const QDateTime& now, const QTimeZone& zone);

// The calendar identifier caches from the store's calendars and the settings.
struct CalendarIDCaches {
    QSet<QString> included;
    QSet<QString> liveActivity;
    QSet<QString> expandedView;
    bool operator==(const CalendarIDCaches&) const = default;
};
CalendarIDCaches calendarIDCaches(const QStringList& calendarIDs, const QSet<QString>& excluded,
                                  const QHash<QString, QString>& displayModes);

// The event caches: the events neither declined nor cancelled, and those of them in
// the live-activity and the expanded-view calendars, each in the events' order. A
// cache that would hold every event of the list it is cut from shares that list.
//
// The timed events of a list in the order of their starts (the list's order among
// equal starts), with the longest of their lengths: the first event that may still
// run at a moment is found by a binary search, so the next event of a calendar of
// a hundred thousand is found without a walk over those that ended.
struct StartOrder {
    QList<qsizetype> indices;   // into the list the order was made from
    QList<qint64> starts;       // milliseconds since 1970, one per index
    qint64 longestMs = 0;
    // The first position whose event may end after `nowMs` (every one before it has ended).
    qsizetype firstUnended(qint64 nowMs) const;
};
StartOrder startOrder(const QList<EventModel>& events);

struct EventCaches {
    QList<EventModel> filtered;
    QList<EventModel> liveActivity;
    QList<EventModel> expandedView;
    StartOrder filteredOrder;
    StartOrder liveActivityOrder;
};
EventCaches filterEvents(const QList<EventModel>& events, const QSet<QString>& liveActivityCalendarIDs,
                         const QSet<QString>& expandedViewCalendarIDs);

// Seconds until the next whole minute, ten seconds or second of the time left.
double nextTickInterval(double secondsLeft);
// "id|start|end", the start and end in seconds since 1970 in their shortest round-trip form.
QString dismissalSignature(const EventModel& event);
QString timeToLeaveSignature(const EventModel& event, TransportType transport, double buffer, double duration);
// The shortest decimal text that reads back to the same double, ".0" after a whole number.
QString shortestDecimal(double value);

// How long the time-to-leave notification shows, or none when the event is too close.
// `secondsToStart`: from now until the event starts; `duration`: the setting.
std::optional<double> timeToLeaveDisplayDuration(double secondsToStart, double duration);

// Whether a running event's progress moved enough (0.01) to publish it again.
bool progressChanged(const std::optional<double>& published, double progress);

// Day occurrences.
QDateTime startOfDay(const QDateTime& moment, const QTimeZone& zone);
// Days from `first` to `last`, both included.
struct DayRange {
    QDate first;
    QDate last;
    bool contains(const QDate& day) const { return day >= first && day <= last; }
    bool operator==(const DayRange&) const = default;
};
// The days the agenda of a selected day reads: that day and the week after it.
DayRange agendaDays(const QDate& selected);
// The days of a date's month, as the month grid shows them.
DayRange monthDays(const QDate& date);
// An event's pieces on the days of `days`: one per day of an all-day event, two for a
// timed event that ends on the next day, else the event itself. Pieces that start on
// other days are left out, since an event may span centuries where a view shows weeks.
QList<EventModel> dayOccurrences(const EventModel& event, const QTimeZone& zone, const DayRange& days);
// The same pieces handed over one by one with the day each starts on, in the same order.
void forEachDayOccurrence(const EventModel& event, const QTimeZone& zone, const DayRange& days,
                          const std::function<void(const EventModel& piece, const QDate& day)>& visit);
QList<EventModel> occurrencesOnDay(const QDateTime& day, const QTimeZone& zone, const QList<EventModel>& entries,
                                   const QDateTime& now);

// The calendar the day computations follow: the zone, the locale's names, the
// first weekday and the weekend. Weekdays are numbered 1 (Sunday) to 7 (Saturday).
struct DayCalendar {
    QTimeZone zone;
    QLocale locale;
    int firstWeekday = 1;
    QList<int> weekend{1, 7};
    // The user's: the system locale's first day of the week and its weekend.
    static DayCalendar current(const QTimeZone& zone);
};
int weekdayNumber(const QDate& date);

// Day labels: names by the locale, the day number without leading zeros.
struct DayLabels {
    QString dayName;
    QString shortDayName;
    QString dayNumber;
    QString monthName;
    QString shortMonthName;
    bool operator==(const DayLabels&) const = default;
};
DayLabels dayLabels(const QDate& date, const QLocale& locale);

// The selection a day refresh leaves: a selection of the old today follows a new
// day; on the same day a selection outside today's month returns to today.
QDate refreshedSelection(const QDate& selected, const QDate& lastKnownToday, const QDate& today);

// The month grid.
QList<int> orderedWeekdays(const DayCalendar& calendar);
bool isWeekendWeekday(int weekday, const DayCalendar& calendar);
QList<CalendarRecords::CalendarWeekday> weekdayHeaders(const DayCalendar& calendar);
// One dot per calendar with entries on the day, at most three, in the order of each calendar's first entry.
QList<CalendarRecords::CalendarDayIndicator> dayIndicators(const QDate& day, const QList<EventModel>& occurrences,
                                                           const QDateTime& now, const QTimeZone& zone);
// The cells of the selected date's month: leading blanks, the days, trailing blanks to a whole week.
QList<CalendarRecords::CalendarDayCell> monthCells(
    const QDate& selected, const QDate& today, const DayCalendar& calendar,
    const std::function<QList<CalendarRecords::CalendarDayIndicator>(const QDate&)>& indicators);

// The Chinese lunar calendar (through ICU).
enum class AlternateMonthStart { none, monthStart, newYear };
std::optional<QString> chineseDayName(int day);
// The lunar month's name ("闰" before a leap month) followed by the day's name.
std::optional<QString> chineseDayLabel(const QDateTime& date, const QTimeZone& zone);
AlternateMonthStart chineseMonthStart(const QDateTime& date, const QTimeZone& zone);

// The agenda. Rows cost budget units: an all-day row 1.0, a timed row 1.5, a
// summary of hidden events 1.0, a detail line 1.0, a heading 1.0.
struct DaySplit {
    QList<EventModel> visibleAllDay;
    QList<EventModel> visibleRegular;
    CalendarRecords::HiddenEvents hiddenAllDay;
    CalendarRecords::HiddenEvents hiddenRegular;
    QSet<QString> detailEventIDs;
    double remainingBudget = 0;
};
// Earlier start first, then id; stable.
QList<EventModel> agendaOrder(QList<EventModel> events);
// A place with a non-blank line, or a recognised meeting.
bool hasDetailLine(const EventModel& event);

// The most rows of one kind a section of the agenda can show (its largest budget
// in all-day rows, the cheapest).
constexpr qsizetype mostRowsOfAKind = 6;

// One day's pieces as the agenda reads them, taken in one pass without keeping
// them all: in agenda order, the first ones of each kind that rows or the hidden
// summaries can show, how many there are, and each calendar's first pieces. A day
// of any size costs the same to keep.
class DayDigest {
public:
    // `mostShown`: the most rows of a kind a split of this day may show.
    explicit DayDigest(qsizetype mostShown = mostRowsOfAKind);
    // Pieces come in the order of the list they were cut from.
    void add(const EventModel& piece);

    bool isEmpty() const { return m_allDay.count == 0 && m_timed.count == 0; }
    qsizetype allDayCount() const { return m_allDay.count; }
    qsizetype timedCount() const { return m_timed.count; }
    // Pieces [from, to) of a kind in agenda order; `to` at most `mostShown`.
    QList<EventModel> allDay(qsizetype from, qsizetype to) const { return m_allDay.events(from, to); }
    QList<EventModel> timed(qsizetype from, qsizetype to) const { return m_timed.events(from, to); }
    // The pieces of a kind after the first `shown` (at most `mostShown`).
    CalendarRecords::HiddenEvents hiddenAllDay(qsizetype shown) const { return m_allDay.hidden(shown); }
    CalendarRecords::HiddenEvents hiddenTimed(qsizetype shown) const { return m_timed.hidden(shown); }
    // Where the first timed piece of the event `id` stands in agenda order, when it is among the kept ones.
    std::optional<qsizetype> timedPosition(const QString& id) const;

private:
    struct Key {
        bool valid = false;
        qint64 start = 0;
        QString id;
        quint64 arrival = 0;
        bool operator<(const Key& other) const;
    };
    struct Entry {
        Key key;
        EventModel event;
    };
    struct Kind {
        QList<Entry> first;                       // agenda order, at most `capacity`
        QHash<QString, QList<Entry>> byCalendar;  // each calendar's first, at most `perCalendar`
        qsizetype count = 0;
        qsizetype capacity = 0;
        qsizetype perCalendar = 0;
        void add(const Key& key, const EventModel& piece);
        QList<EventModel> events(qsizetype from, qsizetype to) const;
        CalendarRecords::HiddenEvents hidden(qsizetype shown) const;
    };
    Kind m_allDay;
    Kind m_timed;
    quint64 m_arrivals = 0;
};

DaySplit splitDay(const QList<EventModel>& events, double budget);
DaySplit splitDay(const DayDigest& day, double budget);
// Grants detail lines (the next event first; others only when nothing is hidden),
// lowering `budget` by 1.0 a line. Returns the number of lines granted.
int assignDetailLines(const QList<EventModel>& shownRegular, const CalendarRecords::HiddenEvents& hiddenAllDay,
                      const CalendarRecords::HiddenEvents& hiddenRegular, QSet<QString>& ids,
                      const std::optional<QString>& nextEventID, double& budget);
// The first line of a text that is not blank, as it stands.
std::optional<QString> firstNonEmptyLine(const std::optional<QString>& text);

struct AgendaInput {
    QDate selectedDate;
    bool alwaysShowMonthView = false;
    QList<EventModel> occurrences;      // the expanded view's day pieces, on agendaDays(selectedDate) at least
    std::optional<QString> nextEventID;
    QDateTime now;
    DayCalendar calendar;
    QString tomorrowTitle;
};
struct Agenda {
    bool hasEarlierEventsToday = false;
    std::optional<EventSection> selectedSection;
    QList<EventSection> upcomingSections;
};

// The pieces of a run of days digested in one pass: what each day shows (on
// today without its ended timed pieces), and what today's ended and running
// timed pieces tell the agenda.
class AgendaDays {
public:
    AgendaDays(const DayRange& days, const QDate& selectedDate, const QDateTime& now, const QTimeZone& zone);
    // From pieces in list order.
    static AgendaDays of(const AgendaInput& input, const DayRange& days);
    void add(const EventModel& piece, const QDate& day);
    const DayRange& range() const { return m_range; }
    // The day's digest; an empty one for a day without pieces.
    const DayDigest& day(const QDate& day) const;
    bool hasEarlierEventsToday() const { return m_hasEarlierEventsToday; }
    // The earliest end of a running timed piece of the selected day, when that day is today.
    std::optional<QDateTime> earliestRunningEnd() const { return m_earliestRunningEnd; }

private:
    DayRange m_range;
    QDate m_selectedDate;
    QDate m_today;
    QDateTime m_now;
    QHash<QDate, DayDigest> m_days;
    DayDigest m_empty;
    bool m_hasEarlierEventsToday = false;
    std::optional<QDateTime> m_earliestRunningEnd;
};

Agenda agenda(const AgendaInput& input);
// The agenda of days already digested (at least agendaDays(input.selectedDate)); input.occurrences is not read.
Agenda agenda(const AgendaInput& input, const AgendaDays& days);
std::pair<std::optional<EventSection>, QList<EventSection>> makeTodayAgenda(const AgendaInput& input, const QDate& day);
QList<EventSection> makeLaterDaySections(const AgendaInput& input, const QDate& base, double budget);
// Seconds until just after the earliest end of a running timed event of the
// selected day, when that day is today.
std::optional<double> sectionRefreshInterval(const AgendaInput& input);
std::optional<double> sectionRefreshInterval(const AgendaInput& input, const AgendaDays& days);

// The month grid's dots of every day of `days`, from pieces in list order (see dayIndicators).
class MonthIndicators {
public:
    MonthIndicators(const DayRange& days, const QDateTime& now, const QTimeZone& zone);
    void add(const EventModel& piece, const QDate& day);
    QList<CalendarRecords::CalendarDayIndicator> day(const QDate& day) const { return m_days.value(day); }

private:
    DayRange m_range;
    QDate m_today;
    QDateTime m_now;
    QHash<QDate, QList<CalendarRecords::CalendarDayIndicator>> m_days;
};

// What the calendar widget shows of a day, read from the expanded view's events
// in one pass: the agenda of the selected day (when asked for), the month grid
// of its month, and when the agenda is next due again.
struct DayViewInput {
    QList<EventModel> events;   // the expanded view's events, as converted
    AgendaInput agenda;         // its occurrences are not read
    QDate today;
    bool withAgenda = true;
};
struct DayView {
    Agenda agenda;
    std::optional<double> refreshInterval;
    QList<CalendarRecords::CalendarWeekday> weekdays;
    QList<CalendarRecords::CalendarDayCell> cells;
};
DayView dayView(const DayViewInput& input);
}
