#include "Orvane/Calendar/CalendarManager.h"

#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Permissions/Applications.h"
#include "Platform/Urls/UrlOpener.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QPointer>
#include <QUrlQuery>

QString CalendarManager::EventModel::signature() const
{
    return QStringLiteral("%1|%2|%3").arg(identifier).arg(start.toSecsSinceEpoch()).arg(end.toSecsSinceEpoch());
}

CalendarManager::CalendarManager(SettingsStore& settings, Applications& applications, UrlOpener& urls,
                                 Scheduler& scheduler, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_applications(applications)
    , m_urls(urls)
    , m_scheduler(scheduler)
    , m_clock(clock)
{
}

CalendarManager& CalendarManager::shared()
{
    auto& platform = Platform::current();
    static CalendarManager* instance = new CalendarManager(SettingsStore::shared(), platform.get<Applications>(),
                                                           platform.get<UrlOpener>(), Scheduler::main(), Clock::main());
    return *instance;
}

void CalendarManager::setEvents(const QList<EventModel>& events)
{
    m_events = events;
    updateNextEventActivity();
}

bool CalendarManager::shouldShowUpcomingEventActivity() const
{
    return m_settings.get(SettingsKeys::enableCalendar) && nextEventActivity().has_value();
}

bool CalendarManager::hasRelevantEventActivity() const
{
    const auto& lock = LockManager::shared();
    return m_settings.get(SettingsKeys::enableCalendar) && hasFullAccess && nextEventActivity().has_value()
        && !lock.isLocked() && !lock.hasScreensaver();
}

bool CalendarManager::shouldShowTimeToLeave() const
{
    const auto& lock = LockManager::shared();
    return m_settings.get(SettingsKeys::enableCalendar) && hasFullAccess
        && m_settings.get(SettingsKeys::notifyWhenTimeToLeave) && !lock.isLocked() && !lock.hasScreensaver();
}

bool CalendarManager::undoLastDismissal()
{
    if (m_dismissalHistory.isEmpty()) return false;
    m_dismissed.remove(m_dismissalHistory.takeLast());
    updateNextEventActivity();
    return true;
}

bool CalendarManager::isShowingToday() const
{
    return !selectedDate().isValid() || selectedDate() == m_clock.now().date();
}

void CalendarManager::updateNextEventActivity()
{
    const QDateTime now = m_clock.now();
    // Dismissals of events that are over are forgotten.
    QSet<QString> current;
    for (const auto& e : m_events)
        if (e.end > now) current.insert(e.signature());
    m_dismissed.intersect(current);

    const double window = m_settings.get(SettingsKeys::timeBeforeEvent) * 60.0;
    std::optional<EventModel> next;
    for (const auto& e : m_events) {
        if (e.end <= now || m_dismissed.contains(e.signature())) continue;
        if (now.secsTo(e.start) > window) continue;
        if (!next || e.start < next->start) next = e;
    }
    m_nextEventActivity.set(next);
}

void CalendarManager::dismissEvent(const EventModel& event)
{
    m_dismissed.insert(event.signature());
    m_dismissalHistory.append(event.signature());
    NotchCoordinator::shared().setLiveActivity(false, NotchController::LiveActivity::isCalendar, false, std::nullopt,
                                               std::nullopt, nullptr, 0.35);
    updateNextEventActivity();
}

void CalendarManager::joinMeeting(const EventModel& event)
{
    if (!event.meeting || !event.meeting->url) return;
    m_urls.open(*event.meeting->url);
}

void CalendarManager::openApplication(const QString& bundleIdentifier)
{
    m_applications.launch(bundleIdentifier);
}

void CalendarManager::openInCalendarApp(const EventModel& event)
{
    QString link = QStringLiteral("ical://ekevent/") + QString::fromLatin1(QUrl::toPercentEncoding(event.identifier));
    if (event.isRecurring)
        link += QLatin1Char('/') + event.start.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    m_urls.open(QUrl(link + QStringLiteral("?method=show")));
}

void CalendarManager::openInFantastical(const EventModel& event)
{
    m_urls.open(QUrl(QStringLiteral("x-fantastical3://show?date=") + event.start.date().toString(Qt::ISODate)));
}

void CalendarManager::openInNotionCalendar(const EventModel& event, const QString&)
{
    QUrl url(QStringLiteral("cron://showEvent"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), event.identifier);
    query.addQueryItem(QStringLiteral("startDate"), event.start.toUTC().toString(Qt::ISODate));
    query.addQueryItem(QStringLiteral("endDate"), event.end.toUTC().toString(Qt::ISODate));
    query.addQueryItem(QStringLiteral("title"), event.title);
    url.setQuery(query);
    m_urls.open(url);
}

std::optional<CalendarManager::CalendarApp> CalendarManager::preferredCalendarApp() const
{
    auto handler = m_applications.defaultHandler(QStringLiteral("webcal"));
    if (!handler) handler = m_applications.defaultHandler(QStringLiteral("ical"));
    if (!handler) return std::nullopt;
    if (*handler == QLatin1String("com.apple.iCal")) return CalendarApp{CalendarApp::Kind::calendar, *handler};
    if (handler->startsWith(QLatin1String("com.flexibits.fantastical")))
        return CalendarApp{CalendarApp::Kind::fantastical, *handler};
    if (*handler == QLatin1String("com.cron.electron")) return CalendarApp{CalendarApp::Kind::notionCalendar, *handler};
    return CalendarApp{CalendarApp::Kind::other, *handler};
}

std::optional<QString> CalendarManager::openInCalendarMenuTitle() const
{
    const auto app = preferredCalendarApp();
    if (!app) return std::nullopt;
    const char* name = nullptr;
    switch (app->kind) {
    case CalendarApp::Kind::calendar: name = "Calendar"; break;
    case CalendarApp::Kind::fantastical: name = "Fantastical"; break;
    case CalendarApp::Kind::notionCalendar: name = "Notion"; break;
    case CalendarApp::Kind::other: return std::nullopt;
    }
    return qtTrId("menu.calendar.openInCalendar").arg(QString::fromLatin1(name));
}

std::optional<QString> CalendarManager::openInCalendarMenuIcon() const
{
    const auto app = preferredCalendarApp();
    if (!app) return std::nullopt;
    switch (app->kind) {
    case CalendarApp::Kind::calendar: return QStringLiteral("CalendarAppIcon18x18");
    case CalendarApp::Kind::fantastical: return QStringLiteral("FantasticalAppIcon18x18");
    case CalendarApp::Kind::notionCalendar: return QStringLiteral("NotionCalendarAppIcon18x18");
    case CalendarApp::Kind::other: return std::nullopt;
    }
    return std::nullopt;
}

void CalendarManager::rebuildSections() {}

void CalendarManager::resetTimeToLeave()
{
    m_scheduler.post([self = QPointer(this)] {
        if (self) self->updateNextEventActivity();
    });
}

void CalendarManager::scheduleFetchEvents(double delay)
{
    m_fetch.cancel();
    double wait = delay;
    if (m_lastFetchCompleted) wait = std::max(wait, 1.25 - (m_scheduler.now() - *m_lastFetchCompleted));
    m_fetch = m_scheduler.after(std::max(0.0, wait), [self = QPointer(this)] {
        if (self) self->fetchEvents();
    });
}

void CalendarManager::fetchEvents()
{
    // Reading the user's calendars arrives with the calendar subsystem; the
    // events held are evaluated again.
    ++m_fetchCount;
    m_lastFetchCompleted = m_scheduler.now();
    updateNextEventActivity();
}

void CalendarManager::scheduleHourlyChime()
{
    if (hourlyChimeTimer) hourlyChimeTimer->cancel();
    const QDateTime now = m_clock.now();
    const QDateTime nextHour(now.date(), QTime(now.time().hour(), 0), now.timeZone());
    const double seconds = now.msecsTo(nextHour.addSecs(3600)) / 1000.0;
    // The chime's sound arrives with the calendar subsystem; the timer re-arms itself.
    hourlyChimeTimer = m_scheduler.after(seconds, [self = QPointer(this)] {
        if (self) self->scheduleHourlyChime();
    });
}

void CalendarManager::updateTimeToLeave(const EventModel&)
{
    // Travel times arrive with the calendar subsystem.
}
