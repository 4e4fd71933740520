#include "Orvane/Calendar/EventConversion.h"

#include "Orvane/Calendar/CalendarSteps.h"
#include "Shared/OutsideText.h"

namespace EventConversion {

using namespace CalendarRecords;

namespace {
constexpr int subscriptionType = 3;

bool isHoliday(const StoredEvent& event, const StoredCalendar& calendar)
{
    EventTypeFacts facts;
    if (calendar.kind == StoredCalendar::Kind::subscription) facts.calendarType = subscriptionType;
    else facts.calendarType = 0;
    facts.allowsContentModifications = !calendar.readOnly;
    facts.lastModified = event.lastModified;
    return EventTypes::isHoliday(facts);
}
}   // namespace

EventCalendar eventCalendar(const StoredCalendar& calendar)
{
    return EventCalendar{calendar.id, OutsideText::shown(calendar.title), calendarColor(calendar.color), false,
                         calendar.kind == StoredCalendar::Kind::birthday,
                         calendar.kind == StoredCalendar::Kind::subscription};
}

EventModel eventModel(const StoredEvent& event, const StoredCalendar& calendar)
{
    const bool holiday = isHoliday(event, calendar);
    const bool birthday = calendar.kind == StoredCalendar::Kind::birthday;
    EventModel model;
    model.id = event.id;
    model.type = holiday ? EventType::holiday : birthday ? EventType::birthday : EventType::regular;
    model.calendar = eventCalendar(calendar);
    model.calendar.isHoliday = holiday;
    // Everything of an event comes from the calendars' owners: texts are cut as outside text.
    model.title = OutsideText::shown(event.title);
    model.startDate = event.start;
    // An end before the start is read as the store counts it: an event of no length.
    model.endDate = event.end < event.start ? event.start : event.end;
    EventLocation location;
    if (event.placeTitle) location.title = OutsideText::shown(*event.placeTitle);
    if (event.geo) location.coordinates = Coordinates{event.geo->first, event.geo->second};
    model.location = location;
    // The place's text and the notes are only searched for a meeting's link (within their first 64 KiB).
    model.meeting = CalendarSteps::meeting(event.locationText, event.url, event.notes);
    for (const auto& attendee : event.attendees)
        if (attendee.isCurrentUser && attendee.status == StoredEvent::Attendee::Status::declined) {
            model.isDeclined = true;
            break;
        }
    model.isCancelled = event.cancelled;
    model.isAllDay = event.allDay;
    model.isHoliday = holiday;
    model.isBirthday = birthday;
    model.hasRecurrenceRules = event.recurring;
    if (event.externalId) {
        const QString trimmed = event.externalId->trimmed();
        if (!trimmed.isEmpty()) model.iCalUID = trimmed;
    }
    model.accountEmail = CalendarSteps::accountEmail(calendar.accountTitle, event.organizerUrl, event.organizerName);
    return model;
}

QList<EventCalendar> availableCalendars(const QList<StoredCalendar>& calendars)
{
    QList<EventCalendar> first, others;
    for (const auto& calendar : calendars) {
        const bool ownAccount = calendar.kind == StoredCalendar::Kind::local || calendar.kind == StoredCalendar::Kind::calDAV;
        (ownAccount ? first : others).append(eventCalendar(calendar));
    }
    return first + others;
}

}
