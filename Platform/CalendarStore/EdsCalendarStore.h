#pragma once

#include "Platform/CalendarStore/CalendarStore.h"

#include <QTimeZone>

#include <memory>

// The user's calendars from Evolution Data Server: the source registry for the
// calendars, one calendar client per source for the events of a window (on the
// query's thread), and client views and the registry for changes. Linux has no
// calendar permission: access is not determined until it is asked for once, and
// is granted (and remembered in a consent record) when the service answers.
class EdsCalendarStore final : public CalendarStore {
    Q_OBJECT
public:
    // `consentPath`: the file that records the user's consent.
    explicit EdsCalendarStore(const QString& consentPath);
    ~EdsCalendarStore() override;

    int authorizationStatus() const override;
    void requestFullAccess(std::function<void(bool granted, bool failed)> done) override;
    QList<StoredCalendar> calendars() const override;
    std::unique_ptr<CalendarQuery> makeQuery() const override;

    // One VEVENT of iCalendar text as an occurrence of the calendar `sourceUid`
    // whose own address is `ownAddress` (its DTSTART and DTEND as the instance's).
    static std::optional<StoredEvent> eventFromICalendar(const QByteArray& text, const QString& sourceUid,
                                                         const QString& ownAddress, const QTimeZone& zone);

private:
    void watch();
    struct Private;
    std::unique_ptr<Private> d;
};
