#pragma once

#include "Platform/CalendarStore/CalendarStore.h"
#include "Platform/CalendarStore/EdsCalendarBackend.h"

#include <QTimeZone>

#include <memory>

// The user's calendars from Evolution Data Server, through the backend module
// (EdsCalendarBackend.h) loaded when the first store is made: the source registry
// for the calendars, one calendar client per source for the events of a window (on
// the query's thread), and client views and the registry for changes. Linux has no
// calendar permission: access is not determined until it is asked for once, and is
// granted (and remembered in a consent record) when the service answers. Without
// the service or its libraries, access reads as restricted and one line says why.
class EdsCalendarStore final : public CalendarStore {
    Q_OBJECT
public:
    static constexpr int maxOccurrencesPerDay = EdsCalendarBackend::maxOccurrencesPerDay;

    // `consentPath`: the file that records the user's consent.
    explicit EdsCalendarStore(const QString& consentPath);
    ~EdsCalendarStore() override;

    int authorizationStatus() const override;
    void requestFullAccess(std::function<void(bool granted, bool failed)> done) override;
    QList<StoredCalendar> calendars() const override;
    std::unique_ptr<CalendarQuery> makeQuery() const override;

    // One VEVENT of iCalendar text as an occurrence of the calendar `sourceUid`
    // whose own address is `ownAddress` (its DTSTART and DTEND as the instance's);
    // none when the text holds no event or the backend cannot be loaded.
    static std::optional<StoredEvent> eventFromICalendar(const QByteArray& text, const QString& sourceUid,
                                                         const QString& ownAddress, const QTimeZone& zone);

    // Until the registry answers: access reads as if it will, requests wait for it.
    bool isConnecting() const;

private:
    void registryReady(bool reached, const QString& error);
    void answerRequest(std::function<void(bool granted, bool failed)> done);
    struct Private;
    std::unique_ptr<Private> d;
};
