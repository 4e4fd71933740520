#include "Orvane/NotchViews/NotchCalendarSource.h"

#include "Orvane/Calendar/CalendarManager.h"

NotchCalendarSource::NotchCalendarSource(CalendarManager* calendar, QObject* parent)
    : QObject(parent), m_given(calendar)
{
    if (calendar) join(calendar);
}

NotchCalendarSource& NotchCalendarSource::shared()
{
    static auto* source = new NotchCalendarSource;
    return *source;
}

// The application's model is made on the first read, so a notch that never
// shows calendar contents never makes it.
CalendarManager* NotchCalendarSource::calendar() const
{
    CalendarManager* c = m_given ? m_given : &CalendarManager::shared();
    if (m_joined != c) join(c);
    return c;
}

void NotchCalendarSource::join(CalendarManager* calendar) const
{
    auto* self = const_cast<NotchCalendarSource*>(this);
    m_joined = calendar;
    for (auto signal : {&CalendarManager::nextEventActivityChanged, &CalendarManager::timeUntilStartChanged,
                        &CalendarManager::timeUntilEndChanged, &CalendarManager::progressUntilEndChanged,
                        &CalendarManager::timeToTravelChanged})
        connect(calendar, signal, self, &NotchCalendarSource::changed);
}

std::optional<NotchCalendarSource::EventModel> NotchCalendarSource::nextEventActivity() const
{
    return calendar()->nextEventActivity();
}
std::optional<double> NotchCalendarSource::timeUntilStart() const { return calendar()->timeUntilStart(); }
std::optional<double> NotchCalendarSource::timeUntilEnd() const { return calendar()->timeUntilEnd(); }
std::optional<double> NotchCalendarSource::progressUntilEnd() const { return calendar()->progressUntilEnd(); }
std::optional<double> NotchCalendarSource::timeToTravel() const { return calendar()->timeToTravel(); }
void NotchCalendarSource::openEventInPreferredApp(const EventModel& event) { calendar()->openEventInPreferredApp(event); }
void NotchCalendarSource::joinMeeting(const EventModel& event) { calendar()->joinMeeting(event); }
