/*
 * Routes an event to the opener that matches the preferred application's kind, and holds the link
 * helpers: a scheme's handler lookup, strict link opening and date text for links.
 */
#include "Orvane/Calendar/CalendarManager.h"

#include "Platform/Permissions/Applications.h"
#include "Platform/Urls/UrlOpener.h"

#include <QCalendar>
#include <QLocale>

std::optional<QString> CalendarManager::defaultHandlerBundleIdentifier(const QString& scheme) const
{
    // QUrl lowercases the scheme it parses, so "HTTP" comes back as "http", fails the comparison
    // below and yields no handler.
    const QUrl probe(scheme + QStringLiteral("://"), QUrl::StrictMode);
    if (!probe.isValid() || probe.scheme() != scheme) return std::nullopt;
    return m_applications.defaultHandler(scheme);
}

bool CalendarManager::openURL(const QString& string)
{
    const QUrl url(string, QUrl::StrictMode);
    // A text like "example.com/a" parses as a valid relative URL, so validity alone would let it
    // through.
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    return m_urls.open(url);
}

void CalendarManager::openEventInPreferredApp(const EventModel& event)
{
    const PreferredCalendarApp app = preferredCalendarApp();
    switch (app.kind) {
    case PreferredCalendarApp::Kind::notionCalendar: return openInNotionCalendar(event, app.bundleIdentifier);
    // Only the application is opened here; the event is not passed on.
    case PreferredCalendarApp::Kind::otherApp: return openApplication(app.bundleIdentifier);
    case PreferredCalendarApp::Kind::fantastical: return openInFantastical(event);
    case PreferredCalendarApp::Kind::calendar:
    case PreferredCalendarApp::Kind::none: return openInCalendarApp(event);
    }
}

// Converting to `zone` can change the day: 23:30 UTC on 1 March formats as 2 March at UTC+2.
QString CalendarManager::machineDate(const QDateTime& date, const QString& format, const QTimeZone& zone)
{
    if (!date.isValid() || !zone.isValid()) return {};
    // Links are read by programs: the user's calendar system and digits would
    // give them other years or digits they cannot read.
    return QLocale::c().toString(date.toTimeZone(zone), format, QCalendar(QCalendar::System::Gregorian));
}
