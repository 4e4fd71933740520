#pragma once

#include "Orvane/Settings/EventType.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <initializer_list>
#include <optional>

// The calendar model's value records. CalendarManager names each of them as its
// own nested type (CalendarManager::EventModel, ...); they live here so that the
// pure steps and the store conversion can use them without the model.
namespace CalendarRecords {

// A colour as the views draw it: a named palette asset, the system accent, or
// explicit sRGB components.
struct CalendarColor {
    enum class Kind { asset, accent, rgb };
    Kind kind = Kind::accent;
    QString assetName;   // for an asset
    QColor rgb;          // for explicit components

    static CalendarColor asset(const QString& name) { return {Kind::asset, name, {}}; }
    static CalendarColor accent() { return {Kind::accent, {}, {}}; }
    static CalendarColor components(const QColor& color) { return {Kind::rgb, {}, color.toRgb()}; }
    bool operator==(const CalendarColor& other) const;
};

struct Coordinates {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Coordinates&) const = default;
};

enum class EventMeetingType { facetime, zoom, googleMeet, teams, webex };
QString rawValue(EventMeetingType type);
std::optional<EventMeetingType> meetingTypeFromRawValue(const QString& text);
// The case name, as the simulator reports it.
QString caseName(EventMeetingType type);

struct EventCalendar {
    QString id;
    QString title;
    CalendarColor color;
    bool isHoliday = false;
    bool isBirthday = false;
    bool isSubscription = false;
    bool operator==(const EventCalendar&) const = default;
};

struct EventLocation {
    std::optional<QString> title;
    std::optional<Coordinates> coordinates;
    bool operator==(const EventLocation&) const = default;
};

struct EventMeeting {
    std::optional<QUrl> url;
    std::optional<EventMeetingType> type;
    bool operator==(const EventMeeting&) const = default;
};

struct EventModel {
    enum class TimeLabelStyle { range, startOnly, endsOnly };

    QString id;
    EventType type = EventType::regular;
    EventCalendar calendar;
    QString title;
    QDateTime startDate;
    QDateTime endDate;
    std::optional<EventLocation> location;
    std::optional<EventMeeting> meeting;
    bool isDeclined = false;
    bool isCancelled = false;
    bool isAllDay = false;
    bool isHoliday = false;
    bool isBirthday = false;
    bool hasRecurrenceRules = false;
    std::optional<QString> iCalUID;
    std::optional<QString> accountEmail;
    TimeLabelStyle timeLabelStyle = TimeLabelStyle::range;
    std::optional<QDateTime> recurrenceStartDate;

    // Texts compare by canonical equivalence; dates exactly (the same instant in the same zone).
    bool operator==(const EventModel& other) const;

    // The title with emoji removed (numbers kept), and its trimmed form cut to 18 characters.
    QString titleWithoutEmoji() const;
    QString shortTitle() const;
};

// The events of a section that did not fit its rows. The views show how many
// there are, the calendars among them and open the first, so only those are
// kept, however many events a day holds: the first few in order, then the first
// event of each calendar not yet among them, with the number of all.
class HiddenEvents {
public:
    // Up to this many hidden events, all of them are kept.
    static constexpr qsizetype keptInOrder = 8;

    HiddenEvents() = default;
    // From the whole list of hidden events, in order; a list converts implicitly.
    HiddenEvents(const QList<EventModel>& events);
    HiddenEvents(std::initializer_list<EventModel> events) : HiddenEvents(QList<EventModel>(events)) {}
    // Events already chosen by the rule above, in order, standing for `count` events.
    static HiddenEvents fromKept(QList<EventModel> kept, qsizetype count);

    qsizetype size() const { return m_count; }
    qsizetype count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const EventModel& first() const { return m_kept.first(); }
    // The events kept, in their order among the hidden ones.
    const QList<EventModel>& kept() const { return m_kept; }
    operator const QList<EventModel>&() const { return m_kept; }
    QList<EventModel>::const_iterator begin() const { return m_kept.cbegin(); }
    QList<EventModel>::const_iterator end() const { return m_kept.cend(); }
    bool operator==(const HiddenEvents&) const = default;

private:
    QList<EventModel> m_kept;
    qsizetype m_count = 0;
};

struct EventSection {
    QDateTime date;
    std::optional<QString> title;
    QList<EventModel> visibleAllDay;
    QList<EventModel> visibleRegular;
    HiddenEvents hiddenAllDay;
    HiddenEvents hiddenRegular;
    QSet<QString> detailEventIDs;
    bool isFirst = false;
    double consumedBudget = 0;
    double totalBudget = 0;
    bool operator==(const EventSection&) const = default;
};

struct CalendarWeekday {
    qint64 id = 0;
    QString symbol;
    bool isWeekend = false;
    bool operator==(const CalendarWeekday&) const = default;
};

// One dot of a day cell: equal (and hashed) by calendar and colour signature only.
struct CalendarDayIndicator {
    QString id;
    CalendarColor color;
    QString colorSignature;
    bool operator==(const CalendarDayIndicator& other) const
    {
        return id == other.id && colorSignature == other.colorSignature;
    }
};
size_t qHash(const CalendarDayIndicator& indicator, size_t seed = 0);

struct CalendarDayCell {
    qint64 id = 0;
    std::optional<QDateTime> date;
    std::optional<qint64> dayNumber;
    bool isWeekend = false;
    bool isToday = false;
    bool isSelected = false;
    QList<CalendarDayIndicator> eventIndicators;
    bool operator==(const CalendarDayCell&) const = default;
};

// Colours.
double relativeLuminance(double red, double green, double blue);
// The colour drawn for a calendar: snapped to the palette, dark saturated ones
// lifted; an absent or unreadable colour draws as the accent.
CalendarColor calendarColor(const std::optional<QColor>& color);
// "r:g:b:a" in thousandths of the colour's sRGB components.
QString colorSignature(const CalendarColor& color);
// The components a colour draws with (assets in their light appearance).
QColor resolvedColor(const CalendarColor& color);

// Whether one user-perceived character holds an emoji scalar.
bool containsEmoji(const QString& character);

// The records as the views read them: maps keyed by field name, null for an
// absent value. A colour reads as its components ("color") with its palette
// name ("colorAsset", empty when it has none); enumerations as case names.
QVariantMap toVariant(const EventCalendar& calendar);
QVariantMap toVariant(const EventModel& event);
QVariantMap toVariant(const EventSection& section);
QVariantMap toVariant(const CalendarWeekday& weekday);
QVariantMap toVariant(const CalendarDayIndicator& indicator);
QVariantMap toVariant(const CalendarDayCell& cell);
template <class Record>
QVariantList toVariantList(const QList<Record>& records)
{
    QVariantList list;
    list.reserve(records.size());
    for (const auto& record : records) list.append(toVariant(record));
    return list;
}

}
