#include "Orvane/Calendar/CalendarSteps.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace CalendarSteps {

using CalendarRecords::EventMeetingType;

namespace {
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
        if (url.isValid()) links.append(url);
    }
    return links;
}

std::optional<EventMeetingType> meetingType(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    const QString path = url.path().toLower();
    // The web hosts count only over https, so a look-alike on another scheme is no meeting.
    const bool secure = scheme == QLatin1String("https");
    if (scheme == QLatin1String("facetime")) return EventMeetingType::facetime;
    if (secure && host == QLatin1String("facetime.apple.com") && path.startsWith(QLatin1String("/join")))
        return EventMeetingType::facetime;
    if (scheme == QLatin1String("zoommtg")) return EventMeetingType::zoom;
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
    QList<QUrl> candidates;
    if (location) candidates += findLinks(*location);
    if (url && !url->isEmpty()) candidates += findLinks(url->toString());
    if (notes) candidates += findLinks(*notes);
    for (const QUrl& candidate : candidates)
        if (const auto type = meetingType(candidate)) return EventMeeting{candidate, type};
    return std::nullopt;
}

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

std::optional<std::pair<QDateTime, QDateTime>> fetchWindow(const QDateTime& now, const QTimeZone& zone)
{
    const QDate today = now.toTimeZone(zone).date();
    const QDate monthStart(today.year(), today.month(), 1);
    if (!monthStart.isValid()) return std::nullopt;
    const QDate weekAhead = today.addDays(7);
    const QDate nextMonthStart = monthStart.addMonths(1);
    if (!weekAhead.isValid() || !nextMonthStart.isValid()) return std::nullopt;
    const QDate end = std::max(weekAhead, nextMonthStart).addDays(1);
    const QDateTime start = monthStart.startOfDay(zone), windowEnd = end.startOfDay(zone);
    if (!start.isValid() || !windowEnd.isValid()) return std::nullopt;
    return std::make_pair(start, windowEnd);
}

CalendarIDCaches calendarIDCaches(const QStringList& calendarIDs, const QSet<QString>& excluded,
                                  const QHash<QString, QString>& displayModes)
{
    CalendarIDCaches caches;
    for (const QString& id : calendarIDs) {
        if (excluded.contains(id)) continue;
        CalendarDisplayMode mode = CalendarDisplayMode::both;
        if (const auto it = displayModes.find(id); it != displayModes.end()) {
            if (*it == QLatin1String("liveActivity")) mode = CalendarDisplayMode::liveActivity;
            else if (*it == QLatin1String("expandedView")) mode = CalendarDisplayMode::expandedView;
        }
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
    const double r = x - std::floor(x);
    return r == 0 ? 1.0 : r;
}

QString shortestDecimal(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

namespace {
double epochSeconds(const QDateTime& date) { return double(date.toMSecsSinceEpoch()) / 1000.0; }
}

QString dismissalSignature(const EventModel& event)
{
    return event.id + QLatin1Char('|') + shortestDecimal(epochSeconds(event.startDate)) + QLatin1Char('|')
        + shortestDecimal(epochSeconds(event.endDate));
}

QString timeToLeaveSignature(const EventModel& event, TransportType transport, double buffer, double duration)
{
    const auto coordinates = event.location ? event.location->coordinates : std::nullopt;
    const double latitude = coordinates ? coordinates->latitude : 0.0;
    const double longitude = coordinates ? coordinates->longitude : 0.0;
    return QStringList{event.id, shortestDecimal(epochSeconds(event.startDate)),
                       shortestDecimal(latitude) + QLatin1Char(',') + shortestDecimal(longitude),
                       ::rawValue(transport), shortestDecimal(buffer), shortestDecimal(duration)}
        .join(QLatin1Char('|'));
}

std::optional<double> timeToLeaveDisplayDuration(double secondsToStart, double duration)
{
    const double room = secondsToStart - (duration + 2.0);
    if (room <= 2.0) return std::nullopt;
    return std::max(4.0, std::min(room - 2.0, duration));
}

bool progressChanged(const std::optional<double>& published, double progress)
{
    return !published || std::abs(progress - *published) >= 0.01;
}

QDateTime startOfDay(const QDateTime& moment, const QTimeZone& zone)
{
    return moment.toTimeZone(zone).date().startOfDay(zone);
}

QList<EventModel> dayOccurrences(const EventModel& event, const QTimeZone& zone)
{
    const QDateTime anchor = event.recurrenceStartDate.value_or(event.startDate);
    if (event.isAllDay) {
        const QDateTime dayStart = startOfDay(event.startDate, zone);
        const QDateTime lastInstant = event.endDate.addSecs(-1);
        if (lastInstant < dayStart) return {event};
        const QDateTime lastDay = startOfDay(lastInstant, zone);
        if (lastDay <= dayStart) return {event};
        QList<EventModel> pieces;
        for (QDate day = dayStart.toTimeZone(zone).date(); day.startOfDay(zone) <= lastDay; day = day.addDays(1)) {
            const QDateTime next = day.addDays(1).startOfDay(zone);
            if (!next.isValid()) break;
            EventModel piece = event;
            piece.startDate = day.startOfDay(zone);
            piece.endDate = next;
            piece.isAllDay = true;
            piece.timeLabelStyle = EventModel::TimeLabelStyle::range;
            piece.recurrenceStartDate = anchor;
            pieces.append(piece);
        }
        return pieces;
    }
    const QDate startDay = event.startDate.toTimeZone(zone).date();
    const QDateTime midnight = startDay.addDays(1).startOfDay(zone);
    if (!midnight.isValid()) return {event};
    if (event.endDate > midnight && event.endDate.toTimeZone(zone).date() == midnight.toTimeZone(zone).date()) {
        EventModel first = event, second = event;
        first.endDate = midnight;
        first.isAllDay = false;
        first.timeLabelStyle = EventModel::TimeLabelStyle::startOnly;
        first.recurrenceStartDate = anchor;
        second.startDate = midnight;
        second.isAllDay = false;
        second.timeLabelStyle = EventModel::TimeLabelStyle::endsOnly;
        second.recurrenceStartDate = anchor;
        return {first, second};
    }
    return {event};
}

QList<EventModel> occurrencesOnDay(const QDateTime& day, const QTimeZone& zone, const QList<EventModel>& entries,
                                   const QDateTime& now)
{
    const QDate wanted = day.toTimeZone(zone).date();
    const bool isToday = wanted == now.toTimeZone(zone).date();
    QList<EventModel> result;
    for (const auto& entry : entries) {
        if (entry.startDate.toTimeZone(zone).date() != wanted) continue;
        if (isToday && !entry.isAllDay && !(entry.startDate > now || entry.endDate > now)) continue;
        result.append(entry);
    }
    return result;
}

}
