#include "Orvane/Calendar/CalendarSteps.h"

#include <QGuiApplication>
#include <QTest>

using namespace CalendarRecords;
using namespace CalendarSteps;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
const QTimeZone utc = QTimeZone::utc();

DayCalendar calendarStartingOn(int firstWeekday, QList<int> weekend = {1, 7})
{
    DayCalendar calendar;
    calendar.zone = utc;
    calendar.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    calendar.firstWeekday = firstWeekday;
    calendar.weekend = weekend;
    return calendar;
}

QDateTime at(int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), utc);
}

EventModel timed(const QString& id, const QDateTime& start, int minutes = 30, const QString& place = {})
{
    EventModel e;
    e.id = id;
    e.title = id;
    e.calendar.id = QStringLiteral("work");
    e.startDate = start;
    e.endDate = start.addSecs(minutes * 60);
    if (!place.isEmpty()) e.location = EventLocation{place, std::nullopt};
    return e;
}

EventModel allDay(const QString& id, const QDate& day)
{
    EventModel e;
    e.id = id;
    e.title = id;
    e.calendar.id = QStringLiteral("work");
    e.isAllDay = true;
    e.startDate = day.startOfDay(utc);
    e.endDate = day.addDays(1).startOfDay(utc);
    return e;
}

QStringList ids(const QList<EventModel>& events)
{
    QStringList list;
    for (const auto& e : events) list << e.id;
    return list;
}

AgendaInput input(const QDateTime& now, const QList<EventModel>& events, std::optional<QString> next = {})
{
    AgendaInput in;
    in.now = now;
    in.selectedDate = now.date();
    in.occurrences = events;
    in.nextEventID = std::move(next);
    in.calendar = calendarStartingOn(1);
    in.tomorrowTitle = QStringLiteral("Tomorrow");
    return in;
}

// The six timed events and three all-day events of one busy day (Monday 5 January, now 08:00).
QList<EventModel> busyDay()
{
    QList<EventModel> events{allDay("a1", QDate(2026, 1, 5)), allDay("a2", QDate(2026, 1, 5)),
                             allDay("a3", QDate(2026, 1, 5))};
    for (int i = 1; i <= 6; ++i) events << timed(QStringLiteral("t%1").arg(i), at(1, 5, 9 + i));
    return events;
}
}   // namespace

class CalendarDaysTest : public QObject {
    Q_OBJECT

private slots:
    void monthGrids_data()
    {
        QTest::addColumn<QDate>("selected");
        QTest::addColumn<int>("firstWeekday");
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("cells");
        QTest::newRow("July, Sunday first") << QDate(2026, 7, 20) << 1 << 3 << 35;
        QTest::newRow("July, Monday first") << QDate(2026, 7, 20) << 2 << 2 << 35;
        QTest::newRow("February, Sunday first") << QDate(2026, 2, 3) << 1 << 0 << 28;
        QTest::newRow("August, Sunday first: six rows") << QDate(2026, 8, 1) << 1 << 6 << 42;
    }
    void monthGrids()
    {
        QFETCH(QDate, selected);
        QFETCH(int, firstWeekday);
        QFETCH(int, leading);
        QFETCH(int, cells);
        const DayCalendar calendar = calendarStartingOn(firstWeekday);
        QStringList asked;
        const auto grid = monthCells(selected, QDate(2026, 7, 1), calendar, [&](const QDate& day) {
            asked << day.toString(Qt::ISODate);
            return QList<CalendarDayIndicator>{{"work", CalendarColor::accent(), "1:0:0:1"}};
        });
        QCOMPARE(grid.size(), cells);
        for (int i = 0; i < grid.size(); ++i) QCOMPARE(grid[i].id, qint64(i));
        for (int i = 0; i < leading; ++i) QVERIFY(!grid[i].date && !grid[i].dayNumber && grid[i].eventIndicators.isEmpty());
        const auto& first = grid[leading];
        QCOMPARE(first.dayNumber, std::optional<qint64>(1));
        QCOMPARE(first.date, std::optional(QDate(selected.year(), selected.month(), 1).startOfDay(utc)));
        QCOMPARE(first.eventIndicators.size(), 1);
        QCOMPARE(asked.size(), selected.daysInMonth());
        QCOMPARE(grid[leading + selected.day() - 1].isSelected, true);
        int selectedCount = 0, todayCount = 0;
        for (const auto& cell : grid) {
            selectedCount += cell.isSelected;
            todayCount += cell.isToday;
        }
        QCOMPARE(selectedCount, 1);
        QCOMPARE(todayCount, selected.month() == 7 ? 1 : 0);
        const int trailing = cells - leading - selected.daysInMonth();
        for (int i = cells - trailing; i < cells; ++i) QVERIFY(!grid[i].date && !grid[i].isWeekend);

        const auto headers = weekdayHeaders(calendar);
        QCOMPARE(headers.size(), 7);
        QCOMPARE(headers.first().id, qint64(firstWeekday));
        QCOMPARE(headers.first().symbol, firstWeekday == 1 ? QStringLiteral("S") : QStringLiteral("M"));
    }

