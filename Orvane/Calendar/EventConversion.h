#pragma once

#include "Orvane/Calendar/CalendarRecords.h"
#include "Platform/CalendarStore/CalendarStore.h"

// A stored event and its calendar, as the model shows them. Runs on the fetch's
// worker thread; reads only its arguments.
namespace EventConversion {
CalendarRecords::EventModel eventModel(const StoredEvent& event, const StoredCalendar& calendar);
// A calendar as the settings list it (never a holiday).
CalendarRecords::EventCalendar eventCalendar(const StoredCalendar& calendar);
// Local and CalDAV calendars first, then the others, each in the store's order.
QList<CalendarRecords::EventCalendar> availableCalendars(const QList<StoredCalendar>& calendars);
}
