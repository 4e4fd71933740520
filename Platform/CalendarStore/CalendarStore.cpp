/*
 * Creates the calendar store for the platform mode and implements the simulated one, with the JSON
 * parsers that describe its content. The parsers build plain values without touching a store and
 * stop at the first error, so a caller gets a complete result or none. The setters install such
 * values and emit storeChanged. A query made by makeQuery works on the calendars and events held
 * at that moment, so a listener needs a new query to see later changes.
 */
#include "Platform/CalendarStore/CalendarStore.h"

#include "Platform/CalendarStore/EdsCalendarStore.h"

#include "Runtime/Scheduler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcCalendarStore, "com.pruvelkaston.Orvane.CalendarStore")

namespace {
// A name's position is its status number, with notDetermined at 0 and writeOnly at 4. Both
// conversions depend on this order, so reordering the list changes what the numbers mean.
const QStringList& statusNames()
{
    static const QStringList names{QStringLiteral("notDetermined"), QStringLiteral("restricted"),
                                   QStringLiteral("denied"), QStringLiteral("fullAccess"), QStringLiteral("writeOnly")};
    return names;
}

// Answers from its own copies of the lists, so replacing the store's events does not disturb a
// query already handed out.
class SnapshotQuery final : public CalendarQuery {
public:
    SnapshotQuery(QList<StoredCalendar> calendars, QList<StoredEvent> events)
        : m_calendars(std::move(calendars)), m_events(std::move(events))
    {
    }
    QList<StoredCalendar> calendars() override { return m_calendars; }
    // The window includes its start but not its end. For 10:00 to 11:00, an event from 09:00 to
    // 10:00 is left out, an event of no length at 10:00 is found, and one at 11:00 is not. An
    // empty set of calendars finds nothing.
    QList<StoredEvent> events(const QDateTime& start, const QDateTime& end, const QSet<QString>& calendarIDs) override
    {
        QList<StoredEvent> found;
        for (const auto& event : m_events) {
            if (!calendarIDs.contains(event.calendarId)) continue;
            // Overlapping the window; an event of no length counts at its start.
            const bool overlaps = event.start < end && (event.end > start || (event.end == event.start && event.start >= start));
            if (overlaps) found.append(event);
        }
        return found;
    }

private:
    QList<StoredCalendar> m_calendars;
    QList<StoredEvent> m_events;
};

}   // namespace

// A number outside the list gives an empty string.
QString CalendarStore::statusName(int status) { return statusNames().value(status); }

std::optional<int> CalendarStore::statusFromName(const QString& name)
{
    const auto index = statusNames().indexOf(name);
    // The search is exact, including case, so "FullAccess" is not recognised.
    if (index < 0) return std::nullopt;
    return int(index);
}

std::unique_ptr<CalendarStore> CalendarStore::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedCalendarStore>();
    return std::make_unique<EdsCalendarStore>(Paths::dataDir() + QStringLiteral("/calendar-access"));
}

void SimulatedCalendarStore::requestFullAccess(std::function<void(bool, bool)> done)
{
    // Only an undetermined status is decided here, by grantOnRequest. An earlier answer stands,
    // and a repeated request just reports it.
    if (m_description.status == notDetermined)
        m_description.status = m_description.grantOnRequest ? fullAccess : denied;
    // Write-only access counts as not granted.
    const bool granted = m_description.status == fullAccess;
    // Posted instead of called directly, so the callback does not run inside the request. The
    // result is fixed now, and a status changed before delivery does not alter it.
    Scheduler::main().post([done = std::move(done), granted] { done(granted, false); });
}

std::unique_ptr<CalendarQuery> SimulatedCalendarStore::makeQuery() const
{
    return std::make_unique<SnapshotQuery>(m_description.calendars, m_events);
}

void SimulatedCalendarStore::setDescription(const Description& description)
{
    // Replaces the status, the calendars and the other settings together, while the events stay as
    // they are. The signal goes out even when nothing differs.
    m_description = description;
    emit storeChanged();
}