    void aFridaySaturdayWeekend()
    {
        const DayCalendar calendar = calendarStartingOn(1, {6, 7});
        QStringList weekendHeaders;
        for (const auto& header : weekdayHeaders(calendar))
            if (header.isWeekend) weekendHeaders << header.symbol;
        QCOMPARE(weekendHeaders, (QStringList{"F", "S"}));
        const auto grid = monthCells(QDate(2026, 7, 1), QDate(2026, 7, 1), calendar, {});
        // 3 July 2026 is a Friday, 5 July a Sunday.
        QVERIFY(grid[3 + 2].isWeekend && grid[3 + 3].isWeekend && !grid[3 + 4].isWeekend);
        QCOMPARE(orderedWeekdays(calendarStartingOn(2)), (QList<int>{2, 3, 4, 5, 6, 7, 1}));
    }

    void selectionAcrossDays_data()
    {
        QTest::addColumn<QDate>("selected");
        QTest::addColumn<QDate>("lastKnownToday");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("today follows midnight") << QDate(2026, 3, 12) << QDate(2026, 3, 12) << QDate(2026, 3, 13) << QDate(2026, 3, 13);
        QTest::newRow("another day stays at midnight") << QDate(2026, 3, 20) << QDate(2026, 3, 12) << QDate(2026, 3, 13) << QDate(2026, 3, 20);
        QTest::newRow("month turns at midnight: kept") << QDate(2026, 3, 20) << QDate(2026, 3, 31) << QDate(2026, 4, 1) << QDate(2026, 3, 20);
        QTest::newRow("same day, other month: today") << QDate(2026, 3, 20) << QDate(2026, 4, 1) << QDate(2026, 4, 1) << QDate(2026, 4, 1);
        QTest::newRow("same day, next month chosen: today") << QDate(2026, 4, 2) << QDate(2026, 3, 12) << QDate(2026, 3, 12) << QDate(2026, 3, 12);
        QTest::newRow("same day, same month: kept") << QDate(2026, 3, 25) << QDate(2026, 3, 12) << QDate(2026, 3, 12) << QDate(2026, 3, 25);
    }
    void selectionAcrossDays()
    {
        QFETCH(QDate, selected);
        QFETCH(QDate, lastKnownToday);
        QFETCH(QDate, today);
        QFETCH(QDate, expected);
        QCOMPARE(refreshedSelection(selected, lastKnownToday, today), expected);
    }

