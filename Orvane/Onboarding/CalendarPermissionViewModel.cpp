#include "Orvane/Onboarding/CalendarPermissionViewModel.h"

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

CalendarPermissionViewModel::CalendarPermissionViewModel(AccessRequest requestAccess, QObject* parent)
    : QObject(parent), m_requestAccess(std::move(requestAccess))
{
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

void CalendarPermissionViewModel::stop() { m_closed = true; }
