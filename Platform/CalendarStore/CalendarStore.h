#pragma once

#include "Platform/Platform.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// One calendar of the user's calendar store.
struct StoredCalendar {
    enum class Kind { local, calDAV, exchange, subscription, birthday };
    QString id;
    QString title;
    std::optional<QColor> color;
    Kind kind = Kind::local;
    bool readOnly = false;
    QString accountTitle;
    bool operator==(const StoredCalendar&) const = default;
};

// One occurrence of an event as the store reads it, before the model converts it.
struct StoredEvent {
    struct Attendee {
        bool isCurrentUser = false;
        enum class Status { unknown, pending, accepted, declined, tentative } status = Status::unknown;
        bool operator==(const Attendee&) const = default;
    };
    QString id;             // shared by every occurrence of the event
    QString calendarId;
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    bool recurring = false;
    std::optional<QString> locationText;   // the free-text place
    std::optional<QString> placeTitle;     // the structured place's title
    std::optional<std::pair<double, double>> geo;   // latitude, longitude
    std::optional<QUrl> url;
    std::optional<QString> notes;
    bool cancelled = false;
    QList<Attendee> attendees;
    std::optional<QString> externalId;
    std::optional<QDateTime> lastModified;
    std::optional<QString> organizerUrl;
    std::optional<QString> organizerName;
    bool operator==(const StoredEvent&) const = default;
};

// A store object made for one query on a worker thread; it touches nothing of
// the store it came from.
class CalendarQuery {
public:
    virtual ~CalendarQuery() = default;
    virtual QList<StoredCalendar> calendars() = 0;
    // The occurrences of the chosen calendars that overlap [start, end), in the store's order.
    virtual QList<StoredEvent> events(const QDateTime& start, const QDateTime& end, const QSet<QString>& calendarIDs) = 0;
};

// The user's calendars: the access status, the access request, the calendars,
// queries by window and a change signal. Statuses are numbered as the model
// reads them: 0 not determined, 1 restricted, 2 denied, 3 full access, 4 write only.
class CalendarStore : public QObject {
    Q_OBJECT
public:
    enum Status { notDetermined = 0, restricted = 1, denied = 2, fullAccess = 3, writeOnly = 4 };

    static std::unique_ptr<CalendarStore> create(Platform::Mode mode);

    virtual int authorizationStatus() const = 0;
    // Asks for full access; `done(granted, failed)` runs later on the main thread.
    virtual void requestFullAccess(std::function<void(bool granted, bool failed)> done) = 0;
    virtual QList<StoredCalendar> calendars() const = 0;
    // A query object for a worker thread.
    virtual std::unique_ptr<CalendarQuery> makeQuery() const = 0;
    // The alternate calendar the user shows beside the days ("chinese"), if any.
    virtual std::optional<QString> alternateCalendar() const { return std::nullopt; }

    static QString statusName(int status);
    static std::optional<int> statusFromName(const QString& name);

signals:
    void storeChanged();
    // The status changed without a request (the service turned out to be unreachable).
    void authorizationStatusChanged();
};

// In memory and scriptable: what the simulator sets.
class SimulatedCalendarStore final : public CalendarStore {
    Q_OBJECT
public:
    struct Description {
        int status = notDetermined;
        bool grantOnRequest = true;
        std::optional<QString> alternateCalendar;
        QList<StoredCalendar> calendars;
    };

    int authorizationStatus() const override { return m_description.status; }
    void requestFullAccess(std::function<void(bool granted, bool failed)> done) override;
    QList<StoredCalendar> calendars() const override { return m_description.calendars; }
    std::unique_ptr<CalendarQuery> makeQuery() const override;
    std::optional<QString> alternateCalendar() const override { return m_description.alternateCalendar; }

    // Each replaces its part and posts the store's change.
    void setDescription(const Description& description);
    void setEvents(const QList<StoredEvent>& events);
    QList<StoredEvent> storedEvents() const { return m_events; }

    // The simulator's JSON; on a fault, none and `error` names the field (and index).
    static std::optional<Description> parseDescription(const QByteArray& json, QString* error);
    static std::optional<QList<StoredEvent>> parseEvents(const QByteArray& json, QString* error);

private:
    Description m_description;
    QList<StoredEvent> m_events;
};
