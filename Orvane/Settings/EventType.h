#pragma once

#include <QDateTime>

#include <optional>

// How a calendar event is shown: an ordinary event, a public holiday, or a
// contact's birthday.
enum class EventType { regular, holiday, birthday };

// What the holiday test reads of an event and its calendar.
struct EventTypeFacts {
    // The calendar's kind as the event store numbers it (3 = subscription);
    // nullopt for an event without a calendar.
    std::optional<int> calendarType;
    bool allowsContentModifications = true;
    std::optional<QDateTime> lastModified;
};

namespace EventTypes {
constexpr int subscriptionCalendar = 3;
// Holidays come from read-only subscribed calendars, or carry a last-modified
// date before 1980 (how published holiday sets are stamped).
bool isHoliday(const EventTypeFacts& event);
}
