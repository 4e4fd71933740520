#pragma once

#include "Orvane/Calendar/CalendarRecords.h"
#include "Orvane/Settings/SettingsEnums.h"

#include <QHash>
#include <QTimeZone>

#include <optional>
#include <utility>

// The calendar model's pure steps: each takes "now", the zone and the inputs it
// needs, and keeps nothing.
namespace CalendarSteps {
using CalendarRecords::EventMeeting;
using CalendarRecords::EventModel;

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
QList<EventModel> dayOccurrences(const EventModel& event, const QTimeZone& zone);
QList<EventModel> occurrencesOnDay(const QDateTime& day, const QTimeZone& zone, const QList<EventModel>& entries,
                                   const QDateTime& now);
}