void SimulatedCalendarStore::setEvents(const QList<StoredEvent>& events)
{
    // Calendar ids are not compared with the description here. An event shows up only in a query
    // that names its calendar id.
    m_events = events;
    emit storeChanged();
}

namespace {
// Reads typed fields from one JSON object. A method returns false once it has recorded an error,
// so calls can be chained with || and stop at the first bad field. An optional field that is
// absent leaves its output untouched, which lets the caller set the default beforehand. The object
// is held by reference and has to outlive the reader.
struct Reader {
    const QJsonObject& object;
    QString prefix;
    QString* error;

    bool fail(const QString& field, const QString& what) const
    {
        // The first message is kept, so the text names the earliest problem, such as
        // "calendars[2].title: missing". The caller should pass in an empty string, or null if the
        // reason does not matter.
        if (error && error->isEmpty()) *error = prefix + field + QStringLiteral(": ") + what;
        return false;
    }
    // An explicit null counts as absent.
    bool has(const QString& field) const { return object.contains(field) && !object.value(field).isNull(); }
    bool text(const QString& field, QString& out, bool required) const
    {
        if (!has(field)) return required ? fail(field, QStringLiteral("missing")) : true;
        if (!object.value(field).isString()) return fail(field, QStringLiteral("not text"));
        out = object.value(field).toString();
        return true;
    }
    bool optionalText(const QString& field, std::optional<QString>& out) const
    {
        QString value;
        if (!text(field, value, false)) return false;
        // Keeps an absent field apart from an empty one: "" sets the optional to an empty string,
        // while a missing field leaves it unset.
        if (has(field)) out = value;
        return true;
    }
    bool flag(const QString& field, bool& out) const
    {
        if (!has(field)) return true;
        // There is no conversion: 1 and "true" are errors.
        if (!object.value(field).isBool()) return fail(field, QStringLiteral("not a bool"));
        out = object.value(field).toBool();
        return true;
    }
    bool date(const QString& field, QDateTime& out, bool required) const
    {
        QString value;
        if (!text(field, value, required)) return false;
        // An optional date that is absent ends here, before its empty text could be rejected as a
        // malformed time.
        if (!has(field)) return true;
        // The form with milliseconds is tried first, then the one without. A time that gives no
        // offset is taken as local time.
        out = QDateTime::fromString(value, Qt::ISODateWithMs);
        if (!out.isValid()) out = QDateTime::fromString(value, Qt::ISODate);
        if (!out.isValid()) return fail(field, QStringLiteral("not an ISO 8601 time"));
        return true;
    }
};

// Checks the syntax only. Whether the top level is an object or an array is left to the callers.
std::optional<QJsonDocument> parseJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const auto document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error) *error = QStringLiteral("not JSON: ") + parseError.errorString();
        return std::nullopt;
    }
    return document;
}

// A calendar type has to be listed here to be accepted; parseDescription rejects other names.
const QList<std::pair<QString, StoredCalendar::Kind>>& kindNames()
{
    static const QList<std::pair<QString, StoredCalendar::Kind>> names{
        {QStringLiteral("local"), StoredCalendar::Kind::local},
        {QStringLiteral("calDAV"), StoredCalendar::Kind::calDAV},
        {QStringLiteral("exchange"), StoredCalendar::Kind::exchange},
        {QStringLiteral("subscription"), StoredCalendar::Kind::subscription},
        {QStringLiteral("birthday"), StoredCalendar::Kind::birthday}};
    return names;
}
}   // namespace

