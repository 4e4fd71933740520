#pragma once

#include "Platform/CalendarStore/CalendarStore.h"

#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

// What the calendar store asks of Evolution Data Server. It is built as a module of
// its own and loaded when a live store is first made: the service's libraries (about
// twenty, with their own TLS, HTTP and database stacks) are then not loaded at exec,
// and a desktop without them only finds no calendars. Everything here is defined in
// the header, so the module needs nothing of the program's own code.
class EdsCalendarBackend {
public:
    // A series yields at most this many occurrences a day (one every five minutes);
    // the views show a few rows a day.
    static constexpr int maxOccurrencesPerDay = 288;

    struct Events {
        // The registry answered, on the main loop: reached, or not and why.
        std::function<void(bool reached, const QString& error)> registryReady;
        // A calendar, or an event of a watched calendar, changed (on the main loop).
        std::function<void()> changed;
    };

    virtual ~EdsCalendarBackend() = default;
    // Reaches the registry without waiting. Nothing is reported once the backend is gone.
    virtual void connectRegistry(Events events) = 0;
    // The enabled calendars, from the registry's memory; none before it is reached.
    virtual QList<StoredCalendar> calendars() const = 0;
    // A query for a worker thread with its own connection; one not `allowed` finds nothing.
    virtual std::unique_ptr<CalendarQuery> makeQuery(bool allowed) const = 0;
    // Follows the registry and each enabled calendar's events for changes.
    virtual void watch() = 0;
    // One VEVENT of iCalendar text as an occurrence of the calendar `sourceUid`
    // whose own address is `ownAddress` (its DTSTART and DTEND as the instance's).
    virtual std::optional<StoredEvent> eventFromICalendar(const QByteArray& text, const QString& sourceUid,
                                                         const QString& ownAddress, const QTimeZone& zone) const = 0;
};

// The module's one exported function: a new backend, owned by the caller.
extern "C" {
using MakeEdsCalendarBackend = EdsCalendarBackend* (*)();
}
inline constexpr char makeEdsCalendarBackendName[] = "orvaneMakeEdsCalendarBackend";
// The module's file name; installed in lib/ beside the program's bin/.
inline constexpr char edsCalendarModuleName[] = "OrvaneEdsCalendar.so";
