// GLib's headers use the word Qt defines as a keyword, so they come first.
#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#pragma pop_macro("signals")

#include "Platform/CalendarStore/EdsCalendarBackend.h"

#include <QColor>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

namespace {
// The store's own category, by name: the module links none of the program's code.
Q_LOGGING_CATEGORY(lcEds, "com.pruvelkaston.Orvane.CalendarStore")

struct GObjectDeleter {
    // The untyped pointer lets one deleter serve all the GObject types used here, from sources and
    // registries to iCalendar times and properties. A GObjectPtr must be given a reference that
    // the caller owns, because it drops exactly one when it goes out of scope.
    void operator()(gpointer object) const
    {
        if (object) g_object_unref(object);
    }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

// A null text becomes a null QString, so values the library may leave out can be passed straight
// in.
QString fromUtf8(const gchar* text) { return text ? QString::fromUtf8(text) : QString(); }

// Null and "" both give nullopt, so a property that is present but blank reads the same as one
// that is absent.
std::optional<QString> nonEmpty(const gchar* text)
{
    if (!text || !*text) return std::nullopt;
    return QString::fromUtf8(text);
}

// A call can fail without filling in its error, so a null one still gives a printable text. The
// error is only read here; callers clear it afterwards.
QString logText(GError* error) { return error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error"); }

// Chooses the kind by the name of the backend that serves the source. The order is free, since no
// name matches two tests; the last two match by prefix, so "ewsfoo" would count as exchange. An
// unlisted or missing name falls through to local.
StoredCalendar::Kind kindOf(ESource* source)
{
    if (!e_source_has_extension(source, E_SOURCE_EXTENSION_CALENDAR)) return StoredCalendar::Kind::local;
    // The calendar extension derives from the selectable extension, which derives from the backend
    // extension, so one object answers for the backend name here and for the color in calendarOf.
    auto* backend = static_cast<ESourceBackend*>(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
    const QString name = fromUtf8(e_source_backend_get_backend_name(backend));
    if (name == QLatin1String("webcal")) return StoredCalendar::Kind::subscription;
    if (name == QLatin1String("contacts")) return StoredCalendar::Kind::birthday;
    if (name == QLatin1String("caldav") || name == QLatin1String("google")) return StoredCalendar::Kind::calDAV;
    if (name.startsWith(QLatin1String("ews")) || name.startsWith(QLatin1String("exchange"))) return StoredCalendar::Kind::exchange;
    return StoredCalendar::Kind::local;
}

StoredCalendar calendarOf(ESourceRegistry* registry, ESource* source)
{
    StoredCalendar calendar;
    calendar.id = fromUtf8(e_source_get_uid(source));
    calendar.title = fromUtf8(e_source_get_display_name(source));
    auto* selectable = static_cast<ESourceSelectable*>(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
    // A missing or unparsable color gives an invalid QColor, and the optional then stays empty
    // instead of holding black.
    const QColor color = QColor::fromString(fromUtf8(e_source_selectable_get_color(selectable)));
    if (color.isValid()) calendar.color = color;
    calendar.kind = kindOf(source);
    // Subscribed and birthday calendars cannot be written; the query asks each client for the truth.
    calendar.readOnly = calendar.kind == StoredCalendar::Kind::subscription || calendar.kind == StoredCalendar::Kind::birthday;
    // A source's parent is the account or group it is listed under. The parent is looked up by its
    // identifier and may not be found, in which case accountTitle stays empty.
    if (const gchar* parentUid = e_source_get_parent(source)) {
        GObjectPtr<ESource> parent(e_source_registry_ref_source(registry, parentUid));
        if (parent) calendar.accountTitle = fromUtf8(e_source_get_display_name(parent.get()));
    }
    return calendar;
}

QList<StoredCalendar> listCalendars(ESourceRegistry* registry)
{
    QList<StoredCalendar> calendars;
    // The list owns its nodes and one reference on each source, hence the full free below. Only
    // enabled sources are named, so a calendar that is switched off appears in neither the list
    // nor a query.
    GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
    for (GList* it = sources; it; it = it->next) calendars.append(calendarOf(registry, E_SOURCE(it->data)));
    g_list_free_full(sources, g_object_unref);
    return calendars;
}

// Turns a library time into a QDateTime in the given zone. A null time gives an invalid result and
// leaves isDate untouched, so callers must initialize that flag. isDate may be null when the
// caller doesn't care.
QDateTime dateTimeOf(ICalTime* time, const QTimeZone& zone, bool* isDate)
{
    if (!time || i_cal_time_is_null_time(time)) return {};
    gint year = 0, month = 0, day = 0;
    i_cal_time_get_date(time, &year, &month, &day);
    if (i_cal_time_is_date(time)) {
        if (isDate) *isDate = true;
        // startOfDay gives the first moment that exists on that date, which matters in zones where
        // a clock change skips midnight.
        return QDate(year, month, day).startOfDay(zone);
    }
    if (isDate) *isDate = false;
    // No zone and not UTC means a floating time: 09:00 stays 09:00 wherever the user is. It must
    // be told apart before the conversion below, which would otherwise read it as UTC.
    ICalTimezone* tz = i_cal_time_get_timezone(time);
    if (!tz && !i_cal_time_is_utc(time)) {
        // A floating time is read in the user's zone.
        gint hour = 0, minute = 0, second = 0;
        i_cal_time_get_time(time, &hour, &minute, &second);
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second), zone);
    }
    // Goes through the absolute instant: 09:00 in a zone two hours ahead of UTC becomes 07:00 UTC,
    // which is then expressed in the user's zone. A UTC time may arrive with a null zone here,
    // which the call reads as UTC.
    return QDateTime::fromSecsSinceEpoch(qint64(i_cal_time_as_timet_with_zone(time, tz)), zone);
}

// Brings addresses to one form so that they can be compared with ==: spaces trimmed, the seven
// characters of a leading "mailto:" cut in any letter case, the rest in lower case.
QString addressOf(const QString& calAddress)
{
    QString address = calAddress.trimmed();
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) address = address.mid(7);
    return address.toLower();
}

// Matching ignores case. An absent value arrives as a null string and ends as unknown, as does any
// value not listed, such as DELEGATED.
StoredEvent::Attendee::Status statusOf(const QString& partstat)
{
    using Status = StoredEvent::Attendee::Status;
    const QString value = partstat.toUpper();
    if (value == QLatin1String("DECLINED")) return Status::declined;
    if (value == QLatin1String("ACCEPTED")) return Status::accepted;
    if (value == QLatin1String("TENTATIVE")) return Status::tentative;
    if (value == QLatin1String("NEEDS-ACTION")) return Status::pending;
    return Status::unknown;
}

// An occurrence's own times; an absent end is the next day for an all-day event, else the start.
void setTimes(StoredEvent& event, ICalTime* start, ICalTime* end, const QTimeZone& zone)
{
    // Stays false when start is null, because dateTimeOf then returns before it writes the flag.
    bool allDay = false;
    event.start = dateTimeOf(start, zone, &allDay);
    event.allDay = allDay;
    event.end = dateTimeOf(end, zone, nullptr);
    // An all-day event on 10 May without an end runs until the start of 11 May, so its end is
    // exclusive. Adding a day to the date rather than 24 hours keeps this right on days when the
    // clocks change. A timed event without an end gets zero length.
    if (!event.end.isValid()) event.end = allDay ? event.start.date().addDays(1).startOfDay(zone) : event.start;
}

// What every occurrence of a component shares: all but the times.
StoredEvent describeComponent(ICalComponent* comp, const QString& sourceUid, const QString& ownAddress)
{
    StoredEvent event;
    const QString uid = fromUtf8(i_cal_component_get_uid(comp));
    // The source is part of the identifier because two calendars may hold the same event. An
    // edited occurrence has the UID of its series, so both get the same id.
    event.id = sourceUid + QLatin1Char('/') + uid;
    event.calendarId = sourceUid;
    event.externalId = uid;
    event.title = fromUtf8(i_cal_component_get_summary(comp));
    event.cancelled = i_cal_component_get_status(comp) == I_CAL_STATUS_CANCELLED;
    event.locationText = nonEmpty(i_cal_component_get_location(comp));
    event.placeTitle = event.locationText;
    event.notes = nonEmpty(i_cal_component_get_description(comp));

    // Each property returned is a new reference, which owned releases at the end of the round. The
    // component keeps the position of the walk itself, so asking for the next property doesn't
    // need the released one.
    for (ICalProperty* property = i_cal_component_get_first_property(comp, I_CAL_ANY_PROPERTY); property;
         property = i_cal_component_get_next_property(comp, I_CAL_ANY_PROPERTY)) {
        GObjectPtr<ICalProperty> owned(property);
        switch (i_cal_property_isa(property)) {
        case I_CAL_RRULE_PROPERTY:
        // A component with a recurrence identifier is one edited occurrence of a series. It has no
        // rule of its own but still counts as recurring.
        case I_CAL_RECURRENCEID_PROPERTY: event.recurring = true; break;
        case I_CAL_GEO_PROPERTY: {
            GObjectPtr<ICalGeo> geo(i_cal_property_get_geo(property));
            if (geo) event.geo = std::make_pair(i_cal_geo_get_lat(geo.get()), i_cal_geo_get_lon(geo.get()));
            break;
        }
        case I_CAL_URL_PROPERTY: {
            const QUrl url(fromUtf8(i_cal_property_get_url(property)));
            if (url.isValid() && !url.isEmpty()) event.url = url;
            break;
        }
        case I_CAL_LASTMODIFIED_PROPERTY: {
            GObjectPtr<ICalTime> modified(i_cal_property_get_lastmodified(property));
            // The time is kept in UTC, unlike the event's own times, since it marks an instant and
            // not a place in the user's day.
            const QDateTime when = dateTimeOf(modified.get(), QTimeZone::utc(), nullptr);
            if (when.isValid()) event.lastModified = when;
            break;
        }
        case I_CAL_ATTENDEE_PROPERTY: {
            // The library hands over a new string for a parameter, so it must be freed here;
            // fromUtf8 has copied it by then. A missing parameter gives null, which g_free
            // accepts.
            gchar* partstat = i_cal_property_get_parameter_as_string(property, "PARTSTAT");
            const QString address = addressOf(fromUtf8(i_cal_property_get_attendee(property)));
            // Without the check for an empty own address, an attendee whose address is missing
            // would equal it and be taken for the user. Both sides go through addressOf, so letter
            // case and the prefix don't matter.
            event.attendees.append({!ownAddress.isEmpty() && address == addressOf(ownAddress), statusOf(fromUtf8(partstat))});
            g_free(partstat);
            break;
        }
        case I_CAL_ORGANIZER_PROPERTY: {
            event.organizerUrl = nonEmpty(i_cal_property_get_organizer(property));
            gchar* name = i_cal_property_get_parameter_as_string(property, "CN");
            event.organizerName = nonEmpty(name);
            g_free(name);
            break;
        }
        default: break;
        }
    }
    return event;
}

// For a component whose times are known and need no expansion. The expansion calls the two steps
// separately, so that the properties are read once per component and only the times once per
// occurrence.
StoredEvent mapComponent(ICalComponent* comp, ICalTime* start, ICalTime* end, const QString& sourceUid,
                         const QString& ownAddress, const QTimeZone& zone)
{
    StoredEvent event = describeComponent(comp, sourceUid, ownAddress);
    setTimes(event, start, end, zone);
    return event;
}

// The occurrences of one component in a window: its texts are shared by every
// occurrence, and a series yields at most maxOccurrencesPerDay a day.
struct Expansion {
    StoredEvent shared;
    QTimeZone zone;
    QSet<qint64> replaced;   // starts (ms) of occurrences an edited occurrence stands in for
    // Counts kept occurrences by their starting day in zone.
    QHash<QDate, int> perDay;
    int dropped = 0;
    // Not owned; the list must outlive the expansion that appends to it.
    QList<StoredEvent>* found = nullptr;
};

// Called by the library for each generated occurrence, with the Expansion as data. It returns TRUE
// even for an occurrence it skips, because FALSE would end the expansion and lose the later ones.
gboolean addOccurrence(ICalComponent*, ICalTime* start, ICalTime* end, gpointer data, GCancellable*, GError**)
{
    auto* expansion = static_cast<Expansion*>(data);
    StoredEvent event = expansion->shared;
    setTimes(event, start, end, expansion->zone);
    // Replaced occurrences are skipped before the count, so they use up none of the day's
    // allowance.
    if (!event.start.isValid() || expansion->replaced.contains(event.start.toMSecsSinceEpoch())) return TRUE;
    // The day is the user's: in a zone two hours ahead of UTC, a start at 23:30 UTC on 4 May
    // counts toward 5 May. A day not seen before enters the hash at 0.
    int& sameDay = expansion->perDay[event.start.toTimeZone(expansion->zone).date()];
    if (sameDay >= EdsCalendarBackend::maxOccurrencesPerDay) {
        // Counted only for the log line. A rule repeating every second offers up to 86,400
        // occurrences a day, and all beyond the limit end here without being stored.
        ++expansion->dropped;
        return TRUE;
    }
    ++sameDay;
    expansion->found->append(event);
    return TRUE;
}

// The instant of the occurrence an edited occurrence replaces, its zone resolved as
// the series' own times are.
std::optional<qint64> recurrenceInstant(ICalComponent* comp, ECalClient* client, const QTimeZone& zone)
{
    GObjectPtr<ICalProperty> property(i_cal_component_get_first_property(comp, I_CAL_RECURRENCEID_PROPERTY));
    if (!property) return std::nullopt;
    GObjectPtr<ICalTime> time(i_cal_property_get_recurrenceid(property.get()));
    if (!time || i_cal_time_is_null_time(time.get())) return std::nullopt;
    // A date or a UTC time needs no zone. Any other time gets the zone its TZID names, or the
    // client's default if there is none or it is unknown. The result must equal the generated
    // start to the millisecond, or the original would show beside its edited copy.
    if (!i_cal_time_is_date(time.get()) && !i_cal_time_is_utc(time.get())) {
        gchar* tzid = i_cal_property_get_parameter_as_string(property.get(), "TZID");
        ICalTimezone* tz = tzid ? e_cal_client_tzlookup_cb(tzid, client, nullptr, nullptr) : nullptr;
        g_free(tzid);
        i_cal_time_set_timezone(time.get(), tz ? tz : e_cal_client_get_default_timezone(client));
    }
    const QDateTime at = dateTimeOf(time.get(), zone, nullptr);
    if (!at.isValid()) return std::nullopt;
    return at.toMSecsSinceEpoch();
}

// The list query names a series once, without its occurrences edited on their
// own: those are asked for by the series' identifier and added to the list.
GSList* withEditedOccurrences(ECalClient* client, GSList* components)
{
    // The UID alone is shared by the whole series, so the recurrence identifier is added to tell
    // its edited occurrences apart.
    const auto instanceKey = [](ICalComponent* comp) {
        gchar* rid = e_cal_util_component_get_recurid_as_string(comp);
        const QString key = fromUtf8(i_cal_component_get_uid(comp)) + QLatin1Char('\n') + fromUtf8(rid);
        g_free(rid);
        return key;
    };
    // Records the edited occurrences the query returned itself, so that none is added a second
    // time and shown twice.
    QSet<QString> listed;
    for (GSList* it = components; it; it = it->next)
        if (e_cal_util_component_is_instance(static_cast<ICalComponent*>(it->data)))
            listed.insert(instanceKey(static_cast<ICalComponent*>(it->data)));
    // A shallow copy: it shares the components and owns only its nodes, which is why it is later
    // freed without releasing the components. The walk covers the original entries and not those
    // prepended on the way.
    GSList* series = g_slist_copy(components);
    for (GSList* it = series; it; it = it->next) {
        auto* comp = static_cast<ICalComponent*>(it->data);
        // Only the series itself is asked about; an edited occurrence or a single event has
        // nothing more to fetch.
        if (e_cal_util_component_is_instance(comp) || !e_cal_util_component_has_recurrences(comp)) continue;
        GSList* all = nullptr;
        GError* error = nullptr;
        if (!e_cal_client_get_objects_for_uid_sync(client, i_cal_component_get_uid(comp), &all, nullptr, &error)) {
            qCWarning(lcEds) << "Cannot read the edited occurrences of a calendar event:" << logText(error);
            g_clear_error(&error);
            // After a failed read the series stays in the list and is expanded by its rule alone.
            continue;
        }
        for (GSList* one = all; one; one = one->next) {
            ICalComponent* instance = e_cal_component_get_icalcomponent(E_CAL_COMPONENT(one->data));
            if (!instance || !e_cal_util_component_is_instance(instance)) continue;
            const QString key = instanceKey(instance);
            if (listed.contains(key)) continue;
            listed.insert(key);
            // The instance belongs to its ECalComponent, which is freed with the list below, so
            // the result needs a copy of its own.
            components = g_slist_prepend(components, i_cal_component_clone(instance));
        }
        g_slist_free_full(all, g_object_unref);
    }
    g_slist_free(series);
    return components;
}

// The occurrences of one calendar's events that overlap [start, end), earliest first.
// Each event is expanded on its own rather than by the library's whole-calendar
// expansion, which copies the full event for every occurrence before handing any
// over: a rule repeating every second would fill memory for a few rows a day.
void collectOccurrences(ECalClient* client, const QString& sourceUid, const QString& ownAddress,
                        const QDateTime& start, const QDateTime& end, const QTimeZone& zone, QList<StoredEvent>& found)
{
    // The quoted letters are literal and the times are converted to UTC first: 09:00 on 10 March
    // 2024, two hours ahead of UTC, becomes 20240310T070000Z.
    const QString format = QStringLiteral("yyyyMMdd'T'HHmmss'Z'");
    const QByteArray query = QStringLiteral("(occur-in-time-range? (make-time \"%1\") (make-time \"%2\"))")
                                 .arg(start.toUTC().toString(format), end.toUTC().toString(format))
                                 .toUtf8();
    GSList* components = nullptr;
    GError* error = nullptr;
    if (!e_cal_client_get_object_list_sync(client, query.constData(), &components, nullptr, &error)) {
        qCWarning(lcEds) << "Cannot read calendar" << sourceUid << ":" << logText(error);
        g_clear_error(&error);
        // An unreadable calendar adds nothing, and found keeps what earlier calendars gave.
        return;
    }
    components = withEditedOccurrences(client, components);
    // Original starts of edited occurrences, by the UID of their series. They are gathered in a
    // pass of their own because a series may stand in the list before its edited occurrences.
    QHash<QString, QSet<qint64>> edited;
    for (GSList* it = components; it; it = it->next) {
        auto* comp = static_cast<ICalComponent*>(it->data);
        if (!e_cal_util_component_is_instance(comp)) continue;
        if (const auto instant = recurrenceInstant(comp, client, zone))
            edited[fromUtf8(i_cal_component_get_uid(comp))].insert(*instant);
    }
    GObjectPtr<ICalTime> from(
        i_cal_time_new_from_timet_with_zone(time_t(start.toSecsSinceEpoch()), 0, i_cal_timezone_get_utc_timezone()));
    GObjectPtr<ICalTime> to(
        i_cal_time_new_from_timet_with_zone(time_t(end.toSecsSinceEpoch()), 0, i_cal_timezone_get_utc_timezone()));
    QList<StoredEvent> occurrences;
    for (GSList* it = components; it; it = it->next) {
        auto* comp = static_cast<ICalComponent*>(it->data);
        const QString uid = fromUtf8(i_cal_component_get_uid(comp));
        Expansion expansion;
        expansion.shared = describeComponent(comp, sourceUid, ownAddress);
        expansion.zone = zone;
        // Only the series gets the set. If just the title of a 09:00 occurrence was edited, its
        // own start is in the set too, and it would otherwise remove itself along with the
        // original.
        if (!e_cal_util_component_is_instance(comp)) expansion.replaced = edited.value(uid);
        expansion.found = &occurrences;
        // An edited occurrence passes through the same call and yields itself if it falls in the
        // window. The callback writes into expansion and occurrences, which live until the call
        // returns.
        if (!e_cal_recur_generate_instances_sync(comp, from.get(), to.get(), addOccurrence, &expansion,
                                                 e_cal_client_tzlookup_cb, client,
                                                 e_cal_client_get_default_timezone(client), nullptr, &error)
            && error) {
            qCWarning(lcEds) << "Cannot expand calendar event" << uid << ":" << logText(error);
            // Also sets the pointer back to null, as the next round passes it to the library
            // again.
            g_clear_error(&error);
        }
        if (expansion.dropped)
            qCInfo(lcEds).nospace().noquote()
                << "Calendar event " << uid << " repeats more than " << EdsCalendarBackend::maxOccurrencesPerDay
                << " times a day; " << expansion.dropped << " occurrences are left out";
    }
    g_slist_free_full(components, g_object_unref);
    // Occurrences with equal starts keep the order in which they were generated. Sorting covers
    // this calendar only; found as a whole runs calendar by calendar.
    std::stable_sort(occurrences.begin(), occurrences.end(),
                     [](const StoredEvent& a, const StoredEvent& b) { return a.start < b.start; });
    found += occurrences;
}

// One query on the fetch's thread: its own registry and one client per chosen calendar.
class EdsQuery final : public CalendarQuery {
public:
    explicit EdsQuery(bool allowed) : m_allowed(allowed) {}
    ~EdsQuery() override
    {
        for (ECalClient* client : std::as_const(m_clients)) g_object_unref(client);
        if (m_registry) g_object_unref(m_registry);
    }