std::optional<SimulatedCalendarStore::Description> SimulatedCalendarStore::parseDescription(const QByteArray& json,
                                                                                            QString* error)
{
    const auto document = parseJson(json, error);
    if (!document) return std::nullopt;
    if (!document->isObject()) {
        if (error) *error = QStringLiteral("the store must be an object");
        return std::nullopt;
    }
    const QJsonObject root = document->object();
    const Reader reader{root, QString(), error};
    Description description;
    // The default goes through the same lookup as a given name, so a description without a status
    // starts as notDetermined.
    QString status = QStringLiteral("notDetermined");
    if (!reader.text(QStringLiteral("status"), status, false)) return std::nullopt;
    const auto statusValue = statusFromName(status);
    if (!statusValue) {
        reader.fail(QStringLiteral("status"), QStringLiteral("unknown status ") + status);
        return std::nullopt;
    }
    description.status = *statusValue;
    if (!reader.flag(QStringLiteral("grantOnRequest"), description.grantOnRequest)) return std::nullopt;
    if (!reader.optionalText(QStringLiteral("alternateCalendar"), description.alternateCalendar)) return std::nullopt;
    if (description.alternateCalendar && *description.alternateCalendar != QLatin1String("chinese")) {
        reader.fail(QStringLiteral("alternateCalendar"), QStringLiteral("only \"chinese\" or null"));
        return std::nullopt;
    }
    const QJsonValue calendars = root.value(QStringLiteral("calendars"));
    // A missing or null list means no calendars, since toArray below turns either into an empty
    // array. Another kind of value is rejected here because toArray would silently empty it as
    // well.
    if (!calendars.isUndefined() && !calendars.isNull() && !calendars.isArray()) {
        reader.fail(QStringLiteral("calendars"), QStringLiteral("not an array"));
        return std::nullopt;
    }
    const QJsonArray list = calendars.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString prefix = QStringLiteral("calendars[%1].").arg(i);
        if (!list.at(i).isObject()) {
            // Written directly because a Reader needs an object, and this entry is not one.
            if (error) *error = QStringLiteral("calendars[%1]: not an object").arg(i);
            return std::nullopt;
        }
        // Kept in a named variable because the reader below holds only a reference to it.
        const QJsonObject object = list.at(i).toObject();
        const Reader entry{object, prefix, error};
        StoredCalendar calendar;
        QString color, type = QStringLiteral("local");
        if (!entry.text(QStringLiteral("id"), calendar.id, true) || !entry.text(QStringLiteral("title"), calendar.title, true)
            || !entry.text(QStringLiteral("color"), color, true) || !entry.text(QStringLiteral("type"), type, false)
            || !entry.flag(QStringLiteral("readOnly"), calendar.readOnly)
            || !entry.text(QStringLiteral("account"), calendar.accountTitle, false))
            return std::nullopt;
        const QColor parsed = QColor::fromString(color);
        // QColor also accepts names and other lengths of hex, so the form is checked separately.
        // "#1e90ff" passes, "red" fails for lack of "#", "#fff" fails on its length and "#zzzzzz"
        // is no valid colour.
        if (!color.startsWith(QLatin1Char('#')) || color.size() != 7 || !parsed.isValid()) {
            entry.fail(QStringLiteral("color"), QStringLiteral("not #rrggbb"));
            return std::nullopt;
        }
        calendar.color = parsed;
        bool known = false;
        for (const auto& [name, kind] : kindNames())
            if (name == type) {
                calendar.kind = kind;
                known = true;
            }
        if (!known) {
            entry.fail(QStringLiteral("type"), QStringLiteral("unknown type ") + type);
            return std::nullopt;
        }
        description.calendars.append(calendar);
    }
    return description;
}

