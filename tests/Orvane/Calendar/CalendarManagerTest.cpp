/*
 * Drives the calendar manager through a simulated store, clock, settings and neighbours, and
 * checks both the state it publishes and the calls it makes. A test builds a scene, fills the
 * store and settings, and calls make, after which the first fetch is already done. Then advance
 * moves the time and settle lets queued work finish before the next check. Reading the neighbours'
 * calls with take also empties them, so a take without a check marks where the calls of interest
 * begin; soundsPlayed keeps adding up instead. Unless a test sets the clock, it starts at 09:00 on
 * Monday 5 January 2026, with one display, A.
 */
#include "Orvane/Calendar/CalendarScene.h"
#include "Orvane/Calendar/CalendarSteps.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using LiveActivity = CalendarNeighbours::LiveActivity;
// id, start hour, start minute, minutes
using TimedEvents = QList<std::tuple<QString, int, int, int>>;

// QTest finds the private slots through the meta-object and runs them one by one, pairing a slot
// with the one of the same name ending in _data. No scene is shared between slots, so a test can
// be added, moved or run alone without changing the others.
class CalendarManagerTest : public QObject {
    Q_OBJECT

private slots:
    // The events are picked so that the nearest ones must be passed over: the declined one starts
    // at 09:05 and the all-day one is already running, yet the 09:10 meeting has to win. Of the
    // three events fetched, two remain after filtering.
    void fetchReadsTheStoreAndChoosesTheNextEvent()
    {
        CalendarScene s;
        auto declined = CalendarScene::event("d", s.at(9, 5), 30);
        declined.attendees = {{true, StoredEvent::Attendee::Status::declined}};
        auto allDay = CalendarScene::event("a", s.at(0, 0), 24 * 60);
        allDay.allDay = true;
        auto zoom = CalendarScene::event("z", s.at(9, 10), 30, "Standup");
        zoom.locationText = QStringLiteral("https://zoom.us/j/42");
        auto outside = CalendarScene::event("far", QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()), 30);
        s.store.setEvents({declined, allDay, zoom, outside});
        s.make();
        QCOMPARE(s.calendar->fetchCount(), 1);
        QCOMPARE(s.calendar->events().size(), 3);   // the March event is outside the window
        QCOMPARE(s.calendar->filteredEventsCache().size(), 2);
        const auto next = s.calendar->nextEventActivity();
        QVERIFY(next);
        QCOMPARE(next->id, QStringLiteral("z"));
        // No meeting is given to the stored event: its type has to be worked out from the link in
        // the location text.
        QCOMPARE(next->meeting->type, std::optional(CalendarRecords::EventMeetingType::zoom));
        // From 09:00 to 09:10 is 600 s, inside the lead time of 15 minutes, so the countdown, the
        // live activity and the sound all start with the first fetch.
        QCOMPARE(s.calendar->timeUntilStart(), std::optional(600.0));
        QCOMPARE(s.neighbours.take(), QStringList{"show A calendar"});
        QCOMPARE(s.soundsPlayed(), QStringList{"event"});
    }

    // The lead time includes its limit. An event exactly 900 s ahead has a countdown, one 900.5 s
    // ahead has none.
    void leadTimeBoundary()
    {
        CalendarScene s;
        s.store.setEvents({CalendarScene::event("in", s.at(9, 15), 30)});
        s.make();
        QCOMPARE(s.calendar->timeUntilStart(), std::optional(900.0));
        QVERIFY(s.calendar->shouldShowUpcomingEventActivity());

        CalendarScene t;
        auto e = CalendarScene::event("out", t.at(9, 15).addMSecs(500), 30);
        t.store.setEvents({e});
        t.make();
        QVERIFY(!t.calendar->timeUntilStart());
        QVERIFY(!t.calendar->shouldShowUpcomingEventActivity());
        // Half a second later exactly 900 s are left. No fetch is asked for here, so the countdown
        // must begin through the passing of time alone.
        t.advance(0.5);
        QCOMPARE(t.calendar->timeUntilStart(), std::optional(900.0));
        QCOMPARE(t.neighbours.take().last(), QStringLiteral("show A calendar"));
    }

    // The next event, the one inside the lead time (15 minutes) and the next to start
    // are found by start whatever the store's order; the first given wins a tie, and
    // events that ended, however long, are passed by. Now is 09:00.
    void nextEventsFollowStartsNotStoreOrder_data()
    {
        QTest::addColumn<TimedEvents>("events");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("relevant");
        QTest::addColumn<QString>("upcoming");
        using E = TimedEvents::value_type;
        // Given as 09:40, 09:20, 09:12: taking the first in the store would give c, the earliest
        // start gives a. At 12 minutes ahead, a is also inside the lead time, so all three answers
        // agree.
        QTest::newRow("latest first") << QList<E>{{"c", 9, 40, 30}, {"b", 9, 20, 30}, {"a", 9, 12, 30}} << QStringLiteral("a") << QStringLiteral("a") << QStringLiteral("a");
        // y and x both start at 09:10 and y is given first, so y must win although x sorts before
        // it by id. w comes first in the store but starts later, which keeps position alone from
        // deciding.
        QTest::newRow("tie keeps store order") << QList<E>{{"w", 9, 40, 1}, {"y", 9, 10, 30}, {"x", 9, 10, 30}} << QStringLiteral("y") << QStringLiteral("y") << QStringLiteral("y");
        // day runs from 06:00 for 360 minutes, to 12:00, so it is still on at 09:00. early starts
        // after it but ended at 07:10, so a search that goes back only to the latest start before
        // now would miss day. Only the next to start skips the running event and gives later.
        QTest::newRow("long running event") << QList<E>{{"later", 9, 10, 30}, {"early", 7, 0, 10}, {"day", 6, 0, 360}}
                                            << QStringLiteral("day") << QStringLiteral("day") << QStringLiteral("later");
        // past lasts 239 minutes from 05:00 and so ends at 08:59, a minute before now; gone ended
        // at 08:30. soon is 30 minutes ahead, which makes it the next event but leaves it outside
        // the lead time, so no event is relevant yet.
        QTest::newRow("long ended event") << QList<E>{{"soon", 9, 30, 30}, {"past", 5, 0, 239}, {"gone", 8, 0, 30}}
                                          << QStringLiteral("soon") << QStringLiteral("") << QStringLiteral("soon");
        QTest::newRow("nothing ahead") << QList<E>{{"past", 8, 0, 30}} << QStringLiteral("") << QStringLiteral("") << QStringLiteral("");
    }
    // Runs once for each row of the data slot. The events go into the store in the order the row
    // gives them, since that order is part of what is tested.
    void nextEventsFollowStartsNotStoreOrder()
    {
        QFETCH(TimedEvents, events);
        QFETCH(QString, next);
        QFETCH(QString, relevant);
        QFETCH(QString, upcoming);
        CalendarScene s;
        QList<StoredEvent> stored;
        for (const auto& [id, hour, minute, minutes] : events) stored << CalendarScene::event(id, s.at(hour, minute), minutes);
        s.store.setEvents(stored);
        s.make();
        // An absent event becomes a null string, which QString compares equal to an empty one, so
        // a row can expect no event without a flag of its own.
        const auto idOf = [](const std::optional<CalendarRecords::EventModel>& event) { return event ? event->id : QString(); };
        QCOMPARE(idOf(s.calendar->nextEventActivity()), next);
        QCOMPARE(idOf(s.calendar->relevantLiveActivityEvent()), relevant);
        QCOMPARE(idOf(s.calendar->nextUpcomingEvent()), upcoming);
    }

    // Follows one event from 09:10 to 09:20 through its whole life: a countdown to the start, a
    // peek as it starts, a countdown to the end, and then nothing left. The steps add up on one
    // clock, so changing one advance shifts all the numbers after it.
    void countdownTicksThenRunsWithPeekAndEnds()
    {
        CalendarScene s;
        s.store.setEvents({CalendarScene::event("e", s.at(9, 10), 10)});
        s.make();
        QSignalSpy ticks(s.calendar.get(), &CalendarManager::timeUntilStartChanged);
        s.advance(60);
        QCOMPARE(ticks.count(), 1);   // one change a minute while more than five minutes are left
        QCOMPARE(s.calendar->timeUntilStart(), std::optional(540.0));
        // One minute has passed already, so 480 s more bring the clock to 09:09, a minute before
        // the start.
        s.advance(480);
        QCOMPARE(s.calendar->timeUntilStart(), std::optional(60.0));
        // Drops the calls made so far, so that the peek looked for below must come from the last
        // minute before the start or from the start itself.
        s.neighbours.take();
        // Really 58.5 s are left, but the published value moves in whole seconds and still reads
        // 59.
        s.advance(1.5);
        QCOMPARE(s.calendar->timeUntilStart(), std::optional(59.0));
        // The clock is now at 09:10:01.5. The countdown to the start is gone and the one to the
        // end takes over: 598.5 s are left until 09:20, published as 599.
        s.advance(60);
        QVERIFY(!s.calendar->timeUntilStart());
        QCOMPARE(s.calendar->timeUntilEnd(), std::optional(599.0));
        QVERIFY(s.calendar->progressUntilEnd());
        const QStringList calls = s.neighbours.take();
        QVERIFY2(calls.contains("peek A bouncy 0.4 4"), qPrintable(calls.join(", ")));
        // While the event runs, its progress is published once in this minute, not with every
        // second.
        QSignalSpy progress(s.calendar.get(), &CalendarManager::progressUntilEndChanged);
        s.advance(60);
        QCOMPARE(progress.count(), 1);
        // At 09:21:01.5 the event is over. Each value tied to it has to be empty again, and no
        // live activity may stay behind.
        s.advance(600);
        QVERIFY(!s.calendar->timeUntilEnd());
        QVERIFY(!s.calendar->progressUntilEnd());
        QVERIFY(!s.calendar->nextEventActivity());
        QCOMPARE(s.neighbours.liveActivity(), LiveActivity::none);
    }

    // With the hold-back on, the event is chosen at once, but its countdown and live activity wait
    // about four seconds: nothing is shown after 3.9 s, and one show has come by 4.1 s.
    void startupHoldBack()
    {
        CalendarScene s(true);
        s.store.setEvents({CalendarScene::event("e", s.at(9, 10), 10)});
        s.make();
        QVERIFY(s.calendar->nextEventActivity());
        QVERIFY(!s.calendar->timeUntilStart());
        QVERIFY(s.neighbours.take().isEmpty());
        s.advance(3.9);
        QVERIFY(s.neighbours.take().isEmpty());
        s.advance(0.2);
        QCOMPARE(s.neighbours.take(), QStringList{"show A calendar"});
        QVERIFY(s.calendar->timeUntilStart());
    }

    // A dismissal moves the choice on to the next event. f is two hours away, far outside the lead
    // time, so nothing takes the place of the dismissed activity and the display ends up empty.
    void dismissAndUndo()
    {
        CalendarScene s;
        s.store.setEvents({CalendarScene::event("e", s.at(9, 10), 10), CalendarScene::event("f", s.at(11, 0), 10)});
        s.make();
        // Taken as a copy, because the dismissal replaces the next event while the test still
        // needs the old one.
        const auto first = *s.calendar->nextEventActivity();
        s.calendar->dismissEvent(first);
        s.settle();
        QCOMPARE(s.calendar->nextEventActivity()->id, QStringLiteral("f"));
        QVERIFY(s.neighbours.take().contains("pushDismissed"));
        QCOMPARE(s.neighbours.liveActivity(), LiveActivity::none);
        // The dismissed event is still relevant inside its lead time, but not shown.
        QVERIFY(s.calendar->hasRelevantEventActivity());
        QVERIFY(!s.calendar->shouldShowUpcomingEventActivity());
        QVERIFY(!s.calendar->timeUntilStart());   // the dismissed event's countdown is gone
        QVERIFY(s.calendar->undoLastDismissal());
        s.settle();
        QCOMPARE(s.calendar->nextEventActivity()->id, QStringLiteral("e"));
        // One dismissal can be undone once: with nothing left to bring back, the call answers
        // false.
        QVERIFY(!s.calendar->undoLastDismissal());
    }

    // The event runs from 09:00 to 09:01, so 60 s take the clock exactly to its end. As something
    // is playing, the display passes to it with a forced show rather than being left empty.
    void endHandsTheNotchToNowPlaying()
    {
        CalendarScene s;
        s.neighbours.nowPlaying = true;
        s.store.setEvents({CalendarScene::event("e", s.at(9, 0), 1)});
        s.make();
        s.neighbours.take();
        s.advance(60);
        QVERIFY(s.neighbours.take().contains("show A playing force"));
    }

    // Two rules are measured here: a gap of 1.25 s after a fetch before the next one, and the
    // merging of requests that arrive while one is already waiting.
    void fetchesAreSpacedAndCoalesced()
    {
        CalendarScene s;
        s.make();
        QCOMPARE(s.calendar->fetchCount(), 1);
        s.advance(0.5);
        // Asked for at 0.5 s and again at 0.6 s, both with no delay. At 1.2 s there is still one
        // fetch, and at 1.3 s there are two: the gap holds back both requests and a single fetch
        // serves them.
        s.calendar->scheduleFetchEvents(0);
        s.advance(0.1);
        s.calendar->scheduleFetchEvents(0);
        s.advance(0.6);
        QCOMPARE(s.calendar->fetchCount(), 1);
        s.advance(0.1);
        QCOMPARE(s.calendar->fetchCount(), 2);   // 1.25 s after the first fetch ended
        // Two seconds are more than the gap, so the first request of the burst below can fetch at
        // once.
        s.advance(2);
        // Five requests in one turn: the first fetches, the others wait for one follow-up.
        for (int i = 0; i < 5; ++i) s.calendar->scheduleFetchEvents(0);
        s.settle();
        QCOMPARE(s.calendar->fetchCount(), 3);
        // The follow-up comes between 0.3 and 0.4 s later, sooner than the gap of 1.25 s that the
        // requests above had to wait for.
        s.advance(0.3);
        QCOMPARE(s.calendar->fetchCount(), 3);
        s.advance(0.1);
        QCOMPARE(s.calendar->fetchCount(), 4);
    }

    // The gap since the last fetch must not be taken blindly from the clock. Set back an hour, the
    // clock puts that fetch in the future, and waiting for 1.25 s to pass since then would block
    // fetching for an hour.
    void clockSetBackDoesNotStallFetches()
    {
        CalendarScene s;
        s.make();
        s.advance(2);
        s.clock.set(s.clock.now().addSecs(-3600));
        s.calendar->scheduleFetchEvents(0);
        s.settle();
        QCOMPARE(s.calendar->fetchCount(), 2);
        // The usual gap applies again after the jump: this request follows a fetch directly and is
        // served within 1.3 s.
        s.calendar->scheduleFetchEvents(0);
        s.advance(1.3);
        QCOMPARE(s.calendar->fetchCount(), 3);
    }

    // A change in the store is not fetched at once but between 0.3 and 0.4 s later. The rest of
    // the test goes through the settings that decide whether a fetch reads any events or clears
    // them.
    void storeChangeWaitsAndFollowsSettings()
    {
        CalendarScene s;
        s.make();
        s.advance(2);
        s.store.setEvents({CalendarScene::event("new", s.at(9, 30), 10)});
        s.settle();
        s.advance(0.3);
        QCOMPARE(s.calendar->fetchCount(), 1);
        s.advance(0.1);
        QCOMPARE(s.calendar->fetchCount(), 2);
        QCOMPARE(s.calendar->events().size(), 1);

        // Every calendar excluded: no query, no events, timers stopped.
        s.settings->set(SettingsKeys::excludedCalendars, SettingsKeys::StringSet{"work"});
        // Passes the gap between fetches, so that the request below is served during settle and
        // the checks see its result. The same pause comes before the other requests in this test.
        s.advance(2);
        s.calendar->scheduleFetchEvents(0);
        s.settle();
        QVERIFY(s.calendar->events().isEmpty());
        QVERIFY(!s.calendar->nextEventActivity());

        // The lock-screen widget keeps fetching with the calendar off; without it the state clears.
        s.settings->set(SettingsKeys::excludedCalendars, SettingsKeys::StringSet{});
        s.settings->set(SettingsKeys::enableCalendar, false);
        s.settings->set(SettingsKeys::allowCalendarWidgetWhenLocked, true);
        s.advance(2);
        s.calendar->scheduleFetchEvents(0);
        s.settle();
        QCOMPARE(s.calendar->events().size(), 1);
        // With the calendar off, the lock-screen widget was the last reason to fetch. Turning the
        // lock screen off removes it even though the widget itself is still allowed.
        s.settings->set(SettingsKeys::enableLockScreen, false);
        s.advance(2);
        s.calendar->scheduleFetchEvents(0);
        s.settle();
        QVERIFY(s.calendar->events().isEmpty());
    }

    // Each calendar feeds one place only. b starts at 09:05, before a, but its calendar is limited
    // to the expanded view, so the live activity has to take a, and the expanded list holds b
    // alone.
    void displayModesCutTheLists()
    {
        CalendarScene s;
        auto description = SimulatedCalendarStore::Description{};
        description.status = CalendarStore::fullAccess;
        description.calendars = {{"live", "Live", QColor(Qt::red), StoredCalendar::Kind::exchange, false, {}},
                                 {"view", "View", QColor(Qt::blue), StoredCalendar::Kind::local, false, {}}};
        s.store.setDescription(description);
        auto a = CalendarScene::event("a", s.at(9, 10), 10);
        a.calendarId = "live";
        auto b = CalendarScene::event("b", s.at(9, 5), 10);
        b.calendarId = "view";
        s.store.setEvents({a, b});
        s.settings->set(SettingsKeys::calendarDisplayModes, SettingsKeys::StringDictionary{{"live", "liveActivity"}, {"view", "expandedView"}});
        s.make();
        QCOMPARE(s.calendar->nextEventActivity()->id, QStringLiteral("a"));
        QCOMPARE(s.calendar->expandedViewFilteredEventsCache().size(), 1);
        QCOMPARE(s.calendar->expandedViewFilteredEventsCache().first().id, QStringLiteral("b"));
        // The store gives Live first, and Live also comes first by name, so the list offered
        // follows neither of these orders.
        QCOMPARE(s.calendar->availableCalendars().first().id, QStringLiteral("view"));
    }

    // Covers both ways a request can go: with the status undetermined the user is asked and the
    // answer arrives later, with access denied the answer is already known.
    void accessRequests()
    {
        CalendarScene s;
        SimulatedCalendarStore::Description description;
        description.status = CalendarStore::notDetermined;
        s.store.setDescription(description);
        s.settings->set(SettingsKeys::enableCalendar, false);
        s.make();
        std::optional<bool> answer;
        s.calendar->requestCalendarAccess([&](bool granted) { answer = granted; });
        // Checked before settle: the prompt is recorded when the request is made, not when its
        // answer comes back.
        QVERIFY(s.settings->get(SettingsKeys::hasPromptedCalendarPermission));
        s.settle();
        QCOMPARE(answer, std::optional(true));
        QVERIFY(s.settings->get(SettingsKeys::enableCalendar));
        QCOMPARE(s.settings->get(SettingsKeys::idleActivity), ExpandedActivity::calendar);   // first launch
        QCOMPARE(s.calendar->authorizationStatus(), int(CalendarStore::fullAccess));

        CalendarScene d;
        description.status = CalendarStore::denied;
        d.store.setDescription(description);
        d.make();
        // No settle is needed, as a denied status is answered within the call. answer still holds
        // true from the first scene, so reading false proves that this callback ran. No prompt is
        // recorded, because none was shown.
        d.calendar->requestCalendarAccess([&](bool granted) { answer = granted; });
        QCOMPARE(answer, std::optional(false));
        QVERIFY(!d.settings->get(SettingsKeys::hasPromptedCalendarPermission));
    }

    // Starts with a running countdown and with the calendar as the idle activity, so that losing
    // access has something to clear in each place: events, next event, countdown, live activity
    // and the idle setting, which falls back to now playing.
    void revokedAccessClearsOnActivation()
    {
        CalendarScene s;
        s.store.setEvents({CalendarScene::event("e", s.at(9, 10), 10)});
        s.settings->set(SettingsKeys::idleActivity, ExpandedActivity::calendar);
        s.make();
        QVERIFY(s.calendar->timeUntilStart());
        auto description = SimulatedCalendarStore::Description{};
        description.status = CalendarStore::denied;
        // Keeps the calendars as they were, so the status is the only thing that changes.
        description.calendars = s.store.calendars();
        // The change of permission is learnt on activation.
        s.store.setDescription(description);
        s.systemEvents.post("didBecomeActive");
        s.advance(2);
        QCOMPARE(s.calendar->authorizationStatus(), int(CalendarStore::denied));
        QCOMPARE(s.settings->get(SettingsKeys::idleActivity), ExpandedActivity::nowPlaying);
        QVERIFY(s.calendar->events().isEmpty());
        QVERIFY(!s.calendar->nextEventActivity());
        QVERIFY(!s.calendar->timeUntilStart());
        QCOMPARE(s.neighbours.liveActivity(), LiveActivity::none);
    }

    void hourlyChime()
    {
        CalendarScene s;
        s.settings->set(SettingsKeys::playHourlyChime, true);
        // Set before make, so the first chime is armed for 14:00, two seconds ahead.
        s.clock.set(s.at(13, 59, 58));
        s.make();
        // Reaches 14:00:00.5, just past the hour. The 3599 s after that end at 14:59:59.5, still
        // short of 15:00, and the last second crosses it, so a timer that drifted by half a second
        // would be noticed.
        s.advance(2.5);
        QCOMPARE(s.soundsPlayed(), QStringList{"chime"});
        s.advance(3599);   // re-armed a second after 14:00 for 15:00
        QCOMPARE(s.soundsPlayed(), QStringList{"chime"});
        s.advance(1);
        QCOMPARE(s.soundsPlayed(), (QStringList{"chime", "chime"}));

        CalendarScene off;
        off.settings->set(SettingsKeys::playHourlyChime, true);
        off.settings->set(SettingsKeys::enableCalendar, false);
        off.make();
        // From 09:00 this passes 10:00 by a second. With the calendar off no chime may sound, and
        // no timer may be left armed either.
        off.advance(3601);
        QVERIFY(off.soundsPlayed().isEmpty());
        QVERIFY(!off.calendar->hourlyChimeTimer);
    }

    // Two seconds from 23:59:59 lead to 00:00:01 on 6 January. The selected day moves along with
    // today, and the new day costs exactly one more fetch.
    void midnightRollover()
    {
        CalendarScene s;
        s.clock.set(s.at(23, 59, 59));
        s.make();
        const int fetches = s.calendar->fetchCount();
        s.advance(2);
        QCOMPARE(s.calendar->selectedDate(), QDate(2026, 1, 6));
        QCOMPARE(s.calendar->fetchCount(), fetches + 1);
    }

    void selectionGridAndAgenda()
    {
        CalendarScene s;
        auto placed = CalendarScene::event("placed", s.at(9, 10), 30);
        placed.placeTitle = QStringLiteral("Office");
        s.store.setEvents({placed, CalendarScene::event("wed", s.at(9, 0).addDays(2), 30),
                           CalendarScene::event("thu", s.at(9, 0).addDays(3), 30),
                           CalendarScene::event("fri", s.at(9, 0).addDays(4), 30)});
        s.make();
        // Today's agenda: the next event with its place, then the following days.
        QVERIFY(s.calendar->selectedSection());
        QCOMPARE(s.calendar->selectedSection()->detailEventIDs, QSet<QString>{"placed"});
        // Wednesday and Thursday are listed; Friday's event is in the store but gets no section.
        QCOMPARE(s.calendar->upcomingSections().size(), 2);   // Friday no longer fits
        // False although today is selected. It turns true at the end of this test, where today has
        // no section left.
        QVERIFY(!s.calendar->isShowingToday());
        const auto days = s.calendar->compactCalendarDays();
        // Whether the week begins on Sunday or Monday, the 4 or 3 blank cells before Thursday and
        // the 31 days need five rows, hence 35 cells. The blank ones have no date, which the views
        // see as null in the first cell.
        QCOMPARE(days.size(), 35);   // January 2026 starts on a Thursday
        QCOMPARE(s.calendar->compactCalendarWeekdays().size(), 7);
        int dotted = 0;
        for (const auto& cell : days) dotted += cell.eventIndicators.size();
        // Four days with one event each give one dot each.
        QCOMPARE(dotted, 4);
        // What the views read: the records' fields by name, null for what is absent.
        const QVariantMap shown = s.calendar->property("selectedSection").toMap();
        QVERIFY(shown.value("title").isNull());
        QCOMPARE(shown.value("detailEventIDs").toStringList(), QStringList{"placed"});
        const QVariantMap row = shown.value("visibleRegular").toList().first().toMap();
        QCOMPARE(row.value("location").toMap().value("title").toString(), QStringLiteral("Office"));
        QCOMPARE(row.value("calendar").toMap().value("colorAsset").toString(), QStringLiteral("OrvaneRoseColor"));
        const QVariantList cells = s.calendar->property("compactCalendarDays").toList();
        QCOMPARE(cells.size(), 35);
        QVERIFY(cells.first().toMap().value("date").isNull());
        QCOMPARE(s.calendar->property("upcomingSections").toList().first().toMap().value("totalBudget").toDouble(), 5.0);

        // A burst of selections: the grid follows each at once, the agenda once after the last.
        QSignalSpy grid(s.calendar.get(), &CalendarManager::compactCalendarDaysChanged);
        QSignalSpy section(s.calendar.get(), &CalendarManager::selectedSectionChanged);
        QSignalSpy upcoming(s.calendar.get(), &CalendarManager::upcomingSectionsChanged);
        s.calendar->selectDate(QDate(2026, 1, 7));
        s.calendar->selectDate(QDate(2026, 1, 8));
        s.calendar->selectDate(QDate(2026, 1, 9));
        // Compared before settle: the grid's signal is sent within selectDate itself, while the
        // agenda's has not come yet.
        QCOMPARE(grid.count(), 3);
        QCOMPARE(section.count(), 0);
        s.settle();
        QCOMPARE(section.count(), 1);
        QCOMPARE(upcoming.count(), 1);
        QCOMPARE(s.calendar->selectedSection()->visibleRegular.first().id, QStringLiteral("fri"));
        QVERIFY(s.calendar->upcomingSections().isEmpty());
        QCOMPARE(s.calendar->selectedDayNumber(), QStringLiteral("9"));

        // Another moment of the selected day, or a rebuild with nothing new, tells nobody.
        grid.clear();
        section.clear();
        // The same day as the one selected, only at 18:00. The selection goes by day, so the time
        // makes no difference.
        s.calendar->selectDate(QDateTime(QDate(2026, 1, 9), QTime(18, 0), QTimeZone::utc()));
        s.calendar->rebuildSections();
        s.settle();
        QCOMPARE(grid.count(), 0);
        QCOMPARE(section.count(), 0);

        // Today with nothing left to show.
        s.calendar->selectDate(QDate(2026, 1, 5));
        // The clock reaches 10:00 and the event placed at 09:10 ended at 09:40, so today's section
        // disappears.
        s.advance(3600);
        QVERIFY(!s.calendar->selectedSection());
        QVERIFY(s.calendar->isShowingToday());
    }

    // 17 February 2026 is the Chinese New Year, which gives both a day label and the special month
    // start. The alternate calendar is set after make and the labels are read with no settle
    // between, so they must follow the store's description straight away.
    void alternateCalendarLabels()
    {
        CalendarScene s;
        s.make();
        const QDateTime newYear(QDate(2026, 2, 17), QTime(12, 0), QTimeZone::utc());
        QVERIFY(s.calendar->alternateCalendarDayLabel(newYear).isNull());
        QCOMPARE(s.calendar->alternateCalendarMonthStart(newYear), QStringLiteral("none"));
        auto description = SimulatedCalendarStore::Description{};
        description.status = CalendarStore::fullAccess;
        description.alternateCalendar = QStringLiteral("Chinese");
        s.store.setDescription(description);
        // Only the ending is compared, the name of the first day of a lunar month, so the label
        // may carry more text before it.
        QVERIFY(s.calendar->alternateCalendarDayLabel(newYear).toString().endsWith(QStringLiteral("初一")));
        QCOMPARE(s.calendar->alternateCalendarMonthStart(newYear), QStringLiteral("newYear"));
    }

    // The event is at 10:00 and the journey takes 300 s, so the time to leave is 09:55. The
    // notification comes ten minutes before that, at 09:45.
    void timeToLeave()
    {
        CalendarScene s;
        s.settings->set(SettingsKeys::notifyWhenTimeToLeave, true);
        s.directions.setAnswer(300);
        auto e = CalendarScene::event("trip", s.at(10, 0), 60);
        e.placeTitle = "Office";
        e.geo = std::make_pair(52.5, 13.4);
        s.store.setEvents({e});
        s.make();
        s.advance(2.1);
        QCOMPARE(s.calendar->timeToTravel(), std::optional(300.0));
        QCOMPARE(s.directions.requestCount(), 1);
        // Together with the 2.1 s above this stops at 09:44:59.9, a tenth of a second too early.
        // The next 0.2 s cross 09:45.
        s.advance(45 * 60 - 2.2);
        QVERIFY(!s.neighbours.take().contains("timeToLeave A 8"));
        s.advance(0.2);
        const QStringList calls = s.neighbours.take();
        QVERIFY2(calls.contains("timeToLeave A 8"), qPrintable(calls.join(", ")));
        QCOMPARE(s.soundsPlayed().count("directions"), 1);
        // Presenting again while it shows plays no second sound.
        s.calendar->resetTimeToLeave();
        s.settle();
        // The calls before were already taken, so the reset is seen to close the notification and
        // do nothing else. It also forgets the travel time.
        QCOMPARE(s.neighbours.take(), QStringList{"closeNotification"});
        QVERIFY(!s.calendar->timeToTravel());
    }

    void timeToLeaveLimitsAndStaleAnswers()
    {
        CalendarScene s;
        s.settings->set(SettingsKeys::notifyWhenTimeToLeave, true);
        s.directions.setAnswer(10800);
        auto e = CalendarScene::event("trip", s.at(12, 0), 60);
        e.geo = std::make_pair(1.0, 2.0);
        s.store.setEvents({e});
        s.make();
        s.advance(2.1);
        QCOMPARE(s.calendar->timeToTravel(), std::optional(10800.0));
        // Goes on to about eight seconds before the event starts. A journey of three hours is
        // published as the travel time, but never leads to a notification.
        s.advance(3 * 3600 - 10);
        QVERIFY(!s.neighbours.take().contains("timeToLeave A 8"));

        // An answer that arrives after a reset is dropped.
        CalendarScene t;
        t.settings->set(SettingsKeys::notifyWhenTimeToLeave, true);
        t.directions.setAnswer(300);
        t.store.setEvents({e});
        t.make();
        // Called directly instead of waiting for it to happen by itself, so that the reset can
        // come between the request and its answer. The request is still counted; only its result
        // must not appear.
        t.calendar->updateTimeToLeave(*t.calendar->nextEventActivity());   // its answer waits in the queue
        t.calendar->resetTimeToLeave();
        t.settle();
        QCOMPARE(t.directions.requestCount(), 1);
        QVERIFY(!t.calendar->timeToTravel());

        // Locked: the notification is asked for, but no sound plays.
        CalendarScene u;
        u.settings->set(SettingsKeys::notifyWhenTimeToLeave, true);
        u.directions.setAnswer(3000);
        u.neighbours.locked = true;
        // The journey takes 50 of the 55 minutes left, so the user should leave at 09:05. Ten
        // minutes before that is 08:55, already past, so the notification is due as soon as the
        // travel time is known.
        auto soon = CalendarScene::event("soon", u.at(9, 55), 30);
        soon.geo = std::make_pair(1.0, 2.0);
        u.store.setEvents({soon});
        u.make();
        u.advance(2.1);
        QVERIFY(u.neighbours.take().contains("timeToLeave A 8"));
        QCOMPARE(u.soundsPlayed().count("directions"), 0);

        // Without location authorisation nothing is asked.
        CalendarScene v;
        v.settings->set(SettingsKeys::notifyWhenTimeToLeave, true);
        v.neighbours.location = 2;
        v.store.setEvents({soon});
        v.make();
        v.advance(2.1);
        QCOMPARE(v.directions.requestCount(), 0);
    }

    // The address decides, not the type: the third event claims to be a Zoom meeting but holds a
    // file URL, and must not be opened. The list is compared whole, so both web links must open
    // once, in the order of the calls.
    void joinOpensOnlySafeLinks()
    {
        CalendarScene s;
        s.make();
        CalendarManager::EventModel event;
        event.meeting = CalendarRecords::EventMeeting{QUrl("https://zoom.us/j/1"), CalendarRecords::EventMeetingType::zoom};
        s.calendar->joinMeeting(event);
        event.meeting = CalendarRecords::EventMeeting{QUrl("https://meet.google.com/abc"),
                                                      CalendarRecords::EventMeetingType::googleMeet};
        s.calendar->joinMeeting(event);
        event.meeting = CalendarRecords::EventMeeting{QUrl("file:///etc/passwd"), CalendarRecords::EventMeetingType::zoom};
        s.calendar->joinMeeting(event);
        QCOMPARE(s.urls.opened, (QList<QUrl>{QUrl("https://zoom.us/j/1"), QUrl("https://meet.google.com/abc")}));
    }

    // With all displays on, each target gets the same calls. The shows for all three come first
    // and the peeks follow, in the order of the targets. Comparing the whole rest of the list also
    // rules out extra calls.
    void allDisplaysPresentation()
    {
        CalendarScene s;
        s.neighbours.allDisplays = true;
        s.neighbours.targets = {"A", "B", "C"};
        // Asks for a peek ahead of the start, seen below as smooth 0.35; the one at the start
        // itself is bouncy 0.4 in the countdown test.
        s.settings->set(SettingsKeys::beforeEventStarts, true);
        s.store.setEvents({CalendarScene::event("e", s.at(9, 10), 10)});
        s.make();
        const QStringList calls = s.neighbours.take();
        QCOMPARE(calls.mid(0, 3), (QStringList{"show A calendar", "show B calendar", "show C calendar"}));
        QCOMPARE(calls.mid(3), (QStringList{"peek A smooth 0.35 4", "peek B smooth 0.35 4", "peek C smooth 0.35 4"}));
    }
};

int main(int argc, char** argv)
{
    // Must exist before the tests run, as timers and queued calls depend on the application
    // object. Declared first, it also outlives the test object.
    QGuiApplication app(argc, argv);
    CalendarManagerTest test;
    // qExec returns the number of failed tests, so the exit code is zero only when none failed.
    return QTest::qExec(&test, argc, argv);
}
#include "CalendarManagerTest.moc"
