#pragma once

#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

class Applications;
class Clock;
class Scheduler;
class SettingsStore;
class UrlOpener;

// The calendar model. Reading the user's calendars arrives with the calendar
// subsystem; this holds the events it is given, picks the next one and opens
// events and meetings in the user's applications.
class CalendarManager : public QObject {
    Q_OBJECT
public:
    enum class EventMeetingType { facetime, zoom, googleMeet, teams, webex };
    struct EventMeeting {
        std::optional<EventMeetingType> type;
        std::optional<QUrl> url;
        bool operator==(const EventMeeting&) const = default;
    };
    struct EventModel {
        QString identifier;
        QString title;
        QDateTime start;
        QDateTime end;
        bool isRecurring = false;
        std::optional<EventMeeting> meeting;
        bool operator==(const EventModel&) const = default;
        QString signature() const;
    };
    struct CalendarApp {
        enum class Kind { calendar, fantastical, notionCalendar, other } kind = Kind::calendar;
        QString bundleIdentifier;
        bool operator==(const CalendarApp&) const = default;
    };

    CalendarManager(SettingsStore& settings, Applications& applications, UrlOpener& urls, Scheduler& scheduler,
                    Clock& clock, QObject* parent = nullptr);
    static CalendarManager& shared();

    std::optional<EventModel> nextEventActivity() const { return m_nextEventActivity.value(); }
    void setEvents(const QList<EventModel>& events);
    QList<EventModel> events() const { return m_events; }

    bool shouldShowUpcomingEventActivity() const;
    bool hasRelevantEventActivity() const;
    bool shouldShowTimeToLeave() const;
    // Whether the user gave access to the calendars (known once they are read).
    bool hasFullAccess = false;
    bool undoLastDismissal();
    bool isShowingToday() const;
    QDate selectedDate() const { return m_selectedDate.value(); }
    void selectDate(const QDate& date) { m_selectedDate.set(date); }
    QSet<QString> dismissedEventSignatures() const { return m_dismissed; }

    void dismissEvent(const EventModel& event);
    void joinMeeting(const EventModel& event);
    void openApplication(const QString& bundleIdentifier);
    void openInCalendarApp(const EventModel& event);
    void openInFantastical(const EventModel& event);
    void openInNotionCalendar(const EventModel& event, const QString& bundleIdentifier);
    std::optional<CalendarApp> preferredCalendarApp() const;
    std::optional<QString> openInCalendarMenuTitle() const;
    std::optional<QString> openInCalendarMenuIcon() const;   // the image's name

    void rebuildSections();
    void resetTimeToLeave();
    void scheduleFetchEvents(double delay);
    void scheduleHourlyChime();
    void updateNextEventActivity();
    void updateTimeToLeave(const EventModel& event);

    std::optional<TaskHandle> hourlyChimeTimer;
    int fetchCount() const { return m_fetchCount; }

signals:
    void nextEventActivityChanged();
    void selectedDateChanged();

private:
    void fetchEvents();

    SettingsStore& m_settings;
    Applications& m_applications;
    UrlOpener& m_urls;
    Scheduler& m_scheduler;
    Clock& m_clock;
    QList<EventModel> m_events;
    QSet<QString> m_dismissed;
    QStringList m_dismissalHistory;
    Observable<QDate> m_selectedDate{this, &CalendarManager::selectedDateChanged};
    Observable<std::optional<EventModel>> m_nextEventActivity{this, &CalendarManager::nextEventActivityChanged};
    TaskHandle m_fetch;
    std::optional<double> m_lastFetchCompleted;
    int m_fetchCount = 0;
};
