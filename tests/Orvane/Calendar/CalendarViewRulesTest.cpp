#include "Orvane/Calendar/CalendarViewRules.h"

#include <QTest>

using Rules = CalendarViewRules;
using CalendarRecords::EventModel;
using CalendarRecords::EventSection;

namespace {
QDateTime utc(int d, int h, int m = 0) { return QDateTime(QDate(2026, 1, d), QTime(h, m), QTimeZone::utc()); }

EventModel makeEvent(const QString& id, const QString& calendar = QStringLiteral("work"))
{
    EventModel e;
    e.id = id;
    e.calendar.id = calendar;
    e.startDate = utc(5, 9);
    e.endDate = utc(5, 10, 30);
    return e;
}
}   // namespace

class CalendarViewRulesTest : public QObject {
    Q_OBJECT

private slots:
    void insetsByScreenClass_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("hasScreen");
        QTest::addColumn<bool>("hasNotch");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QList<double>>("insets");
        QTest::newRow("compact") << true << true << true << false << QList<double>{18, 16, 18, 16};
        QTest::newRow("compact without screen") << true << false << false << false << QList<double>{18, 16, 18, 16};
        QTest::newRow("housing") << false << true << true << false << QList<double>{18, 18, 18, 16};
        QTest::newRow("simulated notch") << false << true << false << true << QList<double>{18, 18, 18, 16};
        QTest::newRow("plain") << false << true << false << false << QList<double>{21, 22, 22, 13};
        QTest::newRow("screen gone, forced") << false << false << false << true << QList<double>{21, 22, 22, 13};
    }
    void insetsByScreenClass()
    {
        QFETCH(bool, compact);
        QFETCH(bool, hasScreen);
        QFETCH(bool, hasNotch);
        QFETCH(bool, force);
        QFETCH(QList<double>, insets);
        const auto i = Rules::insets(Rules::screenClass(compact, hasScreen, hasNotch, force));
        QCOMPARE((QList<double>{i.top, i.leading, i.trailing, i.bottom}), insets);
    }

    void housingNeedsAnInsetAndBothAreas()
    {
        const QRectF area(0, 0, 100, 32);
        QVERIFY(Rules::hasNotch(true, 32, area, area));
        QVERIFY(!Rules::hasNotch(false, 32, area, area));
        QVERIFY(!Rules::hasNotch(true, 0, area, area));
        QVERIFY(!Rules::hasNotch(true, 32, area, std::nullopt));
        QVERIFY(!Rules::hasNotch(true, 32, QRectF(0, 0, 0, 32), area));
    }

    void weekdayLabel_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("hasNotch");
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<QString>("label");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("plain: full name") << english << false << true << "Monday";
        QTest::newRow("housing, no alternate: the model's name") << english << true << false << "MODEL";
        QTest::newRow("housing, alternate: two characters") << english << true << true << "Mo";
        // A one-character symbol stays whole.
        QTest::newRow("one-character symbol") << QLocale(QLocale::Chinese, QLocale::China) << true << true
                                              << QLocale(QLocale::Chinese, QLocale::China).dayName(1, QLocale::ShortFormat).left(2);
    }
    void weekdayLabel()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, hasNotch);
        QFETCH(bool, alternate);
        QFETCH(QString, label);
        QCOMPARE(Rules::dayLabel(QDate(2026, 1, 5), hasNotch, alternate, QStringLiteral("MODEL"), locale), label);
    }

    void gridMetrics_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<double>>("metrics");
        QTest::newRow("4") << 4 << QList<double>{24, 22, 7, 18};
        QTest::newRow("5") << 5 << QList<double>{20, 18, 6, 18};
        QTest::newRow("6") << 6 << QList<double>{100.0 / 6, 16, 5, 100.0 / 6 - 1.5};
        QTest::newRow("8: row floor and disc floor") << 8 << QList<double>{16, 16, 5, 14.5};
        QTest::newRow("empty") << 0 << QList<double>{24, 22, 7, 18};
    }
    void gridMetrics()
    {
        QFETCH(int, rows);
        QFETCH(QList<double>, metrics);
        const auto m = Rules::gridMetrics(rows);
        QCOMPARE((QList<double>{m.rowHeight, m.headerHeight, m.columnSpacing, m.discDiameter}), metrics);
    }

    void dayCellColoursAndMarkers()
    {
        QCOMPARE(Rules::numberColor(true, true), (Rules::NumberColor{"OrvaneRoseColor", 0.95}));
        QCOMPARE(Rules::numberColor(false, true), (Rules::NumberColor{"SystemGray", 0.85}));
        QCOMPARE(Rules::numberColor(false, false), (Rules::NumberColor{"white", 1.0}));
        QCOMPARE(Rules::markerSize(Rules::Marker::newYear, 9), (Rules::MarkerSize{8, 2.5}));
        QCOMPARE(Rules::markerSize(Rules::Marker::monthStart, 10), (Rules::MarkerSize{12, 1.5}));
        QCOMPARE(Rules::markerSize(Rules::Marker::none, 3), (Rules::MarkerSize{0, 0}));
    }

    void weatherSymbolColours()
    {
        const QString w = "white", a = "OrvaneAmberBrightColor", s = "OrvaneSkyColor";
        const QList<std::tuple<bool, bool, bool, Rules::WeatherColors>> cases{
            {true, true, true, {true, {w, a, s}}},  {true, true, false, {true, {w, a}}},
            {true, false, true, {true, {w, s}}},    {true, false, false, {false, {w}}},
            {false, true, true, {true, {a, s}}},    {false, true, false, {false, {a}}},
            {false, false, true, {false, {s}}},     {false, false, false, {false, {w}}}};
        for (const auto& [cloud, sun, rain, colors] : cases) QCOMPARE(Rules::weatherColors(cloud, sun, rain), colors);
    }

    void summaryKeys_data()
    {
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<bool>("visibleEmpty");
        QTest::addColumn<QString>("key");
        QTest::newRow("all-day 3") << true << 3 << true << "calendar.hiddenAllDay.full";
        QTest::newRow("all-day 9 more") << true << 9 << false << "calendar.hiddenAllDay.fullMore";
        QTest::newRow("all-day 10") << true << 10 << true << "calendar.hiddenAllDay.compact";
        QTest::newRow("all-day 10 more") << true << 10 << false << "calendar.hiddenAllDay.compactMore";
        QTest::newRow("timed 1") << false << 1 << true << "calendar.hiddenEvents.single";
        QTest::newRow("timed 2") << false << 2 << true << "calendar.hiddenEvents.multiple";
        QTest::newRow("timed 1 more") << false << 1 << false << "calendar.hiddenEvents.moreSingle";
        QTest::newRow("timed 12 more") << false << 12 << false << "calendar.hiddenEvents.moreMultiple";
    }
    void summaryKeys()
    {
        QFETCH(bool, allDay);
        QFETCH(int, hidden);
        QFETCH(bool, visibleEmpty);
        QFETCH(QString, key);
        QCOMPARE(allDay ? Rules::hiddenAllDayKey(hidden, visibleEmpty) : Rules::hiddenEventsKey(hidden, visibleEmpty), key);
    }

    void hiddenCalendarsAreDistinctInFirstOrder()
    {
        EventSection section;
        section.hiddenAllDay = {makeEvent("1", "home"), makeEvent("2", "work"), makeEvent("3", "home")};
        QStringList ids;
        for (const auto& calendar : Rules::hiddenAllDayCalendars(section)) ids << calendar.id;
        QCOMPARE(ids, (QStringList{"home", "work"}));
        QVERIFY(Rules::hiddenRegularCalendars(section).isEmpty());
    }

    void headings_data()
    {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("hasNotch");
        QTest::addColumn<int>("day");
        QTest::addColumn<std::optional<QString>>("heading");
        const std::optional<QString> none;
        const std::optional<QString> tomorrow(QStringLiteral("TOMORROW"));
        QTest::newRow("untitled") << none << false << false << 6 << none;
        QTest::newRow("compact keeps the title") << tomorrow << true << false << 6 << tomorrow;
        QTest::newRow("housing keeps the title") << tomorrow << false << true << 6 << tomorrow;
        QTest::newRow("plain tomorrow") << tomorrow << false << false << 6 << std::optional<QString>("calendar.section.tomorrowFull");
        QTest::newRow("plain later (also: screen gone)") << std::optional<QString>("WED") << false << false << 7
                                                        << std::optional<QString>("Wednesday, 7 Jan");
        QTest::newRow("continuation on a housing") << std::optional<QString>(" ") << false << true << 5
                                                   << std::optional<QString>(" ");
        QTest::newRow("continuation, plain") << std::optional<QString>(" ") << false << false << 5
                                             << std::optional<QString>("Monday, 5 Jan");
    }
    void headings()
    {
        QFETCH(std::optional<QString>, title);
        QFETCH(bool, compact);
        QFETCH(bool, hasNotch);
        QFETCH(int, day);
        QFETCH(std::optional<QString>, heading);
        EventSection section;
        section.title = title;
        section.date = utc(day, 0).addSecs(-3600);   // midnight in Berlin
        const auto text = Rules::sectionHeaderTitle(section, compact, hasNotch, QDate(2026, 1, 5),
                                                    QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedKingdom));
        QCOMPARE(text, heading);
        QCOMPARE(Rules::headingIsLeading(compact, hasNotch), !compact && !hasNotch);
    }

    void cornerBoosts_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<bool>("hiddenRegular");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("upcoming");
        QTest::addColumn<QList<double>>("boosts");
        QTest::newRow("day column") << 0.5 << false << "b" << false << false << QList<double>{2, 0};
        QTest::newRow("upcoming") << 0.5 << false << "b" << false << true << QList<double>{0, 2};
        QTest::newRow("compact") << 0.0 << false << "b" << true << false << QList<double>{0, 2};
        QTest::newRow("not the last row") << 0.0 << false << "a" << false << true << QList<double>{0, 0};
        QTest::newRow("budget left") << 1.0 << false << "b" << false << true << QList<double>{0, 0};
        QTest::newRow("hidden timed events") << 0.0 << true << "b" << false << true << QList<double>{0, 0};
    }
    void cornerBoosts()
    {
        QFETCH(double, left);
        QFETCH(bool, hiddenRegular);
        QFETCH(QString, row);
        QFETCH(bool, compact);
        QFETCH(bool, upcoming);
        QFETCH(QList<double>, boosts);
        EventSection section;
        section.visibleRegular = {makeEvent("a"), makeEvent("b")};
        if (hiddenRegular) section.hiddenRegular = {makeEvent("c")};
        section.totalBudget = 6;
        section.consumedBudget = 6 - left;
        const auto b = Rules::cornerBoosts(section, makeEvent(row), compact, upcoming);
        QCOMPARE((QList<double>{b.bottomLeading, b.bottomTrailing}), boosts);
    }

    // The short time in every locale: hours and minutes, the locale's digits and
    // day period, never seconds (the C locale's own short form carries them).
    void timeLabels_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("label");
        const int range = int(EventModel::TimeLabelStyle::range);
        const int startOnly = int(EventModel::TimeLabelStyle::startOnly);
        const int endsOnly = int(EventModel::TimeLabelStyle::endsOnly);
        const QString dash = QStringLiteral("\u2009\u2013\u2009");
        QTest::newRow("C, range") << QLocale::c() << range << "UTC" << "09:00" + dash + "10:30";
        QTest::newRow("C, ends") << QLocale::c() << endsOnly << "UTC" << "Ends 10:30";
        QTest::newRow("US English, range") << QLocale(QLocale::English, QLocale::UnitedStates) << range << "UTC"
                                           << "9:00 AM" + dash + "10:30 AM";
        QTest::newRow("German, start in Berlin") << QLocale(QLocale::German, QLocale::Germany) << startOnly
                                                 << "Europe/Berlin" << "10:00";
        QTest::newRow("German, ends in English") << QLocale(QLocale::German, QLocale::Germany) << endsOnly << "UTC"
                                                 << "Ends 10:30";
        QTest::newRow("Finnish separator") << QLocale(QLocale::Finnish, QLocale::Finland) << startOnly << "UTC"
                                           << "9.00";
        QTest::newRow("Korean, period first") << QLocale(QLocale::Korean, QLocale::SouthKorea) << startOnly << "UTC"
                                              << QString::fromUtf8("오전 9:00");
        QTest::newRow("Egyptian Arabic digits") << QLocale(QLocale::Arabic, QLocale::Egypt) << startOnly << "UTC"
                                                << QString::fromUtf8("٩:٠٠ ص");
    }
    void timeLabels()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, style);
        QFETCH(QString, zone);
        QFETCH(QString, label);
        auto e = makeEvent("t");
        e.timeLabelStyle = EventModel::TimeLabelStyle(style);
        QCOMPARE(Rules::timeLabel(e, QTimeZone(zone.toUtf8()), locale), label);
    }

    void timeFormatWithoutSeconds_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shortened");
        QTest::newRow("24-hour") << "HH:mm:ss" << "HH:mm";
        QTest::newRow("day period after") << "h:mm:ss AP" << "h:mm AP";
        QTest::newRow("dotted") << "H.mm.ss" << "H.mm";
        QTest::newRow("fractions") << "HH:mm:ss.zzz" << "HH:mm";
        QTest::newRow("quoted s stays") << "'s'HH:mm:ss" << "'s'HH:mm";
        QTest::newRow("no seconds") << "AP h:mm" << "AP h:mm";
    }
    void timeFormatWithoutSeconds()
    {
        QFETCH(QString, format);
        QFETCH(QString, shortened);
        QCOMPARE(Rules::withoutSeconds(format), shortened);
    }

    void detailLine()
    {
        EventSection section;
        section.detailEventIDs = {QStringLiteral("d")};
        auto e = makeEvent("d");
        e.meeting = CalendarRecords::EventMeeting{QUrl("https://zoom.us/j/1"), CalendarRecords::EventMeetingType::zoom};
        e.location = CalendarRecords::EventLocation{QStringLiteral("  \n"), std::nullopt};
        QCOMPARE(Rules::detailText(e, section), std::optional<QString>("Zoom"));
        QVERIFY(!Rules::hasPlace(e));
        e.location->title = QStringLiteral("\n  Room 4  \nsecond");
        QCOMPARE(Rules::detailText(e, section), std::optional<QString>("  Room 4  "));
        QVERIFY(Rules::hasPlace(e));
        e.location.reset();
        e.meeting->type.reset();
        QVERIFY(!Rules::detailText(e, section));
        auto other = makeEvent("o");
        other.location = CalendarRecords::EventLocation{QStringLiteral("Room"), std::nullopt};
        QVERIFY(!Rules::detailText(other, section));
    }

    void tapRule_data()
    {
        QTest::addColumn<bool>("joinable");
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("link");
        QTest::addColumn<int>("action");
        const int open = int(Rules::TapAction::open), join = int(Rules::TapAction::join);
        QTest::newRow("joinable, plain") << true << false << true << join;
        QTest::newRow("joinable, option") << true << true << true << open;
        QTest::newRow("other, plain") << false << false << true << open;
        QTest::newRow("other, option") << false << true << true << join;
        QTest::newRow("other, option, no link") << false << true << false << open;
    }
    void tapRule()
    {
        QFETCH(bool, joinable);
        QFETCH(bool, option);
        QFETCH(bool, link);
        QFETCH(int, action);
        QCOMPARE(int(Rules::tapAction(joinable, option, link)), action);
    }

    void joinableWindow_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("joinable");
        QTest::newRow("before the lead time") << utc(5, 8, 44) << false;
        QTest::newRow("at the lead time") << utc(5, 8, 45) << true;
        QTest::newRow("running") << utc(5, 10) << true;
        QTest::newRow("just ended, within the grace") << utc(5, 10, 30).addMSecs(349) << true;
        QTest::newRow("after it, still the next event") << utc(5, 11) << true;
    }
    void joinableWindow()
    {
        QFETCH(QDateTime, now);
        QFETCH(bool, joinable);
        auto e = makeEvent("m");
        e.meeting = CalendarRecords::EventMeeting{QUrl("https://meet.google.com/a"), std::nullopt};
        QCOMPARE(Rules::isJoinable(e, e, now, 15), joinable);
    }

    void joinableNeedsTheSameOccurrenceAndALink()
    {
        auto e = makeEvent("m");
        e.meeting = CalendarRecords::EventMeeting{QUrl("https://meet.google.com/a"), std::nullopt};
        auto later = e;
        later.startDate = e.startDate.addDays(7);
        later.endDate = e.endDate.addDays(7);
        QVERIFY(!Rules::isJoinable(later, e, utc(5, 9), 15));
        QVERIFY(!Rules::isJoinable(e, std::nullopt, utc(5, 9), 15));
        auto noLink = e;
        noLink.meeting->url.reset();
        QVERIFY(!Rules::isJoinable(noLink, noLink, utc(5, 9), 15));
    }

    void symbols()
    {
        QCOMPARE(Rules::eventSymbol(true, true), QStringLiteral("star.circle.fill"));
        QCOMPARE(Rules::eventSymbol(false, true), QStringLiteral("gift.circle.fill"));
        QCOMPARE(Rules::eventSymbol(false, false), QStringLiteral("calendar.circle.fill"));
    }
};

QTEST_GUILESS_MAIN(CalendarViewRulesTest)
#include "CalendarViewRulesTest.moc"
