#pragma once

#include "Orvane/Calendar/CalendarRecords.h"

#include <QObject>
#include <QPointer>

#include <optional>

class CalendarManager;

// What the notch views read of the calendar model (the next event and its
// timers, the travel time) and the two things they ask of it: open the event
// in the preferred calendar application, and join its meeting. `changed` tells
// when any of it changed.
class NotchCalendarSource : public QObject {
    Q_OBJECT
public:
    using EventModel = CalendarRecords::EventModel;

    // Over a calendar model; none: the application's, made on first use.
    explicit NotchCalendarSource(CalendarManager* calendar = nullptr, QObject* parent = nullptr);
    ~NotchCalendarSource() override = default;

    virtual std::optional<EventModel> nextEventActivity() const;
    virtual std::optional<double> timeUntilStart() const;
    virtual std::optional<double> timeUntilEnd() const;
    virtual std::optional<double> progressUntilEnd() const;
    virtual std::optional<double> timeToTravel() const;
    virtual void openEventInPreferredApp(const EventModel& event);
    // Only links of the web and of the meeting applications open.
    virtual void joinMeeting(const EventModel& event);

    static NotchCalendarSource& shared();

signals:
    void changed();

protected:
    CalendarManager* calendar() const;

private:
    void join(CalendarManager* calendar) const;

    CalendarManager* m_given = nullptr;
    mutable QPointer<CalendarManager> m_joined;
};