    // calendarOf can only judge by kind whether a calendar is writable. Here each calendar is
    // opened and its client's answer replaces that guess, which stands if the calendar cannot be
    // opened.
    QList<StoredCalendar> calendars() override
    {
        if (!connectRegistry()) return {};
        QList<StoredCalendar> calendars = listCalendars(m_registry);
        for (auto& calendar : calendars)
            if (ECalClient* client = clientFor(calendar.id)) calendar.readOnly = e_client_is_readonly(E_CLIENT(client));
        return calendars;
    }

    QList<StoredEvent> events(const QDateTime& start, const QDateTime& end, const QSet<QString>& calendarIDs) override
    {
        QList<StoredEvent> found;
        if (!connectRegistry()) return found;
        for (const auto& calendar : listCalendars(m_registry)) {
            if (!calendarIDs.contains(calendar.id)) continue;
            ECalClient* client = clientFor(calendar.id);
            if (!client) continue;
            // The property's error is ignored: the address then stays null, ownAddress is empty,
            // and no attendee is marked as the user.
            gchar* address = nullptr;
            e_client_get_backend_property_sync(E_CLIENT(client), E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS, &address,
                                               nullptr, nullptr);
            const QString ownAddress = fromUtf8(address);
            g_free(address);
            collectOccurrences(client, calendar.id, ownAddress, start, end, QTimeZone::systemTimeZone(), found);
        }
        return found;
    }

private:

    // Connects on first use, so the waiting happens in the thread that runs the query and not
    // where the object is made. Both public methods call it first, since clientFor needs the
    // registry.
    bool connectRegistry()
    {
        if (!m_allowed) return false;
        if (m_registry) return true;
        GError* error = nullptr;
        m_registry = e_source_registry_new_sync(nullptr, &error);
        if (!m_registry) {
            qCWarning(lcEds) << "Calendar service unreachable:" << logText(error);
            g_clear_error(&error);
            // Makes later calls on this object return at once instead of waiting for the service
            // and logging again.
            m_allowed = false;
        }
        return m_registry != nullptr;
    }

    // Returns a borrowed pointer that m_clients owns, or null if the source is unknown or cannot
    // be opened.
    ECalClient* clientFor(const QString& uid)
    {
        if (m_clients.contains(uid)) return m_clients.value(uid);
        GObjectPtr<ESource> source(e_source_registry_ref_source(m_registry, uid.toUtf8().constData()));
        ECalClient* client = nullptr;
        if (source) {
            GError* error = nullptr;
            client = E_CAL_CLIENT(e_cal_client_connect_sync(source.get(), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 10, nullptr, &error));
            if (!client) {
                qCWarning(lcEds) << "Cannot open calendar" << uid << ":" << logText(error);
                g_clear_error(&error);
            }
        }
        // A failure is stored as null too, so a calendar that cannot be opened is tried and logged
        // once per query object.
        m_clients.insert(uid, client);
        return client;
    }

