#include "Orvane/Calendar/CalendarSteps.h"
#include "Orvane/Calendar/EventConversion.h"
#include "Shared/OutsideText.h"

#include <QGuiApplication>
#include <QTest>

using namespace CalendarRecords;
using namespace CalendarSteps;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
EventModel titled(const QString& title)
{
    EventModel e;
    e.title = title;
    return e;
}

QDateTime local(const QTimeZone& zone, int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), zone);
}
}   // namespace

class CalendarStepsTest : public QObject {
    Q_OBJECT

private slots:
    void colours_data()
    {
        QTest::addColumn<QColor>("given");
        QTest::addColumn<QString>("asset");   // empty: explicit components
        QTest::newRow("rose within six") << QColor(250, 56, 60) << "OrvaneRoseColor";
        QTest::newRow("rose off by seven") << QColor(248, 56, 60) << "";
        QTest::newRow("black") << QColor(0, 0, 0) << "OrvaneStoneColor";
        QTest::newRow("near white") << QColor(250, 250, 250) << "OrvaneStoneBrighterColor";
        QTest::newRow("mid grey passes") << QColor(128, 128, 128) << "";
        QTest::newRow("sky by fractions") << QColor::fromRgbF(0.12f, 0.7f, 0.95f) << "OrvaneSkyColor";
        QTest::newRow("slate") << QColor(130, 149, 175) << "OrvaneSlateColor";
    }
    void colours()
    {
        QFETCH(QColor, given);
        QFETCH(QString, asset);
        const auto color = calendarColor(given);
        if (asset.isEmpty()) {
            QCOMPARE(color.kind, CalendarColor::Kind::rgb);
        } else {
            QCOMPARE(color.kind, CalendarColor::Kind::asset);
            QCOMPARE(color.assetName, asset);
        }
    }

    void darkColoursAreLifted()
    {
        const auto navy = calendarColor(QColor(0, 0, 128));
        QCOMPARE(navy.kind, CalendarColor::Kind::rgb);
        float h, s, v;
        navy.rgb.getHsvF(&h, &s, &v);
        QVERIFY(std::abs(h - 0.6747) < 0.002);
        QVERIFY(std::abs(s - 0.524) < 0.002);
        QVERIFY(std::abs(v - 0.65) < 0.002);
        QCOMPARE(calendarColor(QColor(128, 128, 128)).rgb, QColor(128, 128, 128));
        // Near grey but neither dark nor light enough for the stone assets: lifted for its spread.
        const auto dim = calendarColor(QColor(10, 10, 20));
        QCOMPARE(dim.kind, CalendarColor::Kind::rgb);
        QVERIFY(dim.rgb.valueF() >= 0.649f);
        QCOMPARE(calendarColor(std::nullopt), CalendarColor::accent());
    }

    void signaturesAndDots()
    {
        QCOMPARE(colorSignature(CalendarColor::components(QColor(255, 0, 0))), QStringLiteral("1000:0:0:1000"));
        const CalendarDayIndicator a{"work", CalendarColor::components(QColor(255, 0, 0)), "1000:0:0:1000"};
        const CalendarDayIndicator b{"work", CalendarColor::components(QColor::fromRgbF(1, 0, 0)), "1000:0:0:1000"};
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(relativeLuminance(1, 1, 1), 1.0);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("withoutEmoji");
        QTest::addColumn<QString>("shortTitle");
        QTest::newRow("eighteen whole") << "  Quarterly review  " << "  Quarterly review  " << "Quarterly review";
        QTest::newRow("exactly 18") << "abcdefghijklmnopqr" << "abcdefghijklmnopqr" << "abcdefghijklmnopqr";
        QTest::newRow("19 cut") << "abcdefghijklmnopqrs" << "abcdefghijklmnopqrs" << "abcdefghijklmnopqr...";
        QTest::newRow("emoji only") << "🎉🚀" << "" << "";
        QTest::newRow("flag and spaces stay") << "Trip 🇫🇷 now" << "Trip  now" << "Trip  now";
        QTest::newRow("number sign dropped, digit kept") << "#1 priority" << "1 priority" << "1 priority";
        QTest::newRow("keycap digit kept") << "1️⃣ step" << "1️⃣ step" << "1️⃣ step";
        QTest::newRow("signs") << "Brand™ ©" << "Brand " << "Brand";
    }
    void titles()
    {
        QFETCH(QString, title);
        QFETCH(QString, withoutEmoji);
        QFETCH(QString, shortTitle);
        QCOMPARE(titled(title).titleWithoutEmoji(), withoutEmoji);
        QCOMPARE(titled(title).shortTitle(), shortTitle);
    }

