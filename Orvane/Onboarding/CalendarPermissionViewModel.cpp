#include "Orvane/Onboarding/CalendarPermissionViewModel.h"

#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

std::optional<CalendarPermissionViewModel::CalendarApp> CalendarPermissionViewModel::calendarApp(const QString& rawValue)
{
    for (CalendarApp app : {CalendarApp::calendar, CalendarApp::fantastical, CalendarApp::notionCalendar})
        if (CalendarPermissionViewModel::rawValue(app) == rawValue) return app;
    return std::nullopt;
}

QString CalendarPermissionViewModel::rawValue(CalendarApp app)
{
    switch (app) {
    case CalendarApp::calendar: return QStringLiteral("calendar");
    case CalendarApp::fantastical: return QStringLiteral("fantastical");
    case CalendarApp::notionCalendar: return QStringLiteral("notionCalendar");
    }
    return {};
}

CalendarPermissionViewModel::CalendarPermissionViewModel(Scheduler& scheduler, Clock& clock,
                                                         AccessRequest requestAccess, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_clock(clock), m_requestAccess(std::move(requestAccess))
{
    renewDayNumber();
}

CalendarPermissionViewModel::~CalendarPermissionViewModel() { m_midnight.cancel(); }

void CalendarPermissionViewModel::renewDayNumber()
{
    const QDateTime now = m_clock.now().toTimeZone(m_clock.timeZone());
    const QString day = QString::number(now.date().day());
    if (day != m_dayNumber) {
        m_dayNumber = day;
        emit dayNumberChanged();
    }
    // Woken once, just after the next midnight, while the page is shown.
    const QDateTime next = QDateTime(now.date().addDays(1), QTime(0, 0), m_clock.timeZone());
    const double seconds = std::max(1.0, double(now.msecsTo(next)) / 1000.0 + 0.5);
    const QPointer self(this);
    m_midnight = m_scheduler.after(seconds, [self] {
        if (self) self->renewDayNumber();
    });
}

void CalendarPermissionViewModel::continueAction()
{
    // A second request would, on its answer, reopen a chain the user has moved on from.
    if (m_requesting || m_closed) return;
    m_requesting = true;
    emit isRequestingChanged();
    const QPointer self(this);
    m_requestAccess([self](bool) {
        // The page may be gone (a reset): then its answer opens nothing.
        if (!self || self->m_closed) return;
        self->m_requesting = false;
        emit self->isRequestingChanged();
        emit self->wentOn();
    });
}

void CalendarPermissionViewModel::stop()
{
    m_closed = true;
    m_midnight.cancel();
}
