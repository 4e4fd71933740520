/*
 * Turns calendar events, a moment and a time zone into what calendar views show: meeting links,
 * sorted event caches, month cells with dots, lunar day labels and an agenda fitted to fixed row
 * budgets. dayView walks the events once, forEachDayOccurrence cuts them into one-day pieces, and
 * AgendaDays and MonthIndicators collect those. AgendaDays files its pieces into a DayDigest per
 * day; the agenda functions then pick rows by cost and spend what is left on detail lines. Pieces
 * must be added before a digest is read, because counts, hidden summaries and the refresh time
 * come from what has arrived. The current time is passed in, so one call judges its events against
 * one moment.
 */
#include "Orvane/Calendar/CalendarSteps.h"

#include <QLocale>
#include <QRegularExpression>

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace CalendarSteps {

using CalendarRecords::EventMeetingType;

namespace {
// Counted in UTF-16 units, 65,536 of them. It bounds the regular expression's work on very long
// notes; a link beyond that point is not found.
constexpr qsizetype longestSearchedText = 64 * 1024;

// A scheme link, a FaceTime-style link without slashes, or a bare domain.
const QRegularExpression& linkPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![\w@.-])(?:[a-z][a-z0-9+.\-]*://[^\s<>"'`]+|(?:facetime|facetime-audio|msteams|zoommtg):[^\s<>"'`]+|(?:[a-z0-9](?:[a-z0-9\-]*[a-z0-9])?\.)+[a-z]{2,}(?::\d+)?(?:/[^\s<>"'`]*)?))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString trimTrailingPunctuation(QString link)
{
    static const QString trailing = QStringLiteral(".,;:!?)]}'\"");
    while (!link.isEmpty() && trailing.contains(link.back())) link.chop(1);
    return link;
}

// The added dot makes the match end on a label boundary: us02web.zoom.us belongs to zoom.us, but
// notzoom.us does not. The comparison is case-sensitive, so meetingType lowers the host first.
bool hostIs(const QString& host, const QString& domain)
{
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}
}   // namespace

QList<QUrl> findLinks(const QString& text)
{
    QList<QUrl> links;
    const QString searched = text.left(longestSearchedText);
    auto it = linkPattern().globalMatch(searched);
    while (it.hasNext()) {
        const QString found = trimTrailingPunctuation(it.next().captured(0));
        if (found.isEmpty()) continue;
        const bool hasScheme = found.contains(QLatin1String("://"))
            || QRegularExpression(QStringLiteral("^(facetime|facetime-audio|msteams|zoommtg):"),
                                  QRegularExpression::CaseInsensitiveOption)
                   .match(found)
                   .hasMatch();
        const QUrl url(hasScheme ? found : QStringLiteral("https://") + found, QUrl::StrictMode);
        // Strict parsing rejects malformed text instead of repairing it, so a bad candidate is
        // dropped and the search goes on.
        if (url.isValid()) links.append(url);
    }
    return links;
}

std::optional<EventMeetingType> meetingType(const QUrl& url)
{
    // Scheme, host and path are lowered for the comparisons only; the caller keeps the URL as it
    // was, since meeting codes in a path may depend on case.
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    const QString path = url.path().toLower();
    // The web hosts count only over https, so a look-alike on another scheme is no meeting.
    const bool secure = scheme == QLatin1String("https");
    if (scheme == QLatin1String("facetime")) return EventMeetingType::facetime;
    if (secure && host == QLatin1String("facetime.apple.com") && path.startsWith(QLatin1String("/join")))
        return EventMeetingType::facetime;
    // An app scheme is enough by itself; host and path are not looked at, unlike for the web
    // links.
    if (scheme == QLatin1String("zoommtg")) return EventMeetingType::zoom;
    // Only the /j/ and /w/ paths count, so an ordinary zoom.us page linked in the notes does not
    // turn the event into a meeting.
    if (secure && hostIs(host, QStringLiteral("zoom.us"))
        && (path.startsWith(QLatin1String("/j/")) || path.startsWith(QLatin1String("/w/"))))
        return EventMeetingType::zoom;
    if (secure && host == QLatin1String("meet.google.com")) return EventMeetingType::googleMeet;
    if (scheme == QLatin1String("msteams")) return EventMeetingType::teams;
    if (secure && hostIs(host, QStringLiteral("teams.microsoft.com"))) return EventMeetingType::teams;
    if (secure && hostIs(host, QStringLiteral("webex.com"))) return EventMeetingType::webex;
    return std::nullopt;
}

std::optional<EventMeeting> meeting(const std::optional<QString>& location, const std::optional<QUrl>& url,
                                    const std::optional<QString>& notes)
{
    // The order of appending is the order of preference: location, then the event's own URL, then
    // the notes. The URL passes through findLinks too, so it is trimmed and checked like the
    // others.
    QList<QUrl> candidates;
    if (location) candidates += findLinks(*location);
    if (url && !url->isEmpty()) candidates += findLinks(url->toString());
    if (notes) candidates += findLinks(*notes);
    // The first link with a known meeting type wins, not the first link: a map link in the
    // location does not hide a Zoom link in the notes.
    for (const QUrl& candidate : candidates)
        if (const auto type = meetingType(candidate)) return EventMeeting{candidate, type};
    return std::nullopt;
}

// This is wider than meetingType: a valid https URL passes whatever its host, while other schemes,
// plain http among them, are refused.
bool isJoinable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("facetime")
            || scheme == QLatin1String("zoommtg") || scheme == QLatin1String("msteams"));
}

QString meetingTabKey(const EventModel& event)
{
    if (event.meeting && event.meeting->url) {
        const QString last = event.meeting->url->path().section(QLatin1Char('/'), -1);
        if (!last.isEmpty()) return last;
    }
    return event.titleWithoutEmoji();
}