    bool m_allowed;
    ESourceRegistry* m_registry = nullptr;
    QHash<QString, ECalClient*> m_clients;
};

// What the registry's callbacks reach: they hold it weakly, so one that arrives
// after the backend is gone finds nothing.
struct State {
    EdsCalendarBackend::Events events;
    ESourceRegistry* registry = nullptr;
    QList<gulong> registrySignals;
    // By calendar identifier; each entry holds one reference on its view.
    QHash<QString, ECalClientView*> views;
    // Shared by the requests for the registry, the clients and the views, so one cancel reaches
    // whichever is still pending.
    GCancellable* cancellable = g_cancellable_new();
};

// Starting and stopping a view wait for the service, so they run on GLib's worker
// threads; the view's signals still arrive on the main loop its client was made on.
// A view only tells of changes: by default it would first hand every event of the
// calendar to the main loop, each read there, which holds the interface for seconds
// with a large calendar. Instead, a started view reports one change, which covers
// whatever changed since the store last read the calendar.
void runOnWorker(ECalClientView* view, bool start, std::weak_ptr<State> owner = {})
{
    // Runs on the main loop once the worker is done. It owns the weak pointer allocated for it and
    // reports the change only if the view started and the backend still exists.
    const GAsyncReadyCallback started = [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
        const bool running = g_task_propagate_boolean(G_TASK(result), nullptr);
        if (const std::shared_ptr<State> state = weak->lock(); state && running) state->events.changed();
    };
    // The task keeps its own reference on the view, so a caller may drop its reference right after
    // asking for a stop. Stopping has no callback and ignores owner.
    GTask* task = start ? g_task_new(view, nullptr, started, new std::weak_ptr<State>(std::move(owner)))
                        : g_task_new(view, nullptr, nullptr, nullptr);
    // The flag travels inside the pointer value itself, so there is nothing to allocate or free.
    g_task_set_task_data(task, GINT_TO_POINTER(start ? 1 : 0), nullptr);
    g_task_run_in_thread(task, [](GTask* task, gpointer source, gpointer data, GCancellable*) {
        GError* error = nullptr;
        if (GPOINTER_TO_INT(data)) {
            // The flags must be set before the start, since they decide what the view sends when
            // it starts. If setting them fails, the view isn't started.
            e_cal_client_view_set_flags(E_CAL_CLIENT_VIEW(source), E_CAL_CLIENT_VIEW_FLAGS_NONE, &error);
            if (!error) e_cal_client_view_start(E_CAL_CLIENT_VIEW(source), &error);
        } else {
            e_cal_client_view_stop(E_CAL_CLIENT_VIEW(source), &error);
        }
        const bool done = error == nullptr;
        if (error) {
            qCWarning(lcEds) << "Calendar change view:" << logText(error);
            g_clear_error(&error);
        }
        g_task_return_boolean(task, done);
    });
    g_object_unref(task);
}

// These two handlers get a plain State pointer, not a weak one. It stays valid because the
// destructor disconnects them before the state is released.
void onRegistryChange(ESourceRegistry*, ESource*, gpointer state) { static_cast<State*>(state)->events.changed(); }
void onObjectsChange(ECalClientView*, gpointer, gpointer state) { static_cast<State*>(state)->events.changed(); }

// Handed from watch to clientReady and on to viewReady; whichever callback ends the chain frees
// it.
struct ViewRequest {
    std::weak_ptr<State> state;
    QString uid;
};

void viewReady(GObject* object, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<ViewRequest> request(static_cast<ViewRequest*>(data));
    GError* error = nullptr;
    ECalClientView* view = nullptr;
    const bool made = e_cal_client_get_view_finish(E_CAL_CLIENT(object), result, &view, &error);
    const std::shared_ptr<State> state = request->state.lock();
    if (!made || !state) {
        // A cancelled request is the normal result of closing the backend, so it isn't logged.
        if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            qCWarning(lcEds) << "Cannot watch calendar" << request->uid << ":" << logText(error);
        g_clear_error(&error);
        // The view may have been made although the backend is gone by now; nobody else would
        // release it.
        if (view) g_object_unref(view);
        return;
    }
    // Connected before the start, so no change can arrive while nobody listens.
    for (const char* signal : {"objects-added", "objects-modified", "objects-removed"})
        g_signal_connect(view, signal, G_CALLBACK(onObjectsChange), state.get());
    runOnWorker(view, true, state);
    // The map takes over the reference that the finish call returned, and the destructor releases
    // it.
    state->views.insert(request->uid, view);
}

void clientReady(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<ViewRequest> request(static_cast<ViewRequest*>(data));
    GError* error = nullptr;
    EClient* client = e_cal_client_connect_finish(result, &error);
    const std::shared_ptr<State> state = request->state.lock();
    if (!client || !state) {
        if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            qCWarning(lcEds) << "Cannot watch calendar" << request->uid << ":" << logText(error);
        g_clear_error(&error);
        if (client) g_object_unref(client);
        return;
    }
    // The expression "#t" matches every event, so a change to any of them is reported. Releasing
    // the request passes its ownership to viewReady.
    e_cal_client_get_view(E_CAL_CLIENT(client), "#t", state->cancellable, viewReady, request.release());
    // The view keeps its client.
    g_object_unref(client);
}

class Backend final : public EdsCalendarBackend {
public:
    ~Backend() override
    {
        // Cancelling comes first, so that pending requests end early. Their callbacks still run
        // later, find the weak pointer expired and release what they were given.
        g_cancellable_cancel(m_state->cancellable);
        for (ECalClientView* view : std::as_const(m_state->views)) {
            // Matching by the data pointer removes all three handlers of a view without storing
            // their ids. It must precede the release of the state they point to.
            g_signal_handlers_disconnect_matched(view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, m_state.get());
            runOnWorker(view, false);
            g_object_unref(view);
        }
        if (m_state->registry) {
            for (gulong id : std::as_const(m_state->registrySignals)) g_signal_handler_disconnect(m_state->registry, id);
            g_object_unref(m_state->registry);
        }
        g_object_unref(m_state->cancellable);
    }

