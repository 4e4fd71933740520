// The calendar model with a day of 100,000 events and 20,000 occurrences of
// repeating ones: its agenda and month grid are built off the interface thread,
// a stale build never reaches the views, and what the views take stays a few
// rows and a count however large the day.
#include "CalendarScene.h"

#include "Orvane/Calendar/CalendarViewRules.h"

#include <QSignalSpy>

namespace {
constexpr int dayEvents = 100000;
constexpr int series = 625;
constexpr int seriesLength = 32;

QString dayID(int i) { return QStringLiteral("e%1").arg(i, 6, 10, QLatin1Char('0')); }

QStringList ids(const QList<CalendarRecords::EventModel>& events)
{
    QStringList list;
    for (const auto& e : events) list << e.id;
    return list;
}
}   // namespace

class CalendarManagerLoadTest : public QObject {
    Q_OBJECT

private slots:
    void aLargeDayIsBuiltOffTheInterfaceThreadAndKeptSmall()
    {
        CalendarScene s;
        SimulatedCalendarStore::Description description;
        description.status = CalendarStore::fullAccess;
        description.calendars = {{"work", "Work", QColor(255, 56, 60), StoredCalendar::Kind::calDAV, false, "me@example.com"},
                                 {"home", "Home", QColor(0, 136, 255), StoredCalendar::Kind::local, false, ""}};
        s.store.setDescription(description);
        // Today (Monday 5 January, now 09:00): ten events a second from 10:00, given in no
        // order; every thousandth is at home. Then 625 daily series at home from 1 January,
        // 07:00, which are over by now today.
        QList<StoredEvent> events;
        events.reserve(dayEvents + series * seriesLength);
        for (int n = 0; n < dayEvents; ++n) {
            const int i = int((qint64(n) * 7919) % dayEvents);
            StoredEvent e = CalendarScene::event(dayID(i), s.at(10, 0).addMSecs(qint64(i) * 100), 30);
            if (i % 1000 == 999) e.calendarId = QStringLiteral("home");
            events.append(e);
        }
        for (int r = 0; r < series; ++r)
            for (int d = 0; d < seriesLength; ++d) {
                StoredEvent e = CalendarScene::event(QStringLiteral("r%1").arg(r),
                                                     QDateTime(QDate(2026, 1, 1).addDays(d), QTime(7, 0), QTimeZone::utc())
                                                         .addSecs(r),
                                                     30, QStringLiteral("Daily"));
                e.calendarId = QStringLiteral("home");
                e.recurring = true;
                events.append(e);
            }
        s.store.setEvents(events);
        s.make();
        s.settle(12000);
        QCOMPARE(s.calendar->events().size(), qsizetype(events.size()));
        QVERIFY(!s.calendar->isBuildingDayView());

        // Today: the next event and the one after it, then two more, and a count of the rest.
        const auto selected = s.calendar->selectedSection();
        QVERIFY(selected);
        QCOMPARE(ids(selected->visibleRegular), (QStringList{dayID(0), dayID(1)}));
        QVERIFY(selected->hiddenAllDay.isEmpty());
        QVERIFY(s.calendar->hasEarlierEventsToday());
        const auto upcoming = s.calendar->upcomingSections();
        QCOMPARE(upcoming.size(), 1);
        const auto& continuation = upcoming.first();
        QCOMPARE(ids(continuation.visibleRegular), (QStringList{dayID(2), dayID(3)}));
        const CalendarRecords::HiddenEvents& hidden = continuation.hiddenRegular;
        QCOMPARE(hidden.count(), qsizetype(dayEvents - 4));
        QCOMPARE(hidden.first().id, dayID(4));
        QStringList calendars;
        for (const auto& calendar : CalendarViewRules::hiddenRegularCalendars(continuation)) calendars << calendar.id;
        QCOMPARE(calendars, (QStringList{"work", "home"}));
        // Kept: the first hidden events in order, and home's first one.
        QCOMPARE(hidden.kept().size(), CalendarRecords::HiddenEvents::keptInOrder + 1);
        QCOMPARE(hidden.kept().last().id, dayID(999));
        // The grid: today's dots by the calendars' first entries still to come, tomorrow's repeating one.
        const auto cells = s.calendar->compactCalendarDays();
        const auto dots = [&](int day) {
            QStringList list;
            for (const auto& cell : cells)
                if (cell.dayNumber == day)
                    for (const auto& dot : cell.eventIndicators) list << dot.id;
            return list;
        };
        QCOMPARE(dots(5), (QStringList{"work", "home"}));
        QCOMPARE(dots(6), QStringList{"home"});

        // What the views read holds the rows and the count, not the day.
        const QVariantMap shown = s.calendar->property("upcomingSections").toList().first().toMap();
        QCOMPARE(shown.value("hiddenRegularCount").toLongLong(), qlonglong(dayEvents - 4));
        QCOMPARE(shown.value("hiddenRegular").toList().size(), hidden.kept().size());

        // A rebuild is handed to the worker: nothing is published until it comes back.
        QSignalSpy sectionChanged(s.calendar.get(), &CalendarManager::selectedSectionChanged);
        s.calendar->rebuildSections();
        QVERIFY(s.calendar->isBuildingDayView());
        s.settle(12000);
        QVERIFY(!s.calendar->isBuildingDayView());
        QCOMPARE(sectionChanged.count(), 0);   // the same agenda: nobody is told

        // Two days picked one after the other: the build for the first is stale once the
        // second is picked, and only the second's sections are ever published.
        QList<QDate> published;
        connect(s.calendar.get(), &CalendarManager::selectedSectionChanged, this, [&] {
            const auto section = s.calendar->selectedSection();
            published << (section ? section->date.date() : QDate());
        });
        s.calendar->selectDate(QDate(2026, 1, 6));
        s.calendar->selectDate(QDate(2026, 1, 7));
        s.settle(12000);
        QCOMPARE(published, QList<QDate>{QDate(2026, 1, 7)});
        const auto wednesday = s.calendar->selectedSection();
        QVERIFY(wednesday);
        QCOMPARE(ids(wednesday->visibleRegular), (QStringList{"r0", "r1"}));
        QCOMPARE(wednesday->hiddenRegular.count(), qsizetype(series - 2));
        QVERIFY(s.calendar->upcomingSections().isEmpty());
    }
};

QTEST_MAIN(CalendarManagerLoadTest)
#include "CalendarManagerLoadTest.moc"
