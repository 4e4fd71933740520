#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#pragma pop_macro("signals")

#include "Platform/CalendarStore/EdsCalendarStore.h"
#include "Runtime/Scheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QByteArray meeting = R"(BEGIN:VCALENDAR
VERSION:2.0
BEGIN:VTIMEZONE
TZID:Europe/Berlin
BEGIN:STANDARD
DTSTART:19701025T030000
RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU
TZOFFSETFROM:+0200
TZOFFSETTO:+0100
END:STANDARD
BEGIN:DAYLIGHT
DTSTART:19700329T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU
TZOFFSETFROM:+0100
TZOFFSETTO:+0200
END:DAYLIGHT
END:VTIMEZONE
BEGIN:VEVENT
UID:abc-123
SUMMARY:Planning
DTSTART;TZID=Europe/Berlin:20260105T100000
DTEND;TZID=Europe/Berlin:20260105T110000
RRULE:FREQ=WEEKLY
STATUS:CANCELLED
LAST-MODIFIED:19790101T000000Z
LOCATION:Office
GEO:52.5;13.4
URL:https://zoom.us/j/99
DESCRIPTION:Agenda inside
ORGANIZER;CN=Boss:mailto:boss@example.com
ATTENDEE;PARTSTAT=ACCEPTED:mailto:other@example.com
ATTENDEE;PARTSTAT=DECLINED:mailto:Me@Example.com
END:VEVENT
END:VCALENDAR
)";

const QByteArray holiday = R"(BEGIN:VEVENT
UID:day-off
SUMMARY:Day off
DTSTART;VALUE=DATE:20260106
DTEND;VALUE=DATE:20260107
ATTENDEE;PARTSTAT=DECLINED:mailto:someone@example.com
END:VEVENT
)";
}   // namespace

class EdsCalendarStoreTest : public QObject {
    Q_OBJECT

private slots:
    void mapsACalendarComponent()
    {
        const QTimeZone zone("Europe/Berlin");
        const auto event = EdsCalendarStore::eventFromICalendar(meeting, "work", "me@example.com", zone);
        QVERIFY(event);
        QCOMPARE(event->id, QStringLiteral("work/abc-123"));
        QCOMPARE(event->externalId, std::optional<QString>("abc-123"));
        QCOMPARE(event->title, QStringLiteral("Planning"));
        QCOMPARE(event->start, QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc()));
        QCOMPARE(event->end, QDateTime(QDate(2026, 1, 5), QTime(10, 0), QTimeZone::utc()));
        QVERIFY(!event->allDay);
        QVERIFY(event->recurring);
        QVERIFY(event->cancelled);
        QCOMPARE(event->lastModified, std::optional(QDateTime(QDate(1979, 1, 1), QTime(0, 0), QTimeZone::utc())));
        QCOMPARE(event->placeTitle, std::optional<QString>("Office"));
        QCOMPARE(event->geo, std::optional(std::make_pair(52.5, 13.4)));
        QCOMPARE(event->url, std::optional(QUrl("https://zoom.us/j/99")));
        QCOMPARE(event->notes, std::optional<QString>("Agenda inside"));
        QCOMPARE(event->organizerName, std::optional<QString>("Boss"));
        QCOMPARE(event->organizerUrl, std::optional<QString>("mailto:boss@example.com"));
        QCOMPARE(event->attendees.size(), 2);
        QVERIFY(!event->attendees[0].isCurrentUser);
        QVERIFY(event->attendees[1].isCurrentUser);
        QCOMPARE(event->attendees[1].status, StoredEvent::Attendee::Status::declined);

        const auto day = EdsCalendarStore::eventFromICalendar(holiday, "h", "", zone);
        QVERIFY(day && day->allDay && !day->recurring && !day->cancelled);
        QCOMPARE(day->start, QDate(2026, 1, 6).startOfDay(zone));
        QCOMPARE(day->end, QDate(2026, 1, 7).startOfDay(zone));
        // Without the calendar's own address nobody is the current user.
        QVERIFY(!day->attendees.first().isCurrentUser);