    void dotsOfADay()
    {
        const QDateTime now = at(1, 5, 12);
        QList<EventModel> entries;
        for (const char* calendar : {"home", "work", "home", "gym", "club"}) {
            EventModel e = timed(QString::fromLatin1(calendar), at(1, 6, 9));
            e.calendar.id = QString::fromLatin1(calendar);
            e.calendar.color = CalendarColor::components(QColor(10, 200, 30));
            entries << e;
        }
        QStringList dots;
        for (const auto& dot : dayIndicators(QDate(2026, 1, 6), entries, now, utc)) dots << dot.id;
        QCOMPARE(dots, (QStringList{"home", "work", "gym"}));
        QCOMPARE(dayIndicators(QDate(2026, 1, 6), entries, now, utc).first().colorSignature, QStringLiteral("39:784:118:1000"));

        // Today: an event that ended an hour ago leaves no dot, an all-day one keeps its dot.
        const QList<EventModel> today{timed("over", at(1, 5, 10), 60)};
        QVERIFY(dayIndicators(QDate(2026, 1, 5), today, now, utc).isEmpty());
        QCOMPARE(dayIndicators(QDate(2026, 1, 5), today + QList{allDay("holiday", QDate(2026, 1, 5))}, now, utc).size(), 1);
    }

    void lunarDayNames_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::newRow("1") << 1 << std::optional<QString>("初一");
        QTest::newRow("9") << 9 << std::optional<QString>("初九");
        QTest::newRow("10") << 10 << std::optional<QString>("初十");
        QTest::newRow("11") << 11 << std::optional<QString>("十一");
        QTest::newRow("15") << 15 << std::optional<QString>("十五");
        QTest::newRow("20") << 20 << std::optional<QString>("二十");
        QTest::newRow("21") << 21 << std::optional<QString>("廿一");
        QTest::newRow("29") << 29 << std::optional<QString>("廿九");
        QTest::newRow("30") << 30 << std::optional<QString>("三十");
        QTest::newRow("0") << 0 << std::optional<QString>();
        QTest::newRow("31") << 31 << std::optional<QString>();
    }
    void lunarDayNames()
    {
        QFETCH(int, day);
        QFETCH(std::optional<QString>, name);
        QCOMPARE(chineseDayName(day), name);
    }

    void lunarLabelsAndMonthStarts()
    {
        const QTimeZone shanghai("Asia/Shanghai");
        const auto day = [&](int y, int m, int d) { return QDate(y, m, d).startOfDay(shanghai); };
        // 2020 has a leap fourth month: the fourth month starts 23 April, the leap one 23 May.
        const auto fourth = chineseDayLabel(day(2020, 5, 7), shanghai);
        QVERIFY(fourth && fourth->endsWith(QStringLiteral("十五")) && !fourth->startsWith(QStringLiteral("闰")));
        QCOMPARE(chineseDayLabel(day(2020, 6, 6), shanghai), std::optional(QStringLiteral("闰") + *fourth));
        QCOMPARE(chineseMonthStart(day(2026, 2, 17), shanghai), AlternateMonthStart::newYear);
        QCOMPARE(chineseMonthStart(day(2020, 5, 23), shanghai), AlternateMonthStart::monthStart);
        QCOMPARE(chineseMonthStart(day(2020, 4, 23), shanghai), AlternateMonthStart::monthStart);
        QCOMPARE(chineseMonthStart(day(2026, 2, 18), shanghai), AlternateMonthStart::none);
    }

    void daySplits_data()
    {
        QTest::addColumn<int>("allDayCount");
        QTest::addColumn<int>("timedCount");
        QTest::addColumn<double>("budget");
        QTest::addColumn<int>("shownAllDay");
        QTest::addColumn<int>("shownTimed");
        QTest::addColumn<double>("remaining");
        QTest::newRow("three timed in 4.0") << 0 << 3 << 4.0 << 0 << 2 << 0.0;
        QTest::newRow("four all-day and one timed in 4.0") << 4 << 1 << 4.0 << 1 << 1 << 0.5;
        QTest::newRow("one all-day beats none in 5.0") << 1 << 4 << 5.0 << 1 << 2 << 0.0;
        QTest::newRow("two and two in 3.0: summaries only") << 2 << 2 << 3.0 << 0 << 0 << 1.0;
        QTest::newRow("nothing fits 1.5") << 1 << 1 << 1.5 << 0 << 0 << 1.5;
    }
    void daySplits()
    {
        QFETCH(int, allDayCount);
        QFETCH(int, timedCount);
        QFETCH(double, budget);
        QFETCH(int, shownAllDay);
        QFETCH(int, shownTimed);
        QFETCH(double, remaining);
        QList<EventModel> events;
        // Given out of order: the split sorts by start, then id.
        for (int i = timedCount; i >= 1; --i) events << timed(QStringLiteral("t%1").arg(i), at(1, 6, 9 + i));
        for (int i = 1; i <= allDayCount; ++i) events << allDay(QStringLiteral("a%1").arg(i), QDate(2026, 1, 6));
        const DaySplit split = splitDay(events, budget);
        QCOMPARE(split.visibleAllDay.size(), shownAllDay);
        QCOMPARE(split.visibleRegular.size(), shownTimed);
        const bool fits = budget >= 2.0 || (budget >= 1.0 && (allDayCount == 0 || timedCount == 0));
        QCOMPARE(split.hiddenAllDay.size(), fits ? allDayCount - shownAllDay : 0);
        QCOMPARE(split.hiddenRegular.size(), fits ? timedCount - shownTimed : 0);
        QCOMPARE(split.remainingBudget, remaining);
        if (shownTimed > 0) QCOMPARE(split.visibleRegular.first().id, QStringLiteral("t1"));
    }

    void boundedDigestsSplitAsTheWholeDay()
    {
        // Days of up to 40 pieces in four calendars, many sharing a start or an id: a digest
        // that keeps only what rows and summaries show splits them as the whole list does,
        // and keeps of the hidden ones what the plain rule keeps of the ordered list.
        quint32 seed = 7;
        const auto next = [&](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % quint32(n));
        };
        for (int round = 0; round < 300; ++round) {
            const int count = next(41);
            QList<EventModel> pieces, timedPieces, allDayPieces;
            DayDigest digest;
            for (int i = 0; i < count; ++i) {
                const QString id = QStringLiteral("p%1").arg(next(50));
                EventModel e = next(3) == 0 ? allDay(id, QDate(2026, 1, 6)) : timed(id, at(1, 6, 9 + next(3), 15 * next(3)));
                e.calendar.id = QStringLiteral("c%1").arg(next(4));
                pieces << e;
                (e.isAllDay ? allDayPieces : timedPieces) << e;
                digest.add(e);
            }
            for (double budget : {1.0, 2.5, 4.0, 5.0, 6.0}) {
                const DaySplit bounded = splitDay(digest, budget), whole = splitDay(pieces, budget);
                QCOMPARE(ids(bounded.visibleAllDay), ids(whole.visibleAllDay));
                QCOMPARE(ids(bounded.visibleRegular), ids(whole.visibleRegular));
                QVERIFY(bounded.hiddenAllDay == whole.hiddenAllDay);
                QVERIFY(bounded.hiddenRegular == whole.hiddenRegular);
                QCOMPARE(bounded.remainingBudget, whole.remainingBudget);
            }
            const QList<EventModel> timedOrder = agendaOrder(timedPieces), allDayOrder = agendaOrder(allDayPieces);
            for (qsizetype shown = 0; shown <= mostRowsOfAKind; ++shown) {
                QVERIFY(digest.hiddenTimed(shown) == HiddenEvents(timedOrder.mid(shown)));
                QVERIFY(digest.hiddenAllDay(shown) == HiddenEvents(allDayOrder.mid(shown)));
                QCOMPARE(ids(digest.timed(0, shown)), ids(timedOrder.mid(0, shown)));
            }
        }
    }

    void singleDaySections()
    {
        const QDateTime now = at(1, 5, 8);
        // Another day selected: three timed events without detail, two shown.
        AgendaInput in = input(now, {timed("t1", at(1, 7, 9)), timed("t2", at(1, 7, 10)), timed("t3", at(1, 7, 11))});
        in.selectedDate = QDate(2026, 1, 7);
        Agenda result = agenda(in);
        QVERIFY(result.selectedSection && result.upcomingSections.isEmpty());
        QCOMPARE(ids(result.selectedSection->visibleRegular), (QStringList{"t1", "t2"}));
        QCOMPARE(ids(result.selectedSection->hiddenRegular), QStringList{"t3"});
        QVERIFY(result.selectedSection->detailEventIDs.isEmpty() && !result.selectedSection->title);
        QCOMPARE(result.selectedSection->consumedBudget, 4.0);
        QCOMPARE(result.selectedSection->totalBudget, 4.0);

        // Two with a place: the 1.0 left goes to the next event, else to the earlier one.
        in.occurrences = {timed("p1", at(1, 7, 9), 30, "Office"), timed("p2", at(1, 7, 10), 30, "Cafe")};
        QCOMPARE(agenda(in).selectedSection->detailEventIDs, QSet<QString>{"p1"});
        in.nextEventID = QStringLiteral("p2");
        QCOMPARE(agenda(in).selectedSection->detailEventIDs, QSet<QString>{"p2"});
        QCOMPARE(agenda(in).selectedSection->consumedBudget, 4.0);

        // Today with the month view always shown is a single day too.
        in = input(now, {timed("t1", at(1, 5, 9), 30, "Office")});
        in.alwaysShowMonthView = true;
        result = agenda(in);
        QVERIFY(result.selectedSection && result.upcomingSections.isEmpty());
        QCOMPARE(result.selectedSection->consumedBudget, 2.5);

        // A day with nothing: no section.
        in.selectedDate = QDate(2026, 1, 9);
        QVERIFY(!agenda(in).selectedSection);
    }

    void busyToday_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QStringList>("primaryAllDay");
        QTest::addColumn<QStringList>("primaryTimed");
        QTest::addColumn<QStringList>("continuationTimed");
        QTest::addColumn<int>("continuationHidden");
        QTest::addColumn<QStringList>("details");
        QTest::newRow("next is the first") << "t1" << QStringList{"a1"} << QStringList{"t1"} << QStringList{"t2", "t3"} << 3
                                           << QStringList{};
        QTest::newRow("next is the fourth") << "t4" << QStringList{} << QStringList{"t1", "t2"} << QStringList{"t3", "t4"}
                                            << 2 << QStringList{"t4"};
        QTest::newRow("next cannot show") << "t6" << QStringList{"a1"} << QStringList{"t1"} << QStringList{"t2", "t3"} << 3
                                          << QStringList{};
    }
    void busyToday()
    {
        QFETCH(QString, next);
        QFETCH(QStringList, primaryAllDay);
        QFETCH(QStringList, primaryTimed);
        QFETCH(QStringList, continuationTimed);
        QFETCH(int, continuationHidden);
        QFETCH(QStringList, details);
        QList<EventModel> events = busyDay();
        // Only the fourth has a place, so a detail line shows only where it is placed.
        events[3 + 3].location = EventLocation{QStringLiteral("Room 4"), std::nullopt};
        const Agenda result = agenda(input(at(1, 5, 8), events, next));
        QVERIFY(result.selectedSection);
        QCOMPARE(ids(result.selectedSection->visibleAllDay), primaryAllDay);
        QCOMPARE(result.selectedSection->hiddenAllDay.size(), 3 - primaryAllDay.size());
        QCOMPARE(ids(result.selectedSection->visibleRegular), primaryTimed);
        QVERIFY(result.selectedSection->hiddenRegular.isEmpty());
        QCOMPARE(result.upcomingSections.size(), 1);
        const EventSection& continuation = result.upcomingSections.first();
        QCOMPARE(continuation.title, std::optional<QString>(" "));
        QVERIFY(continuation.isFirst && continuation.visibleAllDay.isEmpty());
        QCOMPARE(ids(continuation.visibleRegular), continuationTimed);
        QCOMPARE(continuation.hiddenRegular.size(), continuationHidden);
        QCOMPARE(continuation.totalBudget, 5.0);
        QStringList granted(continuation.detailEventIDs.begin(), continuation.detailEventIDs.end());
        QCOMPARE(granted, details);
        QCOMPARE(continuation.consumedBudget, 4.0 + details.size());
    }

    void followingDays()
    {
        const QDateTime now = at(1, 5, 8);
        // Today empty, tomorrow two events with a place: one section takes the whole 5.0.
        Agenda result = agenda(input(now, {timed("p1", at(1, 6, 9), 30, "Office"), timed("p2", at(1, 6, 10), 30, "Cafe"),
                                           timed("later", at(1, 8, 9))}));
        QVERIFY(!result.selectedSection);
        QCOMPARE(result.upcomingSections.size(), 1);
        const EventSection& tomorrow = result.upcomingSections.first();
        QCOMPARE(tomorrow.title, std::optional<QString>("Tomorrow"));
        QCOMPARE(tomorrow.detailEventIDs, (QSet<QString>{"p1", "p2"}));
        QCOMPARE(tomorrow.consumedBudget, 5.0);
        QCOMPARE(tomorrow.totalBudget, 5.0);
        QVERIFY(tomorrow.isFirst);

        // Tomorrow one plain event, the day after one with a place and its detail line.
        result = agenda(input(now, {timed("plain", at(1, 6, 9)), timed("placed", at(1, 7, 9), 30, "Office")}));
        QCOMPARE(result.upcomingSections.size(), 2);
        QCOMPARE(result.upcomingSections[0].consumedBudget, 1.5);
        const EventSection& after = result.upcomingSections[1];
        QCOMPARE(after.title, std::optional<QString>("Wed, 7"));
        QCOMPARE(after.totalBudget, 2.5);
        QCOMPARE(after.consumedBudget, 2.5);
        QCOMPARE(after.detailEventIDs, QSet<QString>{"placed"});
        QVERIFY(!after.isFirst);

        // Nothing from the eighth day on; a day that fits nothing is passed over for free.
        result = agenda(input(now, {timed("far", at(1, 13, 9))}));
        QVERIFY(result.upcomingSections.isEmpty());
        QVERIFY(makeLaterDaySections(input(now, {timed("t", at(1, 6, 9)), allDay("a", QDate(2026, 1, 6)),
                                                 timed("u", at(1, 7, 9))}),
                                     QDate(2026, 1, 5), 2.5)
                    .size()
                == 1);
    }

    void earlierEventsAndRefresh()
    {
        const QList<EventModel> events{timed("done", at(1, 5, 8), 60), timed("running", at(1, 5, 13, 30), 30),
                                       timed("tomorrow", at(1, 6, 9))};
        AgendaInput in = input(at(1, 5, 13, 50), events);
        Agenda result = agenda(in);
        QVERIFY(result.hasEarlierEventsToday);
        QCOMPARE(ids(result.selectedSection->visibleRegular), QStringList{"running"});
        QCOMPARE(sectionRefreshInterval(in), std::optional(600.1));
        in.now = QDateTime(QDate(2026, 1, 5), QTime(13, 59, 59, 950), utc);
        QCOMPARE(sectionRefreshInterval(in), std::optional(0.5));
        in.selectedDate = QDate(2026, 1, 6);
        QVERIFY(!sectionRefreshInterval(in));
        QVERIFY(!agenda(in).hasEarlierEventsToday);

        // Only ended events today: no section, the following days fill the upcoming list.
        in = input(at(1, 5, 12), {timed("done", at(1, 5, 8), 60), timed("tomorrow", at(1, 6, 9))});
        result = agenda(in);
        QVERIFY(!result.selectedSection && result.hasEarlierEventsToday);
        QCOMPARE(result.upcomingSections.size(), 1);
    }

    void firstNonEmptyLines_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<QString>>("line");
        QTest::newRow("third line with its spaces") << std::optional<QString>("\n   \n  Room 4 \nLater") << std::optional<QString>("  Room 4 ");
        QTest::newRow("other line breaks") << std::optional<QString>(QStringLiteral("\u2028\t\r\nHall")) << std::optional<QString>("Hall");
        QTest::newRow("spaces only") << std::optional<QString>("   ") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>("") << std::optional<QString>();
        QTest::newRow("absent") << std::optional<QString>() << std::optional<QString>();
    }
    void firstNonEmptyLines()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<QString>, line);
        QCOMPARE(firstNonEmptyLine(text), line);
    }
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    CalendarDaysTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "CalendarDaysTest.moc"
