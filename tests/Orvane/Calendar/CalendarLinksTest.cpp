#include "Orvane/Calendar/CalendarScene.h"
#include "Orvane/Calendar/PreferredCalendarApp.h"

#include <QTest>
#include <QUrlQuery>

using Kind = PreferredCalendarApp::Kind;
using EventModel = CalendarRecords::EventModel;

namespace {
// An opener that refuses everything, as when no application takes a scheme.
class RefusingUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override
    {
        asked.append(url);
        return false;
    }
    QList<QUrl> asked;
};

EventModel makeEvent(const QString& id, const QDateTime& start, const QDateTime& end)
{
    EventModel e;
    e.id = id;
    e.title = QStringLiteral("Planning");
    e.startDate = start;
    e.endDate = end;
    return e;
}

QDateTime utc(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc());
}

QList<std::pair<QString, QString>> items(const QUrl& url)
{
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}
}   // namespace

class CalendarLinksTest : public QObject {
    Q_OBJECT

private slots:
    void classifiesTheDefaultHandler_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<int>("kind");
        QTest::newRow("calendar") << "com.apple.iCal" << int(Kind::calendar);
        QTest::newRow("calendar in lower case is another app") << "com.apple.ical" << int(Kind::otherApp);
        QTest::newRow("fantastical with a version") << "com.flexibits.fantastical2.mac" << int(Kind::fantastical);
        QTest::newRow("fantastical letter case counts") << "com.Flexibits.fantastical" << int(Kind::otherApp);
        QTest::newRow("cron in any case") << "com.CRON.electron" << int(Kind::notionCalendar);
        QTest::newRow("notion calendar") << "so.Notion.Calendar.app" << int(Kind::notionCalendar);
        // Calendar and Fantastical are tested first, whatever their names contain.
        QTest::newRow("fantastical before cron") << "com.flexibits.fantastical.cron" << int(Kind::fantastical);
        QTest::newRow("a linux calendar") << "org.gnome.Calendar" << int(Kind::otherApp);
    }
    void classifiesTheDefaultHandler()
    {
        QFETCH(QString, identifier);
        QFETCH(int, kind);
        const auto app = PreferredCalendarApp::classify(identifier);
        QCOMPARE(int(app.kind), kind);
        const bool carriesIdentifier = app.kind == Kind::notionCalendar || app.kind == Kind::otherApp;
        QCOMPARE(app.bundleIdentifier, carriesIdentifier ? identifier : QString());
        QCOMPARE(int(PreferredCalendarApp::classify(std::nullopt).kind), int(Kind::none));
    }

    void preferredAppReadsWebcalThenIcal()
    {
        CalendarScene s;
        s.make();
        QCOMPARE(int(s.calendar->preferredCalendarApp().kind), int(Kind::none));
        QVERIFY(!s.calendar->openInCalendarMenuTitle());
        s.applications.setDefaultHandler("ical", QStringLiteral("com.apple.iCal"));
        QCOMPARE(int(s.calendar->preferredCalendarApp().kind), int(Kind::calendar));
        QCOMPARE(*s.calendar->openInCalendarMenuIcon(), QStringLiteral("CalendarAppIcon18x18"));
        s.applications.setDefaultHandler("webcal", QStringLiteral("org.gnome.Evolution"));
        QCOMPARE(s.calendar->preferredCalendarApp(), (PreferredCalendarApp{Kind::otherApp, "org.gnome.Evolution"}));
        QVERIFY(!s.calendar->openInCalendarMenuTitle());
        QVERIFY(!s.calendar->openInCalendarMenuIcon());
    }

    void calendarLinks_data()
    {
        QTest::addColumn<bool>("recurring");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("link");
        QTest::newRow("one-off") << false << false << "UTC" << "ical://ekevent/E%2F1%3Fx?method=show";
        QTest::newRow("recurring in UTC") << true << false << "Asia/Tokyo"
                                          << "ical://ekevent/20250115T143000Z/E%2F1%3Fx?method=show";
        // The all-day occurrence keeps the calendar's zone (Tokyo is already on the 16th), and its "Z".
        QTest::newRow("recurring all-day") << true << true << "Asia/Tokyo"
                                           << "ical://ekevent/20250115T233000Z/E%2F1%3Fx?method=show";
    }
    void calendarLinks()
    {
        QFETCH(bool, recurring);
        QFETCH(bool, allDay);
        QFETCH(QString, zone);
        QFETCH(QString, link);
        CalendarScene s;
        s.clock.setTimeZone(QTimeZone(zone.toLatin1()));
        s.make();
        auto e = makeEvent(QStringLiteral("E/1?x"), utc(2025, 1, 10, 14, 30), utc(2025, 1, 10, 15, 30));
        e.hasRecurrenceRules = recurring;
        e.isAllDay = allDay;
        e.recurrenceStartDate = utc(2025, 1, 15, 14, 30);
        s.calendar->openInCalendarApp(e);
        QCOMPARE(s.urls.opened.size(), 1);
        QCOMPARE(s.urls.opened.first().toString(QUrl::FullyEncoded), link);
    }

    void machineDatesIgnoreTheUsersCalendarAndDigits()
    {
        const QLocale before;
        for (const QLocale& locale : {QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Thai, QLocale::Thailand),
                                      QLocale(QLocale::Persian, QLocale::Iran)}) {
            QLocale::setDefault(locale);
            CalendarScene s;
            s.make();
            auto e = makeEvent(QStringLiteral("r"), utc(2025, 1, 15, 14, 30), utc(2025, 1, 15, 15, 0));
            e.hasRecurrenceRules = true;
            s.calendar->openInCalendarApp(e);
            s.calendar->openInFantastical(e);
            QCOMPARE(s.urls.opened.value(0).toString(), QStringLiteral("ical://ekevent/20250115T143000Z/r?method=show"));
            QCOMPARE(s.urls.opened.value(1).toString(), QStringLiteral("x-fantastical3://show?date=2025-01-15"));
        }
        QLocale::setDefault(before);
    }

    void fantasticalShowsTheOccurrenceDayOrLaunchesTheCalendarApp()
    {
        CalendarScene s;
        s.clock.setTimeZone(QTimeZone("America/New_York"));
        s.make();
        auto e = makeEvent(QStringLiteral("f"), utc(2025, 1, 10, 3, 0), utc(2025, 1, 10, 4, 0));
        e.recurrenceStartDate = utc(2025, 1, 16, 2, 0);   // still the 15th in New York
        s.calendar->openInFantastical(e);
        QCOMPARE(s.urls.opened.value(0).toString(), QStringLiteral("x-fantastical3://show?date=2025-01-15"));

        RefusingUrlOpener refusing;
        s.applications.install(QStringLiteral("org.gnome.Calendar"), QStringLiteral("/usr/bin/gnome-calendar"));
        s.applications.setDefaultHandler("ical", QStringLiteral("org.gnome.Calendar"));
        CalendarManager manager({*s.settings, s.applications, refusing, s.scheduler, s.clock, s.store, s.directions,
                                 s.systemEvents, s.sessionEvents, *s.sounds, s.neighbours});
        manager.openInFantastical(e);
        QCOMPARE(refusing.asked.size(), 1);
        QCOMPARE(s.applications.launched, QStringList{"org.gnome.Calendar"});
    }

    void notionLinks()
    {
        CalendarScene s;
        s.clock.setTimeZone(QTimeZone("Europe/Berlin"));
        s.make();
        auto timed = makeEvent(QStringLiteral("n"), utc(2025, 1, 15, 14, 30), utc(2025, 1, 15, 15, 0));
        timed.iCalUID = QStringLiteral("uid&1=2");
        timed.accountEmail = QStringLiteral("  me@example.com\n");
        timed.title = QStringLiteral("🎉 R&D + Q=A ?x/y ");
        s.calendar->openInNotionCalendar(timed, QStringLiteral("com.cron.electron"));
        const QUrl url = s.urls.opened.value(0);
        QCOMPARE(url.scheme(), QStringLiteral("cron"));
        // Hosts are case-insensitive: the link carries "showEvent" as the URL type writes hosts, in lower case.
        QCOMPARE(url.host(), QStringLiteral("showevent"));
        QCOMPARE(url.path(), QString());
        const QList<std::pair<QString, QString>> expected{
            {"iCalUID", "uid&1=2"},
            {"startDate", "2025-01-15T14:30:00.000Z"},
            {"ref", "com.pruvelkaston.Orvane"},
            {"accountEmail", "me@example.com"},
            {"endDate", "2025-01-15T15:00:00.000Z"},
            {"title", "R&D + Q=A ?x/y"}};
        QCOMPARE(items(url), expected);

        // All-day dates are plain dates in the calendar's zone; an emoji-only title and a blank address send nothing.
        auto allDay = makeEvent(QStringLiteral("a"), utc(2025, 1, 14, 23, 0), utc(2025, 1, 15, 23, 0));
        allDay.isAllDay = true;
        allDay.iCalUID = QStringLiteral("uid");
        allDay.accountEmail = QStringLiteral("  ");
        allDay.title = QStringLiteral("🎂 🎉");
        s.calendar->openInNotionCalendar(allDay, QStringLiteral("com.cron.electron"));
        const QList<std::pair<QString, QString>> plain{
            {"iCalUID", "uid"}, {"startDate", "2025-01-15"}, {"ref", "com.pruvelkaston.Orvane"}, {"endDate", "2025-01-16"}};
        QCOMPARE(items(s.urls.opened.value(1)), plain);

        // Without an iCalendar identifier the application is only launched.
        s.applications.install(QStringLiteral("com.cron.electron"), QStringLiteral("/opt/cron"));
        auto bare = timed;
        bare.iCalUID = QString();
        s.calendar->openInNotionCalendar(bare, QStringLiteral("com.cron.electron"));
        QCOMPARE(s.urls.opened.size(), 2);
        QCOMPARE(s.applications.launched, QStringList{"com.cron.electron"});
    }

    void everyCallerOpensAnEventByThePreferredApp()
    {
        CalendarScene s;
        s.make();
        auto e = makeEvent(QStringLiteral("x"), utc(2025, 1, 15, 9), utc(2025, 1, 15, 10));
        e.iCalUID = QStringLiteral("u");
        // No handler: the Calendar link.
        s.calendar->openEventInPreferredApp(e);
        QCOMPARE(s.urls.opened.value(0).scheme(), QStringLiteral("ical"));
        // A desktop calendar is launched, not shown the event.
        s.applications.install(QStringLiteral("org.gnome.Calendar"), QStringLiteral("/usr/bin/gnome-calendar"));
        s.applications.setDefaultHandler("webcal", QStringLiteral("org.gnome.Calendar"));
        s.calendar->openEventInPreferredApp(e);
        QCOMPARE(s.urls.opened.size(), 1);
        QCOMPARE(s.applications.launched, QStringList{"org.gnome.Calendar"});
        s.applications.setDefaultHandler("webcal", QStringLiteral("com.flexibits.fantastical2.mac"));
        s.calendar->openEventInPreferredApp(e);
        QCOMPARE(s.urls.opened.value(1).scheme(), QStringLiteral("x-fantastical3"));
        s.applications.setDefaultHandler("webcal", QStringLiteral("com.cron.electron"));
        s.calendar->openEventInPreferredApp(e);
        QCOMPARE(s.urls.opened.value(2).scheme(), QStringLiteral("cron"));
    }

    void openURLRefusesWhatIsNoLink()
    {
        CalendarScene s;
        s.make();
        QVERIFY(!s.calendar->openURL(QString()));
        QVERIFY(!s.calendar->openURL(QStringLiteral("not a link")));
        QVERIFY(s.urls.opened.isEmpty());
        QVERIFY(s.calendar->openURL(QStringLiteral("ical://")));
        QVERIFY(!s.calendar->defaultHandlerBundleIdentifier(QStringLiteral("we bcal")));
    }
};

QTEST_GUILESS_MAIN(CalendarLinksTest)
#include "CalendarLinksTest.moc"