        QVERIFY(!EdsCalendarStore::eventFromICalendar("not a calendar", "x", "", zone));
    }

    void anAbsentServiceFailsSoftWithoutWaiting()
    {
        if (qEnvironmentVariableIsSet("ORVANE_PRIVATE_EDS")) QSKIP("runs where no calendar service can be reached");
        QTemporaryDir dir;
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("no-bus").toUtf8());
        ManualScheduler scheduler;
        scheduler.setDrainPostsOnEventLoop(true);
        Scheduler::setMain(&scheduler);
        QFile consent(dir.filePath("consent"));
        QVERIFY(consent.open(QIODevice::WriteOnly));
        consent.close();
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("No calendar service.*calendars stay empty"));
        EdsCalendarStore store(consent.fileName());
        // Construction returns before the service answers; access reads as recorded meanwhile.
        QVERIFY(store.isConnecting());
        QCOMPARE(store.authorizationStatus(), int(CalendarStore::fullAccess));
        QSignalSpy statusChanged(&store, &CalendarStore::authorizationStatusChanged);
        std::optional<bool> granted;
        store.requestFullAccess([&](bool g, bool) { granted = g; });
        QTRY_VERIFY_WITH_TIMEOUT(granted.has_value(), 15000);
        QVERIFY(!*granted);
        QVERIFY(!store.isConnecting());
        QCOMPARE(statusChanged.count(), 1);
        QCOMPARE(store.authorizationStatus(), int(CalendarStore::restricted));
        QVERIFY(store.calendars().isEmpty());
        QVERIFY(store.makeQuery()->events(QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc().addDays(1), {"x"})
                    .isEmpty());
        Scheduler::setMain(nullptr);
    }

    void readsAPrivateService()
    {
        if (!qEnvironmentVariableIsSet("ORVANE_PRIVATE_EDS"))
            QSKIP("needs a private session bus with Evolution Data Server (the ctest entry EdsCalendarStorePrivate)");
        ManualScheduler scheduler;
        scheduler.setDrainPostsOnEventLoop(true);
        Scheduler::setMain(&scheduler);
        QTemporaryDir dir;
        EdsCalendarStore store(dir.filePath("consent"));
        QTRY_VERIFY_WITH_TIMEOUT(!store.isConnecting(), 30000);
        if (store.authorizationStatus() == CalendarStore::restricted)
            QSKIP("Evolution Data Server could not be started on the private bus");
        QCOMPARE(store.authorizationStatus(), int(CalendarStore::notDetermined));
        QVERIFY(store.calendars().isEmpty());   // nothing is read before consent
        std::optional<bool> granted;
        store.requestFullAccess([&](bool g, bool) { granted = g; });
        QTRY_VERIFY(granted.has_value());
        QVERIFY(*granted);
        QCOMPARE(store.authorizationStatus(), int(CalendarStore::fullAccess));
        const auto calendars = store.calendars();
        QVERIFY(!calendars.isEmpty());
        // The service's own personal calendar (the birthdays calendar beside it cannot be written).
        QString personal;
        for (const auto& calendar : calendars)
            if (calendar.kind == StoredCalendar::Kind::local) personal = calendar.id;
        QVERIFY(!personal.isEmpty());

        // Write an event as another program would, through its own client.
        GError* error = nullptr;
        ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
        QVERIFY(registry);
        ESource* source = e_source_registry_ref_source(registry, personal.toUtf8().constData());
        auto* client = E_CAL_CLIENT(e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 30, nullptr, &error));
        QVERIFY2(client, error ? error->message : "no client");
        QSignalSpy changed(&store, &CalendarStore::storeChanged);
        const QByteArray weekly = "BEGIN:VEVENT\nUID:weekly-1\nSUMMARY:Review\nDTSTART:20260105T090000Z\n"
                                  "DTEND:20260105T093000Z\nRRULE:FREQ=WEEKLY;COUNT=3\nEND:VEVENT\n";
        ICalComponent* component = i_cal_component_new_from_string(weekly.constData());
        gchar* uid = nullptr;
        QVERIFY2(e_cal_client_create_object_sync(client, component, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error),
                 error ? error->message : "");
        g_free(uid);
        g_object_unref(component);

        auto query = store.makeQuery();
        const auto events = query->events(QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()),
                                          QDateTime(QDate(2026, 2, 1), QTime(0, 0), QTimeZone::utc()), {personal});
        QCOMPARE(events.size(), 3);
        for (const auto& event : events) {
            QCOMPARE(event.id, personal + "/weekly-1");
            QVERIFY(event.recurring);
        }
        QCOMPARE(events[1].start, QDateTime(QDate(2026, 1, 12), QTime(9, 0), QTimeZone::utc()));
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 15000);

        // One occurrence edited on its own stands in for the one its series makes.
        const QByteArray moved = "BEGIN:VEVENT\nUID:weekly-1\nRECURRENCE-ID:20260112T090000Z\nSUMMARY:Moved\n"
                                 "DTSTART:20260112T100000Z\nDTEND:20260112T103000Z\nEND:VEVENT\n";
        component = i_cal_component_new_from_string(moved.constData());
        QVERIFY2(e_cal_client_modify_object_sync(client, component, E_CAL_OBJ_MOD_THIS, E_CAL_OPERATION_FLAG_NONE, nullptr,
                                                 &error),
                 error ? error->message : "");
        g_object_unref(component);
        // A series every minute yields at most its bound a day, however many the rule makes.
        const QByteArray everyMinute = "BEGIN:VEVENT\nUID:minutely-1\nSUMMARY:Tick\nDTSTART:20260101T000000Z\n"
                                       "DTEND:20260101T000030Z\nRRULE:FREQ=MINUTELY\nEND:VEVENT\n";
        component = i_cal_component_new_from_string(everyMinute.constData());
        QVERIFY2(e_cal_client_create_object_sync(client, component, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error),
                 error ? error->message : "");
        g_free(uid);
        g_object_unref(component);

        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("minutely-1 repeats more than 288 times a day"));
        const auto day = store.makeQuery()->events(QDateTime(QDate(2026, 1, 12), QTime(0, 0), QTimeZone::utc()),
                                                   QDateTime(QDate(2026, 1, 13), QTime(0, 0), QTimeZone::utc()), {personal});
        QList<StoredEvent> ticks, reviews;
        for (const auto& event : day) (event.id.endsWith("/minutely-1") ? ticks : reviews).append(event);
        QCOMPARE(int(ticks.size()), EdsCalendarStore::maxOccurrencesPerDay);
        QCOMPARE(ticks.first().start, QDateTime(QDate(2026, 1, 12), QTime(0, 0), QTimeZone::utc()));
        QCOMPARE(ticks.first().title, QStringLiteral("Tick"));
        QCOMPARE(reviews.size(), 1);
        QCOMPARE(reviews.first().title, QStringLiteral("Moved"));
        QCOMPARE(reviews.first().start, QDateTime(QDate(2026, 1, 12), QTime(10, 0), QTimeZone::utc()));
        g_object_unref(client);
        g_object_unref(source);
        g_object_unref(registry);
        Scheduler::setMain(nullptr);
    }
};

QTEST_GUILESS_MAIN(EdsCalendarStoreTest)
#include "EdsCalendarStoreTest.moc"