std::optional<QList<StoredEvent>> SimulatedCalendarStore::parseEvents(const QByteArray& json, QString* error)
{
    const auto document = parseJson(json, error);
    if (!document) return std::nullopt;
    if (!document->isArray()) {
        if (error) *error = QStringLiteral("the events must be an array");
        return std::nullopt;
    }
    const QJsonArray list = document->array();
    QList<StoredEvent> events;
    // One bad entry discards the whole list. The index in the prefix tells which entry it was.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString prefix = QStringLiteral("[%1].").arg(i);
        if (!list.at(i).isObject()) {
            if (error) *error = QStringLiteral("[%1]: not an object").arg(i);
            return std::nullopt;
        }
        const QJsonObject object = list.at(i).toObject();
        const Reader entry{object, prefix, error};
        StoredEvent event;
        bool declined = false;
        QString url;
        std::optional<QString> lastModified;
        if (!entry.text(QStringLiteral("id"), event.id, true) || !entry.text(QStringLiteral("calendar"), event.calendarId, true)
            || !entry.text(QStringLiteral("title"), event.title, false)
            || !entry.date(QStringLiteral("start"), event.start, true) || !entry.date(QStringLiteral("end"), event.end, true)
            || !entry.flag(QStringLiteral("allDay"), event.allDay) || !entry.flag(QStringLiteral("recurring"), event.recurring)
            || !entry.optionalText(QStringLiteral("location"), event.placeTitle)
            || !entry.text(QStringLiteral("url"), url, false) || !entry.optionalText(QStringLiteral("notes"), event.notes)
            || !entry.flag(QStringLiteral("cancelled"), event.cancelled) || !entry.flag(QStringLiteral("declined"), declined)
            || !entry.optionalText(QStringLiteral("externalId"), event.externalId))
            return std::nullopt;
        // The required check above catches only a missing id, so "" has to be refused here.
        if (event.id.isEmpty()) {
            entry.fail(QStringLiteral("id"), QStringLiteral("empty"));
            return std::nullopt;
        }
        // The one "location" text fills both fields.
        event.locationText = event.placeTitle;
        if (entry.has(QStringLiteral("lastModified"))) {
            QDateTime modified;
            // Marked as required, although the field is known to be present by now. An absent or
            // null time never gets here and leaves the event's value unset.
            if (!entry.date(QStringLiteral("lastModified"), modified, true)) return std::nullopt;
            event.lastModified = modified;
        }
        if (!url.isEmpty()) event.url = QUrl(url);
        // The flag is recorded as an attendee with the declined status, not as a field of the
        // event.
        if (declined) event.attendees.append({true, StoredEvent::Attendee::Status::declined});
        if (entry.has(QStringLiteral("geo"))) {
            const QJsonArray geo = object.value(QStringLiteral("geo")).toArray();
            // The fallback of 999 lies outside both ranges. A value that is no array becomes an
            // empty one and fails on its size. [52.5, 13.4] is accepted as latitude and longitude,
            // while [95, 10] is refused because a latitude ends at 90.
            const double latitude = geo.at(0).toDouble(999), longitude = geo.at(1).toDouble(999);
            if (geo.size() != 2 || !geo.at(0).isDouble() || !geo.at(1).isDouble() || std::abs(latitude) > 90
                || std::abs(longitude) > 180) {
                entry.fail(QStringLiteral("geo"), QStringLiteral("not [latitude, longitude]"));
                return std::nullopt;
            }
            event.geo = std::make_pair(latitude, longitude);
        }
        if (entry.has(QStringLiteral("organizer"))) {
            const QJsonValue organizer = object.value(QStringLiteral("organizer"));
            if (!organizer.isObject()) {
                entry.fail(QStringLiteral("organizer"), QStringLiteral("not an object"));
                return std::nullopt;
            }
            const QJsonObject organizerObject = organizer.toObject();
            // The longer prefix gives messages such as "[0].organizer.name: not text". Both fields
            // are optional, so an empty organizer object is accepted.
            const Reader organizerReader{organizerObject, prefix + QStringLiteral("organizer."), error};
            if (!organizerReader.optionalText(QStringLiteral("url"), event.organizerUrl)
                || !organizerReader.optionalText(QStringLiteral("name"), event.organizerName))
                return std::nullopt;
        }
        events.append(event);
    }
    return events;
}
