#pragma once

#include "Platform/CalendarStore/CalendarStore.h"

#include <QTimeZone>

#include <memory>

struct _ESourceRegistry;
struct _GError;

// The user's calendars from Evolution Data Server: the source registry for the
// calendars, one calendar client per source for the events of a window (on the
// query's thread), and client views and the registry for changes. Linux has no
// calendar permission: access is not determined until it is asked for once, and
// is granted (and remembered in a consent record) when the service answers.
class EdsCalendarStore final : public CalendarStore {
    Q_OBJECT
public:
    // A series yields at most this many occurrences a day (one every five minutes);
    // the views show a few rows a day.
    static constexpr int maxOccurrencesPerDay = 288;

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

    // Until the registry answers: access reads as if it will, requests wait for it.
    bool isConnecting() const;

private:
    void registryReady(_ESourceRegistry* registry, _GError* error);
    void answerRequest(std::function<void(bool granted, bool failed)> done);
    void watch();
    struct Private;
    std::unique_ptr<Private> d;
};