    void connectRegistry(Events events) override
    {
        // Stored before the request, because the callback reports through these functions.
        m_state->events = std::move(events);
        // The registry is reached without waiting: its answer comes back on the main loop.
        e_source_registry_new(m_state->cancellable,
            [](GObject*, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
                GError* error = nullptr;
                ESourceRegistry* registry = e_source_registry_new_finish(result, &error);
                if (const std::shared_ptr<State> state = weak->lock()) {
                    // The registry is stored before the report, so a handler of registryReady can
                    // call calendars or watch straight away.
                    state->registry = registry;
                    state->events.registryReady(registry != nullptr, registry ? QString() : logText(error));
                } else if (registry) {
                    // With the backend gone nobody else owns the new registry, so it is released
                    // here.
                    g_object_unref(registry);
                }
                g_clear_error(&error);
            },
            new std::weak_ptr<State>(m_state));
    }

    // Empty until the registry has arrived. No client is opened, so readOnly is here only the
    // guess made from the kind; a query object gives the checked value.
    QList<StoredCalendar> calendars() const override
    {
        // The registry keeps its sources in memory.
        return m_state->registry ? listCalendars(m_state->registry) : QList<StoredCalendar>();
    }

    std::unique_ptr<CalendarQuery> makeQuery(bool allowed) const override { return std::make_unique<EdsQuery>(allowed); }