std::optional<QString> accountEmail(const QString& accountTitle, const std::optional<QString>& organizerUrl,
                                    const std::optional<QString>& organizerName)
{
    static const QRegularExpression pattern(QStringLiteral(R"([A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,})"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const auto& text : {std::optional<QString>(accountTitle), organizerUrl, organizerName}) {
        if (!text) continue;
        const auto match = pattern.match(*text);
        if (match.hasMatch()) return match.captured(0).toLower();
    }
    return std::nullopt;
}

// The window runs from the first of the current month in `zone` to one day past the later of a
// week ahead and the next month's first. On 28 January that is 1 January to the start of 5
// February; on 10 January it ends at the start of 2 February.
std::optional<std::pair<QDateTime, QDateTime>> fetchWindow(const QDateTime& now, const QTimeZone& zone)
{
    const QDate today = now.toTimeZone(zone).date();
    const QDate monthStart(today.year(), today.month(), 1);
    if (!monthStart.isValid()) return std::nullopt;
    const QDate weekAhead = today.addDays(7);
    const QDate nextMonthStart = monthStart.addMonths(1);
    if (!weekAhead.isValid() || !nextMonthStart.isValid()) return std::nullopt;
    // The extra day moves the end to the following midnight, so the last day wanted is covered
    // whole.
    const QDate end = std::max(weekAhead, nextMonthStart).addDays(1);
    const QDateTime start = monthStart.startOfDay(zone), windowEnd = end.startOfDay(zone);
    if (!start.isValid() || !windowEnd.isValid()) return std::nullopt;
    return std::make_pair(start, windowEnd);
}

CalendarIDCaches calendarIDCaches(const QStringList& calendarIDs, const QSet<QString>& excluded,
                                  const QHash<QString, QString>& displayModes)
{
    CalendarIDCaches caches;
    // An excluded calendar enters no set. One with no stored mode, or with a mode string not known
    // here, counts as both.
    for (const QString& id : calendarIDs) {
        if (excluded.contains(id)) continue;
        CalendarDisplayMode mode = CalendarDisplayMode::both;
        if (const auto it = displayModes.find(id); it != displayModes.end()) {
            if (*it == QLatin1String("liveActivity")) mode = CalendarDisplayMode::liveActivity;
            else if (*it == QLatin1String("expandedView")) mode = CalendarDisplayMode::expandedView;
        }
        // Each mode is left out of the other mode's set, and `included` becomes the union of the
        // two. Both branches run for `both`, where the second insert into `included` changes
        // nothing.
        if (mode != CalendarDisplayMode::expandedView) {
            caches.liveActivity.insert(id);
            caches.included.insert(id);
        }
        if (mode != CalendarDisplayMode::liveActivity) {
            caches.expandedView.insert(id);
            caches.included.insert(id);
        }
    }
    return caches;
}

namespace {
QList<EventModel> eventsWhere(const QList<EventModel>& events, const std::function<bool(const EventModel&)>& keep)
{
    // When nothing is dropped the same list is returned, sharing its storage instead of copying
    // events. filterEvents relies on this to notice that two lists are one.
    if (std::all_of(events.cbegin(), events.cend(), keep)) return events;
    QList<EventModel> kept;
    for (const auto& event : events)
        if (keep(event)) kept.append(event);
    return kept;
}
}   // namespace

EventCaches filterEvents(const QList<EventModel>& events, const QSet<QString>& liveActivityCalendarIDs,
                         const QSet<QString>& expandedViewCalendarIDs)
{
    EventCaches caches;
    caches.filtered = eventsWhere(events, [](const EventModel& e) { return !e.isDeclined && !e.isCancelled; });
    caches.liveActivity = eventsWhere(caches.filtered, [&](const EventModel& e) {
        return liveActivityCalendarIDs.contains(e.calendar.id);
    });
    caches.expandedView = eventsWhere(caches.filtered, [&](const EventModel& e) {
        return expandedViewCalendarIDs.contains(e.calendar.id);
    });
    // The orders hold indices, so each belongs to the exact list it was made from and must be
    // rebuilt if that list changes.
    caches.filteredOrder = startOrder(caches.filtered);
    // Equal data pointers mean eventsWhere dropped nothing, so the order already sorted fits this
    // list as well and a second sort is saved. constData is used because it does not detach the
    // shared list.
    caches.liveActivityOrder = caches.liveActivity.constData() == caches.filtered.constData()
        ? caches.filteredOrder
        : startOrder(caches.liveActivity);
    return caches;
}

// Sorts positions rather than events: starts[n] is the start of the event at events[indices[n]],
// and both lists have the same length. All-day events are left out, so the result may be shorter
// than the input.
StartOrder startOrder(const QList<EventModel>& events)
{
    StartOrder order;
    QList<std::pair<qint64, qsizetype>> timed;
    timed.reserve(events.size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        const EventModel& event = events.at(i);
        // An event without a valid start cannot be placed; the searches pass it by.
        if (event.isAllDay || !event.startDate.isValid()) continue;
        const qint64 start = event.startDate.toMSecsSinceEpoch();
        timed.append({start, i});
        // An event with an invalid end still gets its place but does not lengthen the search range
        // of firstUnended.
        if (event.endDate.isValid()) order.longestMs = std::max(order.longestMs, event.endDate.toMSecsSinceEpoch() - start);
    }
    // The stable sort keeps events with the same start in their list order.
    std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    order.indices.reserve(timed.size());
    order.starts.reserve(timed.size());
    for (const auto& [start, index] : std::as_const(timed)) {
        order.starts.append(start);
        order.indices.append(index);
    }
    return order;
}

qsizetype StartOrder::firstUnended(qint64 nowMs) const
{
    // An event that started at or before now minus the longest length has ended.
    const qint64 bound = nowMs - longestMs;
    // With a longest length of 2 hours and now at 15:00, the bound is 13:00 and the search gives
    // the first start after it; an event from 13:00 is over by 15:00 at the latest. Shorter events
    // past this position may have ended too, so a caller still has to check ends. The result
    // equals starts.size() when no start qualifies.
    return std::upper_bound(starts.cbegin(), starts.cend(), bound) - starts.cbegin();
}

// Gives the wait until `x`, counting down, reaches the next round value: multiples of 60 above
// 300, of 10 above 60, whole numbers below. So 330 gives 30, 75 gives 5 and 12.25 gives 0.25. A
// value already on a step gives the full step, never 0, which would make a timer fire without
// pause.
double nextTickInterval(double x)
{
    if (x > 300) {
        const double r = std::fmod(x, 60.0);
        return r == 0 ? 60.0 : r;
    }
    if (x > 60) {
        const double r = std::fmod(x, 10.0);
        return r == 0 ? 10.0 : r;
    }
    // Subtracting the floor keeps the result positive below zero, where fmod would not: -0.25
    // gives 0.75, which leads to -1.
    const double r = x - std::floor(x);
    return r == 0 ? 1.0 : r;
}

// Writes the fewest digits that read back as the same double, without an exponent, and with at
// least one decimal: 5 becomes "5.0". QString::number ignores the user's locale, so the text stays
// the same when that changes.
QString shortestDecimal(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

namespace {
// Dividing as a double keeps the milliseconds: 1500 ms is 1.5 s.
double epochSeconds(const QDateTime& date) { return double(date.toMSecsSinceEpoch()) / 1000.0; }
}

// Start and end are part of the text, so an event that is moved or resized gets a new signature
// and no longer matches one stored for its old time.
QString dismissalSignature(const EventModel& event)
{
    return event.id + QLatin1Char('|') + shortestDecimal(epochSeconds(event.startDate)) + QLatin1Char('|')
        + shortestDecimal(epochSeconds(event.endDate));
}

QString timeToLeaveSignature(const EventModel& event, TransportType transport, double buffer, double duration)
{
    const auto coordinates = event.location ? event.location->coordinates : std::nullopt;
    // A missing location or missing coordinates are written as 0.0,0.0, which keeps the number of
    // fields the same.
    const double latitude = coordinates ? coordinates->latitude : 0.0;
    const double longitude = coordinates ? coordinates->longitude : 0.0;
    // A change in any of these parts gives another signature. The order and the number format are
    // part of it as well: altering either makes signatures made earlier stop matching.
    return QStringList{event.id, shortestDecimal(epochSeconds(event.startDate)),
                       shortestDecimal(latitude) + QLatin1Char(',') + shortestDecimal(longitude),
                       ::rawValue(transport), shortestDecimal(buffer), shortestDecimal(duration)}
        .join(QLatin1Char('|'));
}

std::optional<double> timeToLeaveDisplayDuration(double secondsToStart, double duration)
{
    // Two seconds are set aside on top of `duration`. With 30 s to the start and a duration of 10,
    // room is 18 and the result 10. With 16 s, room is 4, min gives 2 and the floor raises it to
    // 4. With 14 s, room is 2 and there is no display.
    const double room = secondsToStart - (duration + 2.0);
    if (room <= 2.0) return std::nullopt;
    return std::max(4.0, std::min(room - 2.0, duration));
}

bool progressChanged(const std::optional<double>& published, double progress)
{
    // The step is measured from the published value, so small changes add up: after 0.500, 0.504
    // is held back and 0.512 goes through. With nothing published yet, the first value counts as a
    // change.
    return !published || std::abs(progress - *published) >= 0.01;
}

QDateTime startOfDay(const QDateTime& moment, const QTimeZone& zone)
{
    // QDate::startOfDay gives the first moment that exists on that day, which is not 00:00 where a
    // clock change skips midnight.
    return moment.toTimeZone(zone).date().startOfDay(zone);
}

DayRange monthDays(const QDate& date)
{
    const QDate first(date.year(), date.month(), 1);
    // Both ends of the range are included, hence the minus one: January runs from the 1st to the
    // 1st plus 30 days.
    return {first, first.addDays(first.daysInMonth() - 1)};
}

// Calls `visit` with the part of the event that falls on each day, earliest first, for days within
// `days`. A multi-day all-day event gives one piece per day, and a timed event ending on the day
// after its start gives two. Anything else is visited unchanged on its start day, if that day is
// in view.
void forEachDayOccurrence(const EventModel& event, const QTimeZone& zone, const DayRange& days,
                          const std::function<void(const EventModel& piece, const QDate& day)>& visit)
{
    // Pieces get new start dates, so the event's own start, or the recurrence start it already
    // carries, travels along here.
    const QDateTime anchor = event.recurrenceStartDate.value_or(event.startDate);
    const QDate startDay = event.startDate.toTimeZone(zone).date();
    const auto whole = [&] {
        if (days.contains(startDay)) visit(event, startDay);
    };
    if (event.isAllDay) {
        const QDateTime dayStart = startDay.startOfDay(zone);
        // The end of an all-day event is exclusive. One from Monday 00:00 to Wednesday 00:00 has
        // its last instant on Tuesday at 23:59:59, so Wednesday gets no piece.
        const QDateTime lastInstant = event.endDate.addSecs(-1);
        // An end at or before the start leaves no last day to walk to; the event is shown once on
        // its start day instead of vanishing.
        if (lastInstant < dayStart) return whole();
        const QDateTime lastDay = startOfDay(lastInstant, zone);
        if (lastDay <= dayStart) return whole();
        // Only the days in view are walked, however long the event.
        const QDate from = std::max(dayStart.toTimeZone(zone).date(), days.first);
        const QDate to = std::min(lastDay.toTimeZone(zone).date(), days.last);
        for (QDate day = from; day.isValid() && day <= to; day = day.addDays(1)) {
            // The end is the start of the next calendar day, not 24 hours later, so pieces meet
            // without gap or overlap on days of 23 or 25 hours.
            const QDateTime next = day.addDays(1).startOfDay(zone);
            if (!next.isValid()) break;
            EventModel piece = event;
            piece.startDate = day.startOfDay(zone);
            piece.endDate = next;
            piece.isAllDay = true;
            piece.timeLabelStyle = EventModel::TimeLabelStyle::range;
            piece.recurrenceStartDate = anchor;
            visit(piece, day);
        }
        return;
    }
    const QDateTime midnight = startDay.addDays(1).startOfDay(zone);
    if (!midnight.isValid()) return whole();
    const QDate nextDay = midnight.toTimeZone(zone).date();
    // From 22:00 to 01:30 gives 22:00 to midnight, labelled with its start, and midnight to 01:30,
    // labelled with its end. An event ending exactly at midnight stays whole, and so does a timed
    // event that runs past the next day.
    if (event.endDate > midnight && event.endDate.toTimeZone(zone).date() == nextDay) {
        // Each piece is made only for a day in view.
        if (days.contains(startDay)) {
            EventModel first = event;
            first.endDate = midnight;
            first.isAllDay = false;
            first.timeLabelStyle = EventModel::TimeLabelStyle::startOnly;
            first.recurrenceStartDate = anchor;
            visit(first, startDay);
        }
        if (days.contains(nextDay)) {
            EventModel second = event;
            second.startDate = midnight;
            second.isAllDay = false;
            second.timeLabelStyle = EventModel::TimeLabelStyle::endsOnly;
            second.recurrenceStartDate = anchor;
            visit(second, nextDay);
        }
        return;
    }
    whole();
}

// The collecting form of forEachDayOccurrence, with the pieces in the same order.
QList<EventModel> dayOccurrences(const EventModel& event, const QTimeZone& zone, const DayRange& days)
{
    QList<EventModel> pieces;
    forEachDayOccurrence(event, zone, days, [&](const EventModel& piece, const QDate&) { pieces.append(piece); });
    return pieces;
}

QList<EventModel> occurrencesOnDay(const QDateTime& day, const QTimeZone& zone, const QList<EventModel>& entries,
                                   const QDateTime& now)
{
    const QDate wanted = day.toTimeZone(zone).date();
    const bool isToday = wanted == now.toTimeZone(zone).date();
    QList<EventModel> result;
    for (const auto& entry : entries) {
        // Entries are matched by their start day alone, so multi-day events must already be cut
        // into day pieces; the later days of an uncut event would not be found.
        if (entry.startDate.toTimeZone(zone).date() != wanted) continue;
        // On today a timed entry stays while its start or its end is still ahead. All-day entries
        // stay the whole day, and on other days nothing is dropped by time.
        if (isToday && !entry.isAllDay && !(entry.startDate > now || entry.endDate > now)) continue;
        result.append(entry);
    }
    return result;
}


// Day labels and the month grid

int weekdayNumber(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

namespace {
// The inverse of weekdayNumber. Here 1 is Sunday and 7 Saturday, while Qt counts Monday as 1 and
// Sunday as 7; so 1 becomes 7 and 2 becomes 1.
int qtDay(int weekday) { return weekday == 1 ? 7 : weekday - 1; }
}   // namespace

DayCalendar DayCalendar::current(const QTimeZone& zone)
{
    DayCalendar calendar;
    calendar.zone = zone;
    calendar.locale = QLocale();
    // Qt's Sunday, 7, becomes 1 and its Monday, 1, becomes 2, the numbering of weekdayNumber.
    calendar.firstWeekday = int(calendar.locale.firstDayOfWeek()) % 7 + 1;
    // The locale lists its working days; the others are its weekend.
    const QList<Qt::DayOfWeek> working = calendar.locale.weekdays();
    calendar.weekend.clear();
    for (int w = 1; w <= 7; ++w)
        if (!working.contains(Qt::DayOfWeek(qtDay(w)))) calendar.weekend.append(w);
    return calendar;
}

DayLabels dayLabels(const QDate& date, const QLocale& locale)
{
    return {locale.dayName(date.dayOfWeek(), QLocale::LongFormat), locale.dayName(date.dayOfWeek(), QLocale::ShortFormat),
            QString::number(date.day()), locale.monthName(date.month(), QLocale::LongFormat),
            locale.monthName(date.month(), QLocale::ShortFormat)};
}

QDate refreshedSelection(const QDate& selected, const QDate& lastKnownToday, const QDate& today)
{
    if (!selected.isValid()) return today;
    // When the day has rolled over, a selection that sat on the old today follows to the new one,
    // while a day picked on purpose stays, even in another month.
    if (lastKnownToday != today) return selected == lastKnownToday ? today : selected;
    // With the day unchanged, a selection within the current month is kept and one in another
    // month goes back to today.
    if (selected.year() == today.year() && selected.month() == today.month()) return selected;
    return today;
}

QList<int> orderedWeekdays(const DayCalendar& calendar)
{
    QList<int> days;
    // Starts at the first weekday and wraps after 7: a first weekday of 2 gives 2, 3, 4, 5, 6, 7,
    // 1.
    for (int i = 0; i < 7; ++i) days.append((calendar.firstWeekday - 1 + i) % 7 + 1);
    return days;
}

bool isWeekendWeekday(int weekday, const DayCalendar& calendar) { return calendar.weekend.contains(weekday); }

QList<CalendarRecords::CalendarWeekday> weekdayHeaders(const DayCalendar& calendar)
{
    QStringList symbols;
    for (int w = 1; w <= 7; ++w) symbols.append(calendar.locale.standaloneDayName(qtDay(w), QLocale::NarrowFormat));
    // A locale without seven very short names uses its short ones.
    if (symbols.contains(QString()) || symbols.size() != 7) {
        symbols.clear();
        for (int w = 1; w <= 7; ++w) symbols.append(calendar.locale.standaloneDayName(qtDay(w), QLocale::ShortFormat));
    }
    QList<CalendarRecords::CalendarWeekday> headers;
    // `symbols` runs from Sunday whatever the locale's first weekday, so weekday w is found at w -
    // 1; only the headers follow the locale's order.
    for (int w : orderedWeekdays(calendar)) headers.append({w, symbols.value(w - 1), isWeekendWeekday(w, calendar)});
    return headers;
}

// Gives at most three dots, one per calendar, in the order the calendars first appear among the
// day's entries. MonthIndicators::add applies the same rules piece by piece, so a change here has
// to be made there too.
QList<CalendarRecords::CalendarDayIndicator> dayIndicators(const QDate& day, const QList<EventModel>& occurrences,
                                                           const QDateTime& now, const QTimeZone& zone)
{
    const QDateTime dayStart = day.startOfDay(zone);
    const bool isToday = day == now.toTimeZone(zone).date();
    QList<CalendarRecords::CalendarDayIndicator> result;
    QSet<QString> seen;
    for (const auto& entry : occurrencesOnDay(dayStart, zone, occurrences, now)) {
        // occurrencesOnDay lets an entry through when its start is ahead, whatever its end; this
        // also drops one whose end is not after now.
        if (isToday && !entry.isAllDay && entry.endDate <= now) continue;
        if (seen.contains(entry.calendar.id)) continue;
        seen.insert(entry.calendar.id);
        result.append({entry.calendar.id, entry.calendar.color, CalendarRecords::colorSignature(entry.calendar.color)});
        if (result.size() == 3) break;
    }
    return result;
}

// Lays the month out in whole weeks: blank cells up to the first weekday, one cell per day, and
// blanks to fill the last row. An invalid selection gives an empty list, which dayView takes as a
// sign to leave out the headers as well.
QList<CalendarRecords::CalendarDayCell> monthCells(
    const QDate& selected, const QDate& today, const DayCalendar& calendar,
    const std::function<QList<CalendarRecords::CalendarDayIndicator>(const QDate&)>& indicators)
{
    QList<CalendarRecords::CalendarDayCell> cells;
    const QDate firstDay(selected.year(), selected.month(), 1);
    if (!firstDay.isValid()) return cells;
    // Six weeks of seven is the most a month can need: 6 leading blanks and 31 days make 37 cells,
    // rounded up to 42.
    cells.reserve(42);
    // Adding 7 before the remainder keeps it from going negative. A month starting on Sunday (1)
    // in a week starting on Monday (2) gives (1 - 2 + 7) % 7 = 6 blanks.
    const qint64 leading = ((weekdayNumber(firstDay) - calendar.firstWeekday) + 7) % 7;
    for (qint64 i = 0; i < leading; ++i) cells.append({cells.size(), {}, {}, false, false, false, {}});
    for (int d = 1; d <= firstDay.daysInMonth(); ++d) {
        const QDate date = firstDay.addDays(d - 1);
        const QDateTime start = date.startOfDay(calendar.zone);
        if (!date.isValid() || !start.isValid()) continue;
        // The first field is the cell's position in the grid, taken before the append, so blanks
        // and days are numbered in one run. Without an `indicators` function the day simply has no
        // dots.
        cells.append({cells.size(), start, qint64(d), isWeekendWeekday(weekdayNumber(date), calendar), date == today,
                      date == selected, indicators ? indicators(date) : QList<CalendarRecords::CalendarDayIndicator>{}});
    }
    while (cells.size() % 7 != 0) cells.append({cells.size(), {}, {}, false, false, false, {}});
    return cells;
}

// The Chinese lunar calendar

std::optional<QString> chineseDayName(int day)
{
    static const QString numerals = QStringLiteral("一二三四五六七八九十");
    if (day < 1 || day > 30) return std::nullopt;
    // The tens are spelled in their own way and must be handled first: by the rules below, 20
    // would look up numeral -1.
    if (day == 10) return QStringLiteral("初十");
    if (day == 20) return QStringLiteral("二十");
    if (day == 30) return QStringLiteral("三十");
    if (day < 10) return QStringLiteral("初") + numerals.at(day - 1);
    // Day 11 takes numeral 0 and becomes 十一; in the same way day 5 above becomes 初五 and day 21
    // below becomes 廿一.
    if (day < 20) return QStringLiteral("十") + numerals.at(day - 11);
    return QStringLiteral("廿") + numerals.at(day - 21);
}

namespace {
struct LunarDay {
    int month = 0;   // 1-based
    int day = 0;
    // A leap month carries the number of the month before it, so the flag is all that tells the
    // two apart.
    bool isLeapMonth = false;
};

std::optional<LunarDay> lunarDay(const QDateTime& date, const QTimeZone& zone)
{
    if (!date.isValid()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The lunar date depends on where midnight falls, so the zone matters; an invalid one is read
    // as UTC.
    const QByteArray zoneId = zone.isValid() ? zone.id() : QByteArray("UTC");
    // ICU's createInstance takes ownership of the time zone it is given, so the raw pointer must
    // not be deleted here.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.constData())),
        icu::Locale("zh_CN@calendar=chinese"), status));
    if (U_FAILURE(status) || !calendar) return std::nullopt;
    calendar->setTime(UDate(date.toMSecsSinceEpoch()), status);
    // ICU counts months from 0, hence the plus one. ICU calls do nothing once `status` holds a
    // failure, so a single check after the last one covers setTime and the reads.
    LunarDay result{calendar->get(UCAL_MONTH, status) + 1, calendar->get(UCAL_DATE, status),
                    calendar->get(UCAL_IS_LEAP_MONTH, status) != 0};
    if (U_FAILURE(status)) return std::nullopt;
    return result;
}

QStringList chineseMonthNames()
{
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icu::Locale("zh_CN@calendar=chinese"), status);
    QStringList names;
    if (U_FAILURE(status)) return names;
    int32_t count = 0;
    // The array belongs to `symbols` and ends with it, so the names are copied into QStrings
    // before returning.
    const icu::UnicodeString* months = symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
    for (int32_t i = 0; i < count; ++i) {
        std::string utf8;
        months[i].toUTF8String(utf8);
        names.append(QString::fromStdString(utf8));
    }
    return names;
}
}   // namespace

std::optional<QString> chineseDayLabel(const QDateTime& date, const QTimeZone& zone)
{
    // Read from ICU once and kept. If that failed the list is empty, the month check below then
    // refuses every month, and no label is given.
    static const QStringList monthNames = chineseMonthNames();
    const auto lunar = lunarDay(date, zone);
    // The upper bound guards the lookup by month - 1, since `at` must not be called outside the
    // list.
    if (!lunar || lunar->month < 1 || lunar->day < 1 || lunar->month > monthNames.size()) return std::nullopt;
    const auto dayName = chineseDayName(lunar->day);
    if (!dayName) return std::nullopt;
    return (lunar->isLeapMonth ? QStringLiteral("闰") : QString()) + monthNames.at(lunar->month - 1) + *dayName;
}

AlternateMonthStart chineseMonthStart(const QDateTime& date, const QTimeZone& zone)
{
    const auto lunar = lunarDay(date, zone);
    if (!lunar || lunar->day != 1) return AlternateMonthStart::none;
    // A leap first month opens an ordinary month, not a second new year.
    return lunar->month == 1 && !lunar->isLeapMonth ? AlternateMonthStart::newYear : AlternateMonthStart::monthStart;
}

// The agenda

namespace {
// Costs and budgets share one unit, the height of an all-day row. A summary row stands for the
// hidden events of one kind on a day.
constexpr double allDayRowCost = 1.0;
constexpr double timedRowCost = 1.5;
constexpr double summaryRowCost = 1.0;
constexpr double detailLineCost = 1.0;
constexpr double headingCost = 1.0;
// Pays for four all-day rows, or for two timed rows (3.0) and one summary row (1.0).
constexpr double primaryBudget = 4.0;
constexpr double upcomingBudget = 6.0;
// Today's overflow is charged a heading like other upcoming sections, which leaves 5.0 for its
// rows.
constexpr double continuationBudget = upcomingBudget - headingCost;
constexpr int daysAhead = 7;
// The largest budget buys 6 of the cheapest rows, so a digest has to keep at least 6 of each kind
// or rows would be missing from a section.
static_assert(mostRowsOfAKind >= qsizetype(upcomingBudget / allDayRowCost), "a section shows more rows than a day keeps");

// The most rows costing `cost` each that `budget` can pay for, or -1 when it cannot pay for none.
qsizetype rowsWithin(double budget, double cost, qsizetype count)
{
    // Written as a negation so that NaN is refused as well. Callers loop from 0 up to the result,
    // so -1 means no pass at all.
    if (!(budget >= 0)) return -1;
    // Returning `count` here also spares a very large or infinite budget the conversion to an
    // integer below, which could not hold it.
    if (budget >= double(count) * cost) return count;
    // A budget of 4 at 1.5 a row gives floor(2.67) = 2 rows.
    return std::min(count, qsizetype(std::floor(budget / cost)));
}
}   // namespace

// Both ends are included, so this is the selected day and the seven after it.
DayRange agendaDays(const QDate& selected) { return {selected, selected.addDays(daysAhead)}; }

// Equal starts are ordered by id, so the result does not change with the order in which events
// arrive; only entries equal in both keep theirs.
QList<EventModel> agendaOrder(QList<EventModel> events)
{
    std::stable_sort(events.begin(), events.end(), [](const EventModel& a, const EventModel& b) {
        if (a.startDate != b.startDate) return a.startDate < b.startDate;
        return a.id < b.id;
    });
    return events;
}

std::optional<QString> firstNonEmptyLine(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    // A "\r\n" pair is split twice and leaves an empty string between, which the blank-line test
    // then skips.
    static const QRegularExpression lineBreak(QStringLiteral("[\\x{000A}-\\x{000D}\\x{0085}\\x{2028}\\x{2029}]"));
    static const QRegularExpression horizontalSpace(QStringLiteral("^[\\t\\p{Zs}]*$"));
    // The line is returned as it stands, with its leading and trailing spaces.
    for (const QString& line : text->split(lineBreak))
        if (!horizontalSpace.match(line).hasMatch()) return line;
    return std::nullopt;
}

bool hasDetailLine(const EventModel& event)
{
    if (event.location && event.location->title && firstNonEmptyLine(event.location->title)) return true;
    // A meeting whose type is not known earns no detail line by itself.
    return event.meeting && event.meeting->type.has_value();
}

// Day digests

bool DayDigest::Key::operator<(const Key& other) const
{
    // The agenda's order: the earlier start, then the id, then the order of arrival.
    if (valid != other.valid) return !valid;
    if (start != other.start) return start < other.start;
    if (id != other.id) return id < other.id;
    // Arrival numbers differ within one digest, so no two pieces compare equal, and hidden() can
    // tell shown from hidden by key alone.
    return arrival < other.arrival;
}

DayDigest::DayDigest(qsizetype mostShown)
{
    // Rows, then the hidden events a summary keeps in order; each calendar's first
    // hidden piece comes after at most `mostShown` of its own.
    for (Kind* kind : {&m_allDay, &m_timed}) {
        // With this room, hidden(shown) can be answered for any `shown` up to `mostShown`, which
        // is what its assertion checks.
        kind->capacity = mostShown + CalendarRecords::HiddenEvents::keptInOrder;
        kind->perCalendar = mostShown + 1;
    }
}

void DayDigest::add(const EventModel& piece)
{
    // All-day and timed pieces draw on the same arrival counter. A piece without a valid start
    // sorts before the others, as operator< puts invalid keys first.
    const Key key{piece.startDate.isValid(), piece.startDate.toMSecsSinceEpoch(), piece.id, m_arrivals++};
    (piece.isAllDay ? m_allDay : m_timed).add(key, piece);
}

namespace {
// Inserts in order into a list kept at `capacity` entries.
template <class Entry, class Key>
void insertBounded(QList<Entry>& list, const Key& key, const EventModel& piece, qsizetype capacity)
{
    // The capacity test must come first, as last() may not be called on an empty list. In a full
    // list, a key not before the last one would be cut off again, so nothing is inserted.
    if (capacity <= 0 || (list.size() >= capacity && !(key < list.last().key))) return;
    const auto at = std::upper_bound(list.begin(), list.end(), key,
                                     [](const Key& k, const Entry& entry) { return k < entry.key; });
    list.insert(at, Entry{key, piece});
    if (list.size() > capacity) list.removeLast();
}
}   // namespace

void DayDigest::Kind::add(const Key& key, const EventModel& piece)
{
    // Counts pieces that the bounded lists drop as well; hidden() needs the true total for its
    // summary.
    ++count;
    insertBounded(first, key, piece, capacity);
    insertBounded(byCalendar[piece.calendar.id], key, piece, perCalendar);
}

QList<EventModel> DayDigest::Kind::events(qsizetype from, qsizetype to) const
{
    QList<EventModel> list;
    // The range is half open and is clamped to the pieces kept, so a `to` beyond them gives fewer
    // events, not an error.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < std::min(to, first.size()); ++i) list.append(first.at(i).event);
    return list;
}

// Describes what stays out of view once the first `shown` pieces are displayed: the next ones in
// order, then one piece for each calendar not yet represented, with the full hidden count beside
// them.
CalendarRecords::HiddenEvents DayDigest::Kind::hidden(qsizetype shown) const
{
    const qsizetype hiddenCount = std::max<qsizetype>(0, count - shown);
    if (hiddenCount == 0) return {};
    Q_ASSERT(shown + CalendarRecords::HiddenEvents::keptInOrder <= capacity);
    const qsizetype inOrder = std::min(hiddenCount, CalendarRecords::HiddenEvents::keptInOrder);
    QList<EventModel> kept = events(shown, shown + inOrder);
    if (hiddenCount > inOrder) {
        // Every calendar not among those keeps its first hidden piece, in order.
        QSet<QString> calendars;
        for (const auto& event : std::as_const(kept)) calendars.insert(event.calendar.id);
        // The piece at `shown` is the first hidden one, so within a calendar's list the first
        // entry not before it is that calendar's first hidden piece.
        const Key& firstHidden = first.at(shown).key;
        // The pointers refer to entries in `byCalendar`, which stays unchanged throughout this
        // const method.
        QList<const Entry*> firsts;
        for (auto it = byCalendar.cbegin(); it != byCalendar.cend(); ++it) {
            if (calendars.contains(it.key())) continue;
            for (const Entry& entry : it.value())
                if (!(entry.key < firstHidden)) {
                    firsts.append(&entry);
                    break;
                }
        }
        std::sort(firsts.begin(), firsts.end(), [](const Entry* a, const Entry* b) { return a->key < b->key; });
        for (const Entry* entry : std::as_const(firsts)) kept.append(entry->event);
    }
    return CalendarRecords::HiddenEvents::fromKept(kept, hiddenCount);
}

// Finds the first kept timed piece with this id. No result means that it is not on this day or
// stands beyond the pieces kept.
std::optional<qsizetype> DayDigest::timedPosition(const QString& id) const
{
    for (qsizetype i = 0; i < m_timed.first.size(); ++i)
        if (m_timed.first.at(i).event.id == id) return i;
    return std::nullopt;
}

// Splits

DaySplit splitDay(const QList<EventModel>& events, double budget)
{
    // Every piece kept: a split against any budget stays exact.
    DayDigest day(events.size());
    for (const auto& event : events) day.add(event);
    return splitDay(day, budget);
}

// Tries each affordable pair of all-day and timed row counts and keeps the best. With a budget of
// 4, three all-day events and one timed one, showing 1 + 1 costs 1 + 1.5 + 1 for the summary =
// 3.5, while 2 + 1 would cost 4.5; so one row of each is shown and 0.5 remains.
DaySplit splitDay(const DayDigest& day, double budget)
{
    const qsizetype A = day.allDayCount(), R = day.timedCount();
    // More rows than the budget pays for never fit.
    const qsizetype mostAllDay = rowsWithin(budget, allDayRowCost, A), mostTimed = rowsWithin(budget, timedRowCost, R);
    std::optional<std::pair<qsizetype, qsizetype>> best;
    double bestCost = 0;
    qsizetype bestPreference = 0;
    for (qsizetype a = 0; a <= mostAllDay; ++a) {
        for (qsizetype r = 0; r <= mostTimed; ++r) {
            // Each kind with something hidden pays for its own summary row, so showing the last
            // event of a kind also saves that cost.
            const double cost = double(a) * allDayRowCost + double(r) * timedRowCost + (a < A ? summaryRowCost : 0)
                + (r < R ? summaryRowCost : 0);
            if (cost > budget) continue;
            // Timed rows first; when timed events stay hidden and two all-day events would too
            // (or no timed row shows), fewer all-day rows leave room; otherwise more is better.
            const qsizetype preference = (r < R && (A - a >= 2 || r == 0)) ? -a : a;
            if (!best || r > best->second || (r == best->second && preference > bestPreference)) {
                best = {a, r};
                bestCost = cost;
                bestPreference = preference;
            }
        }
    }
    DaySplit split;
    split.remainingBudget = budget;
    // Not even the summaries fit. The four lists stay empty, hidden ones included, and callers
    // test for that to leave the day out.
    if (!best) return split;
    const auto [a, r] = *best;
    split.visibleAllDay = day.allDay(0, a);
    split.hiddenAllDay = day.hiddenAllDay(a);
    split.visibleRegular = day.timed(0, r);
    split.hiddenRegular = day.hiddenTimed(r);
    split.remainingBudget = budget - bestCost;
    return split;
}

// Gives shown timed rows a second line while `budget` lasts, adding to `ids` and lowering `budget`
// in place. Returns how many lines were granted in this call.
int assignDetailLines(const QList<EventModel>& shownRegular, const CalendarRecords::HiddenEvents& hiddenAllDay,
                      const CalendarRecords::HiddenEvents& hiddenRegular, QSet<QString>& ids,
                      const std::optional<QString>& nextEventID, double& budget)
{
    int granted = 0;
    const auto grant = [&](const QString& id) {
        ids.insert(id);
        budget -= detailLineCost;
        ++granted;
    };
    if (nextEventID) {
        for (const auto& event : shownRegular) {
            if (event.id != *nextEventID) continue;
            // The next event may take its line even when other events are hidden; the check
            // further down holds back just the remaining rows.
            if (hasDetailLine(event) && !ids.contains(event.id) && budget >= detailLineCost) grant(event.id);
            break;
        }
    }
    if (!hiddenAllDay.isEmpty() || !hiddenRegular.isEmpty() || budget < detailLineCost) return granted;
    QList<EventModel> order = shownRegular;
    if (nextEventID)
        std::stable_partition(order.begin(), order.end(), [&](const EventModel& e) { return e.id == *nextEventID; });
    for (const auto& event : order) {
        // Rows already in `ids` are passed over, so the function can run again on the same section
        // without charging twice.
        if (!hasDetailLine(event) || ids.contains(event.id)) continue;
        if (budget < detailLineCost) break;
        grant(event.id);
    }
    return granted;
}

// The days an agenda reads

AgendaDays::AgendaDays(const DayRange& days, const QDate& selectedDate, const QDateTime& now, const QTimeZone& zone)
    : m_range(days), m_selectedDate(selectedDate), m_today(now.toTimeZone(zone).date()), m_now(now)
{
}

AgendaDays AgendaDays::of(const AgendaInput& input, const DayRange& days)
{
    const QTimeZone& zone = input.calendar.zone;
    AgendaDays digest(days, input.selectedDate, input.now, zone);
    // Each occurrence is filed under its start day, so input.occurrences must already be cut into
    // day pieces.
    for (const auto& piece : input.occurrences) digest.add(piece, piece.startDate.toTimeZone(zone).date());
    return digest;
}

void AgendaDays::add(const EventModel& piece, const QDate& day)
{
    if (!m_range.contains(day)) return;
    const bool isToday = day == m_today;
    if (isToday && !piece.isAllDay) {
        if (piece.endDate <= m_now && m_selectedDate == m_today) m_hasEarlierEventsToday = true;
        // Keeps the soonest end after now among today's timed pieces, whether or not they have
        // begun. sectionRefreshInterval waits for this moment.
        if (day == m_selectedDate && piece.endDate > m_now
            && (!m_earliestRunningEnd || piece.endDate < *m_earliestRunningEnd))
            m_earliestRunningEnd = piece.endDate;
        // Today leaves out what has ended.
        if (!(piece.startDate > m_now || piece.endDate > m_now)) return;
    }
    m_days[day].add(piece);
}

const DayDigest& AgendaDays::day(const QDate& day) const
{
    const auto it = m_days.constFind(day);
    // Days without pieces share one empty digest. The result is a reference into this object, so
    // it must not outlive it.
    return it == m_days.cend() ? m_empty : it.value();
}

namespace {
// Fills sections for the seven days after `base`, nearest first, until the budget runs out. From
// 6, a day with one timed event and its detail line takes 1 for the heading and 2.5 for rows,
// leaving 2.5 for the days after it.
QList<EventSection> laterDaySections(const AgendaInput& input, const AgendaDays& days, const QDate& base, double budget)
{
    QList<EventSection> sections;
    if (budget < headingCost) return sections;
    const QDate today = input.now.toTimeZone(input.calendar.zone).date();
    const QDate tomorrow = base.addDays(1);
    for (int offset = 1; offset <= daysAhead; ++offset) {
        const QDate day = base.addDays(offset);
        const DayDigest& events = days.day(day);
        if (day.isValid() && !events.isEmpty()) {
            const double rows = budget - headingCost;
            if (rows <= 0) break;
            DaySplit split = splitDay(events, rows);
            // A day for which nothing fits gets no section and costs nothing, and the loop goes on
            // to the next day.
            if (!(split.visibleAllDay.isEmpty() && split.visibleRegular.isEmpty() && split.hiddenAllDay.isEmpty()
                  && split.hiddenRegular.isEmpty())) {
                double left = split.remainingBudget;
                QSet<QString> ids;
                assignDetailLines(split.visibleRegular, split.hiddenAllDay, split.hiddenRegular, ids, input.nextEventID, left);
                const double used = rows - left;
                // The word for tomorrow is used only when counting from the real today; after
                // another base day the date is written out.
                const QString title = base == today && day == tomorrow
                    ? input.tomorrowTitle
                    : input.calendar.locale.toString(day, QStringLiteral("ddd, d"));
                sections.append({day.startOfDay(input.calendar.zone), title, split.visibleAllDay, split.visibleRegular,
                                 split.hiddenAllDay, split.hiddenRegular, ids, sections.isEmpty(), used, rows});
                budget -= used + headingCost;
            }
        }
        if (budget < headingCost) break;
    }
    // What is left buys detail lines for the sections already placed, in day order.
    for (auto& section : sections) {
        if (budget < detailLineCost) break;
        const int added = assignDetailLines(section.visibleRegular, section.hiddenAllDay, section.hiddenRegular,
                                            section.detailEventIDs, input.nextEventID, budget);
        // The lines were paid from the shared budget, so the section's own consumption has to grow
        // by the same amount.
        section.consumedBudget += added * detailLineCost;
    }
    return sections;
}

// Splits today between a primary section and, if timed events are left over, a continuation at the
// head of the upcoming sections. Later days get what the continuation leaves, or the whole
// upcoming budget if there is none.
std::pair<std::optional<EventSection>, QList<EventSection>> todayAgenda(const AgendaInput& input,
                                                                         const AgendaDays& days, const QDate& day)
{
    const DayDigest& events = days.day(day);
    if (events.isEmpty()) return {std::nullopt, laterDaySections(input, days, day, upcomingBudget)};
    const qsizetype A = events.allDayCount(), R = events.timedCount();
    // A next event beyond the pieces kept stands further back than any division shows.
    std::optional<qsizetype> k;
    if (input.nextEventID) k = events.timedPosition(*input.nextEventID);

    // `a` all-day rows and `r` timed rows are shown; the first `j` timed rows go to the primary
    // section and the other r - j to the continuation.
    struct Candidate {
        qsizetype a, r, j;
        double primaryCost, continuationCost;
    };
    // No division shows more rows than the two budgets pay for.
    const qsizetype mostAllDay = rowsWithin(primaryBudget, allDayRowCost, A);
    // Two timed rows fit the primary budget (4 / 1.5) and three the continuation (5 / 1.5), so at
    // most five are tried.
    const qsizetype mostTimed = std::min(R, rowsWithin(primaryBudget, timedRowCost, R)
                                               + rowsWithin(continuationBudget, timedRowCost, R));
    QList<Candidate> candidates;
    for (qsizetype a = 0; a <= mostAllDay; ++a) {
        for (qsizetype r = 0; r <= mostTimed; ++r) {
            // The primary section is filled first: the largest admissible division wins.
            for (qsizetype j = r; j >= 0; --j) {
                // The all-day summary is charged to the primary section and the timed summary to
                // the continuation, where each is displayed. With four timed events and no all-day
                // ones, j = 2 costs 3 in the primary section and the other two rows cost 3 in the
                // continuation.
                const double primary = double(a) * allDayRowCost + double(j) * timedRowCost + (a < A ? summaryRowCost : 0);
                const double continuation = double(r - j) * timedRowCost + (r < R ? summaryRowCost : 0);
                if (primary <= primaryBudget && continuation <= continuationBudget) {
                    candidates.append({a, r, j, primary, continuation});
                    break;
                }
            }
        }
    }
    // An all-day row, if there are all-day events, comes before everything else; then more timed
    // rows count, then more all-day rows.
    const auto rank = [A](const Candidate& c) { return std::make_tuple(A > 0 && c.a >= 1, c.r, c.a); };
    const auto choose = [&](bool needNext) -> std::optional<Candidate> {
        std::optional<Candidate> best;
        for (const auto& c : candidates) {
            // Position `k` is visible only if more than k timed rows are shown. `choose(true)`
            // reads *k and so may be called only when k is set.
            if (needNext && !(c.r > *k)) continue;
            if (!best || rank(c) > rank(*best)) best = c;
        }
        return best;
    };
    std::optional<Candidate> chosen = k ? choose(true) : std::nullopt;
    // When no division reaches the next event, or there is none, the best one overall is taken.
    if (!chosen) chosen = choose(false);
    // Showing no rows costs at most one summary in each section, which these budgets cover, so the
    // fallback matters only if the constants change.
    const Candidate c = chosen.value_or(Candidate{0, 0, 0, A > 0 ? summaryRowCost : 0, R > 0 ? summaryRowCost : 0});

    const QDateTime date = day.startOfDay(input.calendar.zone);
    EventSection primary{date, std::nullopt, events.allDay(0, c.a), events.timed(0, c.j), events.hiddenAllDay(c.a), {}, {},
                         true, 0, primaryBudget};
    double budget1 = std::max(primaryBudget - c.primaryCost, 0.0);
    // Hidden timed events are passed as none because the continuation reports them; only hidden
    // all-day events hold back detail lines here.
    assignDetailLines(primary.visibleRegular, primary.hiddenAllDay, {}, primary.detailEventIDs, input.nextEventID, budget1);
    primary.consumedBudget = primaryBudget - budget1;

    QList<EventSection> upcoming;
    // Needed when timed rows overflow the primary section or when some stay hidden and need a
    // summary.
    if (c.r > c.j || c.r < R) {
        EventSection continuation{date, QStringLiteral(" "), {}, events.timed(c.j, c.r), {}, events.hiddenTimed(c.r), {},
                                  true, 0, continuationBudget};
        double budget2 = std::max(continuationBudget - c.continuationCost, 0.0);
        assignDetailLines(continuation.visibleRegular, {}, continuation.hiddenRegular, continuation.detailEventIDs,
                          input.nextEventID, budget2);
        continuation.consumedBudget = continuationBudget - budget2;
        upcoming.append(continuation);
        if (budget2 > 0) {
            for (auto section : laterDaySections(input, days, day, budget2)) {
                // The continuation already leads the upcoming list, so the first later day must
                // give up its mark.
                section.isFirst = false;
                upcoming.append(section);
            }
        }
    } else {
        upcoming = laterDaySections(input, days, day, upcomingBudget);
    }
    return {primary, upcoming};
}
}   // namespace

QList<EventSection> makeLaterDaySections(const AgendaInput& input, const QDate& base, double budget)
{
    return laterDaySections(input, AgendaDays::of(input, agendaDays(base)), base, budget);
}

std::pair<std::optional<EventSection>, QList<EventSection>> makeTodayAgenda(const AgendaInput& input, const QDate& day)
{
    return todayAgenda(input, AgendaDays::of(input, agendaDays(day)), day);
}

Agenda agenda(const AgendaInput& input) { return agenda(input, AgendaDays::of(input, agendaDays(input.selectedDate))); }

// The selected day being today gives the two-part agenda with upcoming days. Another day, or a
// month view that is always shown, gives just one section within the primary budget and no
// upcoming ones.
Agenda agenda(const AgendaInput& input, const AgendaDays& days)
{
    const QTimeZone& zone = input.calendar.zone;
    const QDate today = input.now.toTimeZone(zone).date();
    const bool showsToday = input.selectedDate == today;
    Agenda result;
    result.hasEarlierEventsToday = showsToday && days.hasEarlierEventsToday();
    if (showsToday && !input.alwaysShowMonthView) {
        auto [primary, upcoming] = todayAgenda(input, days, input.selectedDate);
        result.selectedSection = primary;
        result.upcomingSections = upcoming;
        return result;
    }
    const DayDigest& events = days.day(input.selectedDate);
    if (!events.isEmpty()) {
        DaySplit split = splitDay(events, primaryBudget);
        // If nothing fits, selectedSection stays unset, the same as for a day without events.
        if (!(split.visibleAllDay.isEmpty() && split.visibleRegular.isEmpty() && split.hiddenAllDay.isEmpty()
              && split.hiddenRegular.isEmpty())) {
            double left = split.remainingBudget;
            QSet<QString> ids;
            assignDetailLines(split.visibleRegular, split.hiddenAllDay, split.hiddenRegular, ids, input.nextEventID, left);
            result.selectedSection = EventSection{input.selectedDate.startOfDay(zone), std::nullopt, split.visibleAllDay,
                                                  split.visibleRegular, split.hiddenAllDay, split.hiddenRegular, ids,
                                                  true, primaryBudget - left, primaryBudget};
        }
    }
    return result;
}

std::optional<double> sectionRefreshInterval(const AgendaInput& input)
{
    // Only the selected day's ends matter, so a digest of that single day is enough.
    return sectionRefreshInterval(input, AgendaDays::of(input, {input.selectedDate, input.selectedDate}));
}

std::optional<double> sectionRefreshInterval(const AgendaInput& input, const AgendaDays& days)
{
    if (input.selectedDate != input.now.toTimeZone(input.calendar.zone).date()) return std::nullopt;
    const auto earliest = days.earliestRunningEnd();
    if (!earliest) return std::nullopt;
    // The extra 0.1 s puts the refresh just after the end, when the event counts as over; 90 s to
    // go gives 90.1. The floor of 0.5 s prevents a rapid series of refreshes when an end is very
    // near.
    return std::max(input.now.msecsTo(*earliest) / 1000.0 + 0.1, 0.5);
}

// The month grid's dots

MonthIndicators::MonthIndicators(const DayRange& days, const QDateTime& now, const QTimeZone& zone)
    : m_range(days), m_today(now.toTimeZone(zone).date()), m_now(now)
{
}

void MonthIndicators::add(const EventModel& entry, const QDate& day)
{
    if (!m_range.contains(day)) return;
    // On today, timed entries that are over leave no dot.
    if (day == m_today && !entry.isAllDay
        && (!(entry.startDate > m_now || entry.endDate > m_now) || entry.endDate <= m_now))
        return;
    auto& dots = m_days[day];
    // The first three calendars to arrive keep their dots, so the order in which events are added
    // decides which ones show.
    if (dots.size() == 3) return;
    for (const auto& dot : std::as_const(dots))
        if (dot.id == entry.calendar.id) return;
    dots.append({entry.calendar.id, entry.calendar.color, CalendarRecords::colorSignature(entry.calendar.color)});
}

// The day view

DayView dayView(const DayViewInput& input)
{
    const AgendaInput& agendaInput = input.agenda;
    const DayCalendar& calendar = agendaInput.calendar;
    const QDate selected = agendaInput.selectedDate;
    // Without the agenda the range shrinks to the selected day, so the walk below covers no days
    // beyond the month.
    const DayRange agendaRange = input.withAgenda ? agendaDays(selected) : DayRange{selected, selected};
    const DayRange month = monthDays(selected);
    AgendaDays days(agendaRange, selected, agendaInput.now, calendar.zone);
    MonthIndicators dots(month, agendaInput.now, calendar.zone);
    // One walk over the events cuts the pieces of every day either view reads.
    const DayRange walked{std::min(agendaRange.first, month.first), std::max(agendaRange.last, month.last)};
    // The walk covers both ranges together, and each collector drops the days outside its own.
    // With 28 January selected it runs from 1 January to 4 February: the dots stop at the 31st and
    // the agenda begins on the 28th.
    const std::function<void(const EventModel&, const QDate&)> take = [&](const EventModel& piece, const QDate& day) {
        if (input.withAgenda) days.add(piece, day);
        dots.add(piece, day);
    };
    // The pieces are cut here from input.events; the occurrences held in the agenda input are not
    // read on this path.
    for (const auto& event : input.events) forEachDayOccurrence(event, calendar.zone, walked, take);
    DayView view;
    if (input.withAgenda) {
        // Both calls read the digest filled by the walk, so they must come after it.
        view.agenda = agenda(agendaInput, days);
        view.refreshInterval = sectionRefreshInterval(agendaInput, days);
    }
    // The cell marked as today follows input.today, while the dots judge what has ended by the
    // agenda's `now`; the caller has to keep the two in agreement.
    view.cells = monthCells(selected, input.today, calendar, [&](const QDate& day) { return dots.day(day); });
    if (!view.cells.isEmpty()) view.weekdays = weekdayHeaders(calendar);
    return view;
}

}