    void occurrencesAreTold()
    {
        EventModel a;
        a.id = "daily";
        a.startDate = QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc());
        a.endDate = a.startDate.addSecs(1800);
        EventModel b = a;
        b.startDate = b.startDate.addDays(1);
        b.endDate = b.endDate.addDays(1);
        QVERIFY(!(a == b));
        QCOMPARE(a.id, b.id);
        QVERIFY(dismissalSignature(a) != dismissalSignature(b));
        EventModel composed = a, decomposed = a;
        composed.title = QString::fromUtf8("Caf\u00e9");
        decomposed.title = QString::fromUtf8("Cafe\u0301");
        QVERIFY(composed == decomposed);
    }

    void meetings_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("type");   // empty: no meeting
        QTest::addColumn<QString>("link");
        QTest::newRow("location before notes") << "https://us02web.zoom.us/j/123" << ""
                                               << "https://meet.google.com/abc-defg-hij" << "zoom"
                                               << "https://us02web.zoom.us/j/123";
        QTest::newRow("zoom other path") << "https://zoom.us/download" << "" << "" << "" << "";
        QTest::newRow("zoommtg any host") << "zoommtg://example.com/join?confno=1" << "" << "" << "zoom"
                                          << "zoommtg://example.com/join?confno=1";
        QTest::newRow("facetime web needs join") << "https://facetime.apple.com/call/x" << "" << "" << "" << "";
        QTest::newRow("facetime web join") << "" << "https://facetime.apple.com/join#v=1" << "" << "facetime"
                                           << "https://facetime.apple.com/join#v=1";
        QTest::newRow("facetime scheme") << "facetime:someone@example.com" << "" << "" << "facetime"
                                         << "facetime:someone@example.com";
        QTest::newRow("meet in capitals, bare") << "MEET.GOOGLE.COM/abc-defg-hij" << "" << "" << "googleMeet"
                                                << "https://meet.google.com/abc-defg-hij";
        QTest::newRow("meet subdomain is not meet") << "https://x.meet.google.com/abc" << "" << "" << "" << "";
        QTest::newRow("spoofed zoom host") << "https://zoom.us.example.net/j/1" << "" << "" << "" << "";
        QTest::newRow("zoom suffix without dot") << "https://evilzoom.us/j/1" << "" << "" << "" << "";
        QTest::newRow("zoom over http") << "http://zoom.us/j/1" << "" << "" << "" << "";
        QTest::newRow("teams subdomain") << "" << "" << "Join: https://gov.teams.microsoft.com/l/meetup-join/1." << "teams"
                                         << "https://gov.teams.microsoft.com/l/meetup-join/1";
        QTest::newRow("earlier webex wins") << "" << "" << "https://acme.webex.com/meet/x then facetime:bob" << "webex"
                                            << "https://acme.webex.com/meet/x";
        QTest::newRow("javascript is no link") << "javascript:alert(1)" << "" << "" << "" << "";
    }
    void meetings()
    {
        QFETCH(QString, location);
        QFETCH(QString, url);
        QFETCH(QString, notes);
        QFETCH(QString, type);
        QFETCH(QString, link);
        const auto found = meeting(location.isEmpty() ? std::nullopt : std::optional(location),
                                   url.isEmpty() ? std::nullopt : std::optional(QUrl(url)),
                                   notes.isEmpty() ? std::nullopt : std::optional(notes));
        if (type.isEmpty()) {
            QVERIFY2(!found, qPrintable(found && found->url ? found->url->toString() : QString()));
            return;
        }
        QVERIFY(found && found->type && found->url);
        QCOMPARE(caseName(*found->type), type);
        QCOMPARE(found->url->toString(), link);
    }

    void joinableSchemesAndTabKeys()
    {
        QVERIFY(isJoinable(QUrl("https://zoom.us/j/1")));
        QVERIFY(isJoinable(QUrl("msteams:/l/meetup-join/1")));
        QVERIFY(!isJoinable(QUrl("file:///etc/passwd")));
        QVERIFY(!isJoinable(QUrl("http://zoom.us/j/1")));
        EventModel e = titled("Sync 🎯");
        e.meeting = EventMeeting{QUrl("https://meet.google.com/abc-defg-hij"), EventMeetingType::googleMeet};
        QCOMPARE(meetingTabKey(e), QStringLiteral("abc-defg-hij"));
        e.meeting = EventMeeting{QUrl("https://meet.google.com"), EventMeetingType::googleMeet};
        QCOMPARE(meetingTabKey(e), QStringLiteral("Sync "));
        // Only the first 64 KiB of a text are searched.
        QVERIFY(findLinks(QString(70000, QLatin1Char(' ')) + "https://zoom.us/j/1").isEmpty());
    }

    void conversion()
    {
        StoredCalendar holidays{"h", "Holidays", QColor(Qt::green), StoredCalendar::Kind::subscription, true, "Subscribed"};
        StoredEvent event;
        event.id = "h/1";
        event.calendarId = "h";
        event.title = "New Year";
        event.start = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
        event.end = event.start.addDays(1);
        event.allDay = true;
        event.externalId = "   ";
        event.placeTitle = "Town hall";
        auto model = EventConversion::eventModel(event, holidays);
        QCOMPARE(model.type, EventType::holiday);
        QVERIFY(model.isHoliday && model.calendar.isHoliday && model.calendar.isSubscription);
        QVERIFY(!model.iCalUID);
        QVERIFY(model.location && model.location->title == QStringLiteral("Town hall") && !model.location->coordinates);

        StoredCalendar birthdays{"b", "Birthdays", QColor(Qt::blue), StoredCalendar::Kind::birthday, true, "Contacts"};
        event.lastModified = QDateTime(QDate(1970, 1, 2), QTime(0, 0), QTimeZone::utc());
        model = EventConversion::eventModel(event, birthdays);
        QCOMPARE(model.type, EventType::holiday);
        QVERIFY(model.isBirthday);

        StoredCalendar work{"w", "Work", QColor(Qt::red), StoredCalendar::Kind::calDAV, false, "ME@EXAMPLE.COM"};
        event.lastModified.reset();
        event.attendees = {{true, StoredEvent::Attendee::Status::accepted}, {true, StoredEvent::Attendee::Status::declined}};
        event.organizerUrl = "mailto:boss@example.com";
        model = EventConversion::eventModel(event, work);
        QCOMPARE(model.type, EventType::regular);
        QVERIFY(model.isDeclined);
        QCOMPARE(model.accountEmail, std::optional<QString>("me@example.com"));
        QCOMPARE(accountEmail("Work", std::optional<QString>("mailto:Boss@Example.com"), std::nullopt),
                 std::optional<QString>("boss@example.com"));
        QCOMPARE(accountEmail("Work", std::nullopt, std::optional<QString>("x@y.org")), std::optional<QString>("x@y.org"));
        QCOMPARE(accountEmail("Work", std::nullopt, std::nullopt), std::nullopt);

        // Texts of an event are outside text: cut, and unable to reorder what is shown.
        event.title = QStringLiteral("\u202E") + QString(100'000, u't');
        event.placeTitle = QString(100'000, u'p') + QStringLiteral("\u202E");
        work.title = QStringLiteral("\u202EkroW");
        model = EventConversion::eventModel(event, work);
        QCOMPARE(model.title, QString(OutsideText::maximumLength - 1, u't'));
        QCOMPARE(model.location->title, QString(OutsideText::maximumLength, u'p'));
        QCOMPARE(model.calendar.title, QStringLiteral("kroW"));

        // An end before the start is an event of no length, not a day that runs backwards.
        event.allDay = false;
        event.start = QDateTime(QDate(2026, 1, 5), QTime(15, 0), QTimeZone::utc());
        event.end = event.start.addSecs(-3600);
        model = EventConversion::eventModel(event, work);
        QCOMPARE(model.endDate, model.startDate);

        const auto listed = EventConversion::availableCalendars({holidays, work, birthdays});
        QCOMPARE(listed.first().id, QStringLiteral("w"));
        QVERIFY(listed.last().isBirthday && !listed.last().isHoliday);
    }

    void fetchWindows_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("end");
        QTest::newRow("10 March") << QDate(2026, 3, 10) << QDate(2026, 4, 2);
        QTest::newRow("25 March") << QDate(2026, 3, 25) << QDate(2026, 4, 2);
        QTest::newRow("28 March") << QDate(2026, 3, 28) << QDate(2026, 4, 5);
    }
    void fetchWindows()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, end);
        const QTimeZone zone("Europe/Berlin");
        const auto window = fetchWindow(QDateTime(today, QTime(14, 0), zone), zone);
        QVERIFY(window);
        QCOMPARE(window->first, QDateTime(QDate(2026, 3, 1), QTime(0, 0), zone));
        QCOMPARE(window->second, QDateTime(end, QTime(0, 0), zone));
    }

    void displayModes()
    {
        const auto caches = calendarIDCaches({"a", "b", "c", "d", "e"}, {"e"},
                                             {{"a", "liveActivity"}, {"b", "expandedView"}, {"c", "Both"}});
        QCOMPARE(caches.liveActivity, (QSet<QString>{"a", "c", "d"}));
        QCOMPARE(caches.expandedView, (QSet<QString>{"b", "c", "d"}));
        QCOMPARE(caches.included, (QSet<QString>{"a", "b", "c", "d"}));
    }

    void ticks_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("tick");
        QTest::newRow("an hour") << 3600.0 << 60.0;
        QTest::newRow("125.4") << 125.4 << 5.4;
        QTest::newRow("61") << 61.0 << 1.0;
        QTest::newRow("quarter second") << 0.25 << 0.25;
        QTest::newRow("zero") << 0.0 << 1.0;
        QTest::newRow("301") << 301.0 << 1.0;
    }
    void ticks()
    {
        QFETCH(double, left);
        QFETCH(double, tick);
        QVERIFY(std::abs(nextTickInterval(left) - tick) < 1e-9);
    }

    void signatures()
    {
        EventModel e;
        e.id = "X";
        e.startDate = QDateTime::fromMSecsSinceEpoch(60000, QTimeZone::utc());
        e.endDate = QDateTime::fromMSecsSinceEpoch(90500, QTimeZone::utc());
        QCOMPARE(dismissalSignature(e), QStringLiteral("X|60.0|90.5"));
        QCOMPARE(timeToLeaveSignature(e, TransportType::drive, 10, 8), QStringLiteral("X|60.0|0.0,0.0|drive|10.0|8.0"));
    }

    void progressSteps()
    {
        QVERIFY(progressChanged(std::nullopt, 0.0));
        QVERIFY(!progressChanged(0.500, 0.505));
        QVERIFY(progressChanged(0.500, 0.510));
        QVERIFY(progressChanged(0.510, 0.500));
    }

    void timeToLeaveDurations_data()
    {
        QTest::addColumn<double>("toStart");
        QTest::addColumn<double>("shown");   // -1: none
        QTest::newRow("12 s") << 12.0 << -1.0;
        QTest::newRow("13 s") << 13.0 << 4.0;
        QTest::newRow("20 s") << 20.0 << 8.0;
        QTest::newRow("an hour") << 3600.0 << 8.0;
    }
    void timeToLeaveDurations()
    {
        QFETCH(double, toStart);
        QFETCH(double, shown);
        const auto duration = timeToLeaveDisplayDuration(toStart, 8.0);
        QCOMPARE(duration.value_or(-1.0), shown);
    }

    void allDayPieces()
    {
        const QTimeZone zone("Europe/Berlin");
        const DayRange january{QDate(2026, 1, 1), QDate(2026, 1, 31)};
        EventModel e;
        e.id = "trip";
        e.isAllDay = true;
        e.startDate = local(zone, 2026, 1, 5);
        for (const auto& end : {local(zone, 2026, 1, 8), local(zone, 2026, 1, 7, 23, 59).addSecs(59)}) {
            e.endDate = end;
            const auto pieces = dayOccurrences(e, zone, january);
            QCOMPARE(pieces.size(), 3);
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(pieces[i].startDate, local(zone, 2026, 1, 5 + i));
                QCOMPARE(pieces[i].endDate, local(zone, 2026, 1, 6 + i));
                QCOMPARE(pieces[i].recurrenceStartDate, std::optional(local(zone, 2026, 1, 5)));
                QCOMPARE(pieces[i].id, QStringLiteral("trip"));
            }
        }
        e.endDate = local(zone, 2026, 1, 6);
        QCOMPARE(dayOccurrences(e, zone, january), QList<EventModel>{e});
        e.endDate = e.startDate;
        QCOMPARE(dayOccurrences(e, zone, january), QList<EventModel>{e});
    }

    // Only the days in view are cut out, however long the event: one from year 1 to
    // 9999 gives the week asked for, at once.
    void piecesOnlyOnTheDaysInView_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QList<QDate>>("days");   // the pieces' start days within 5 to 11 January 2026
        const QTimeZone utc = QTimeZone::utc();
        const QDateTime year1(QDate(1, 1, 1), QTime(0, 0), utc);
        const QDateTime year9999(QDate(9999, 12, 31), QTime(0, 0), utc);
        QList<QDate> week;
        for (int d = 5; d <= 11; ++d) week << QDate(2026, 1, d);
        QTest::newRow("all day, centuries") << year1 << year9999 << true << week;
        QTest::newRow("all day, ends inside") << year1 << local(utc, 2026, 1, 7) << true
                                              << QList<QDate>{QDate(2026, 1, 5), QDate(2026, 1, 6)};
        QTest::newRow("all day, starts inside") << local(utc, 2026, 1, 10) << year9999 << true
                                                << QList<QDate>{QDate(2026, 1, 10), QDate(2026, 1, 11)};
        QTest::newRow("all day, before") << year1 << local(utc, 2026, 1, 5) << true << QList<QDate>{};
        QTest::newRow("one day after") << local(utc, 2026, 1, 12) << local(utc, 2026, 1, 13) << true << QList<QDate>{};
        QTest::newRow("timed, centuries") << year1 << year9999 << false << QList<QDate>{};
        QTest::newRow("overnight into the first day") << local(utc, 2026, 1, 4, 22) << local(utc, 2026, 1, 5, 1) << false
                                                      << QList<QDate>{QDate(2026, 1, 5)};
        QTest::newRow("overnight out of the last day") << local(utc, 2026, 1, 11, 22) << local(utc, 2026, 1, 12, 1)
                                                       << false << QList<QDate>{QDate(2026, 1, 11)};
    }
    void piecesOnlyOnTheDaysInView()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, allDay);
        QFETCH(QList<QDate>, days);
        const QTimeZone utc = QTimeZone::utc();
        EventModel e;
        e.id = "long";
        e.isAllDay = allDay;
        e.startDate = start;
        e.endDate = end;
        QList<QDate> starts;
        for (const auto& piece : dayOccurrences(e, utc, {QDate(2026, 1, 5), QDate(2026, 1, 11)}))
            starts << piece.startDate.toTimeZone(utc).date();
        QCOMPARE(starts, days);
    }

    void daysInView()
    {
        QCOMPARE(agendaDays(QDate(2026, 1, 28)), (DayRange{QDate(2026, 1, 28), QDate(2026, 2, 4)}));
        QCOMPARE(monthDays(QDate(2028, 2, 17)), (DayRange{QDate(2028, 2, 1), QDate(2028, 2, 29)}));
    }

    void piecesAcrossDaylightSaving()
    {
        const QTimeZone zone("Europe/Berlin");   // clocks go forward on 29 March 2026
        EventModel e;
        e.isAllDay = true;
        e.startDate = local(zone, 2026, 3, 28);
        e.endDate = local(zone, 2026, 3, 31);
        const auto pieces = dayOccurrences(e, zone, monthDays(QDate(2026, 3, 1)));
        QCOMPARE(pieces.size(), 3);
        QCOMPARE(pieces[1].startDate.toTimeZone(zone).time(), QTime(0, 0));
        QCOMPARE(pieces[1].startDate.secsTo(pieces[1].endDate), 23 * 3600);
    }

    void overnightPieces()
    {
        const QTimeZone zone = QTimeZone::utc();
        const DayRange january = monthDays(QDate(2026, 1, 1));
        EventModel e;
        e.startDate = local(zone, 2026, 1, 5, 22);
        e.endDate = local(zone, 2026, 1, 6, 1);
        auto pieces = dayOccurrences(e, zone, january);
        QCOMPARE(pieces.size(), 2);
        QCOMPARE(pieces[0].timeLabelStyle, EventModel::TimeLabelStyle::startOnly);
        QCOMPARE(pieces[0].endDate, local(zone, 2026, 1, 6));
        QCOMPARE(pieces[1].timeLabelStyle, EventModel::TimeLabelStyle::endsOnly);
        QCOMPARE(pieces[1].startDate, local(zone, 2026, 1, 6));
        e.endDate = local(zone, 2026, 1, 6);
        QCOMPARE(dayOccurrences(e, zone, january).size(), 1);
        e.startDate = local(zone, 2026, 1, 5, 10);
        e.endDate = local(zone, 2026, 1, 7, 10);
        QCOMPARE(dayOccurrences(e, zone, january), QList<EventModel>{e});
    }

    void entriesOfOneDay()
    {
        const QTimeZone zone = QTimeZone::utc();
        const QDateTime now = local(zone, 2026, 1, 5, 12);
        const auto entry = [&](const QString& id, QDateTime start, QDateTime end, bool allDay = false) {
            EventModel e;
            e.id = id;
            e.startDate = start;
            e.endDate = end;
            e.isAllDay = allDay;
            return e;
        };
        const QList<EventModel> entries{
            entry("over", local(zone, 2026, 1, 5, 9), local(zone, 2026, 1, 5, 10)),
            entry("running", local(zone, 2026, 1, 5, 11), local(zone, 2026, 1, 5, 13)),
            entry("later", local(zone, 2026, 1, 5, 12, 30), local(zone, 2026, 1, 5, 13)),
            entry("allDay", local(zone, 2026, 1, 5), local(zone, 2026, 1, 6), true),
            entry("lastNight", local(zone, 2026, 1, 5), local(zone, 2026, 1, 5, 1)),
            entry("yesterday", local(zone, 2026, 1, 4, 9), local(zone, 2026, 1, 4, 10)),
        };
        QStringList ids;
        for (const auto& e : occurrencesOnDay(now, zone, entries, now)) ids << e.id;
        QCOMPARE(ids, (QStringList{"running", "later", "allDay"}));
        ids.clear();
        for (const auto& e : occurrencesOnDay(now.addDays(-1), zone, entries, now)) ids << e.id;
        QCOMPARE(ids, QStringList{"yesterday"});
    }
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    CalendarStepsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "CalendarStepsTest.moc"