    void watch() override
    {
        ESourceRegistry* registry = m_state->registry;
        // Without a registry nothing is watched, so the call belongs after registryReady has
        // reported success.
        if (!registry) return;
        // Changes reach Qt's main loop through GLib's, which Qt's event dispatcher runs.
        for (const char* signal : {"source-added", "source-removed", "source-changed", "source-enabled", "source-disabled"})
            m_state->registrySignals.append(g_signal_connect(registry, signal, G_CALLBACK(onRegistryChange), m_state.get()));
        GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        for (GList* it = sources; it; it = it->next) {
            // The request holds the state weakly, so a slow connection doesn't keep a closed
            // backend's state alive.
            auto* request = new ViewRequest{m_state, fromUtf8(e_source_get_uid(E_SOURCE(it->data)))};
            e_cal_client_connect(E_SOURCE(it->data), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 10, m_state->cancellable, clientReady,
                                 request);
        }
        g_list_free_full(sources, g_object_unref);
    }

    // Accepts a bare event or a component that contains one, and reads only the first event
    // inside. It describes that event with its own start and end; a repeating rule sets the
    // recurring flag but isn't expanded.
    std::optional<StoredEvent> eventFromICalendar(const QByteArray& text, const QString& sourceUid,
                                                  const QString& ownAddress, const QTimeZone& zone) const override
    {
        GObjectPtr<ICalComponent> root(i_cal_component_new_from_string(text.constData()));
        if (!root) return std::nullopt;
        ICalComponent* event = root.get();
        // Declared after root so that it is destroyed first, while the component around it still
        // exists.
        GObjectPtr<ICalComponent> inner;
        if (i_cal_component_isa(event) != I_CAL_VEVENT_COMPONENT) {
            inner.reset(i_cal_component_get_first_component(event, I_CAL_VEVENT_COMPONENT));
            event = inner.get();
        }
        if (!event) return std::nullopt;
        GObjectPtr<ICalTime> start(i_cal_component_get_dtstart(event));
        GObjectPtr<ICalTime> end(i_cal_component_get_dtend(event));
        return mapComponent(event, start.get(), end.get(), sourceUid, ownAddress, zone);
    }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
}   // namespace

// C linkage keeps the name unmangled and the visibility exports it, so the function can be looked
// up by name in the loaded module. The caller owns the returned object and must delete it.
extern "C" __attribute__((visibility("default"))) EdsCalendarBackend* orvaneMakeEdsCalendarBackend()
{
    return new Backend;
}
