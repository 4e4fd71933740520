// The calendar live activity and the calendar peek over a real controller in
// virtual time: hovers, clicks (opened through a real calendar model, so the
// links that leave are the ones it allows), and the wakes that move the timer
// and the hourglass with the wall clock.
#include "Orvane/Calendar/CalendarScene.h"
#include "Orvane/Notch/NotchFixture.h"

#include "Orvane/NotchViews/NotchCalendarSource.h"
#include "Orvane/NotchViews/NotchLiveActivitiesModel.h"
#include "Orvane/NotchViews/NotchMediaControls.h"
#include "Orvane/NotchViews/NotchQuickPeekModel.h"
#include "Runtime/Animation.h"

#include <QSignalSpy>
#include <QTest>

using LiveActivity = NotchController::LiveActivity;
using QuickPeek = NotchController::QuickPeek;
using EventModel = CalendarRecords::EventModel;

namespace {
struct RecordingMedia final : NotchMediaControls {
    bool playing = false;
    int opens = 0;
    bool isPlaying() const override { return playing; }
    void syncLovedState() override {}
    void syncShuffleState() override {}
    void syncRepeatState() override {}
    void restartIdleTimer() override {}
    void cancelIdleDebounce() override {}
    void togglePlayPause() override {}
    void openSourceApp() override { ++opens; }
};

// The event and its timers as a test sets them; opening and joining go to a
// real calendar model.
struct SetCalendar final : NotchCalendarSource {
    using NotchCalendarSource::NotchCalendarSource;
    std::optional<EventModel> event;
    // Assigning these tells nobody. The models hear of new values through set(), which a test
    // leaves out when it wants to see what they notice by themselves.
    std::optional<double> untilStart, untilEnd, progress;
    std::optional<EventModel> nextEventActivity() const override { return event; }
    std::optional<double> timeUntilStart() const override { return untilStart; }
    std::optional<double> timeUntilEnd() const override { return untilEnd; }
    std::optional<double> progressUntilEnd() const override { return progress; }
    void set() { emit changed(); }
};

// The part of a peek request that the tests compare. QCOMPARE needs operator== to compare lists of
// them.
struct Peek {
    bool isShowing;
    QuickPeek peek;
    bool operator==(const Peek&) const = default;
};

QDateTime at(int hour, int minute) { return QDateTime(QDate(2026, 1, 5), QTime(hour, minute), QTimeZone::utc()); }

// Puts both models on a real controller, while haptics, peeks and expansions end in counters and
// lists here. Members stand in the order they need each other: the clock runs on notch's
// scheduler, and the models come last so that they are destroyed before the controller and the
// sources they were given. The hooks capture this, so a fixture has to stay where it was built.
struct CalendarFixture {
    CalendarScene scene;
    NotchFixture notch;
    SettableClock clock{at(9, 0), &notch.scheduler};
    RecordingMedia media;
    std::unique_ptr<SetCalendar> calendar;
    int haptics = 0;
    bool option = false;
    QList<Peek> peeks;
    int expansions = 0;
    std::unique_ptr<NotchController> controller;
    NotchLiveActivitiesModel model;
    NotchQuickPeekModel peekModel;

    explicit CalendarFixture(bool housing = true)
    {
        // Comes first because scene.calendar is handed to the source on the next line.
        scene.make();
        calendar = std::make_unique<SetCalendar>(scene.calendar.get());
        notch.setScreens({housing ? NotchScreens::housing(NotchScreens::builtIn, true, true, 0)
                                  : NotchScreens::plain(NotchScreens::external, true, 0)});
        const QString uuid = housing ? NotchScreens::builtIn : NotchScreens::external;
        controller = std::make_unique<NotchController>(
            uuid, NotchEnvironment{notch.scheduler, notch.screens, notch.settings, notch.neighbours});
        if (const auto s = controller->screen()) controller->updateNotchGeometry(*s);
        model.setMediaControls(&media);
        model.setLockState([] { return false; });
        model.setHapticPerformer([this] { ++haptics; });
        // Keeps whether and what to show, and drops the flag and the three numbers after it. The
        // request ends here and does not reach the controller.
        model.setQuickPeekPresenter([this](bool s, QuickPeek p, bool, double, double, double) { peeks.append({s, p}); });
        model.setExpander([this](bool, bool, bool) { ++expansions; });
        model.setOptionReader([this] { return option; });
        model.setCalendarSource(calendar.get());
        model.setClock(&clock);
        // The controller comes after the hooks and sources, so the model does not start on it with
        // one of them still unset.
        model.setController(controller.get());
        peekModel.setMediaControls(&media);
        peekModel.setCalendarSource(calendar.get());
        peekModel.setClock(&clock);
        peekModel.setController(controller.get());
        controller->setLiveActivity(LiveActivity::isCalendar);
        controller->setHasLiveActivity(true);
    }
    // Replaces the event and announces it once. The time values stay as they are, so a test that
    // needs untilStart or progress assigns it before the call. Without a link the new event has no
    // meeting, even if the one before had.
    void setEvent(const QDateTime& start, const QDateTime& end, const std::optional<QString>& link = std::nullopt)
    {
        EventModel e;
        e.id = QStringLiteral("standup");
        e.iCalUID = QStringLiteral("u");
        e.title = QStringLiteral("Standup");
        e.startDate = start;
        e.endDate = end;
        if (link) e.meeting = CalendarRecords::EventMeeting{QUrl(*link), std::nullopt};
        calendar->event = e;
        calendar->set();
    }
    // A key that is not in the map gives an empty QVariant, which reads as 0.0, false or an empty
    // string. An expected value of that kind does not prove that the key exists.
    QVariant cal(const char* key) const { return model.calendarMap().value(QLatin1String(key)); }
    // One millisecond of virtual time lets a hover's peek through, where advance(0) does not.
    void yield() { notch.scheduler.advance(0.001); }
};
}

class CalendarActivityTest : public QObject {
    Q_OBJECT
private slots:
    // The first argument of dispatchHover() is true for the leading side and false for the
    // trailing one; the second tells entering from leaving. The same hover is tried on an event
    // without a meeting and on one with it, and the haptic comes on entering the latter, not on
    // leaving.
    void trailingHoverRevealsTheCameraOnlyOverAMeeting()
    {
        CalendarFixture f;
        // 600 s are the ten minutes from the clock's 9:00 to the start at 9:10. The source does
        // not work this out from the event, so the two have to be kept in step by hand.
        f.calendar->untilStart = 600;
        f.setEvent(at(9, 10), at(9, 40));
        f.model.dispatchHover(false, true);
        QCOMPARE(f.haptics, 0);
        QVERIFY(!f.controller->isMouseInsideRightContent());
        QCOMPARE(f.cal("cameraOpacity").toDouble(), 0.0);
        QCOMPARE(f.cal("countdownText").toString(), "10m");

        f.setEvent(at(9, 10), at(9, 40), QStringLiteral("https://meet.example.com/abc"));
        f.model.dispatchHover(false, true);
        QCOMPARE(f.haptics, 1);
        QVERIFY(f.controller->isMouseInsideRightContent());
        QCOMPARE(Transaction::animationFor(f.controller.get(), "isMouseInsideRightContent"), Animation::spring(0.2, 1.0));
        // The countdown dims and grows; the white camera shows.
        QCOMPARE(f.cal("timerOpacity").toDouble(), 0.75);
        QCOMPARE(f.cal("timerScale").toDouble(), 1.2);
        QCOMPARE(f.cal("cameraOpacity").toDouble(), 0.85);
        QCOMPARE(f.cal("cameraColor").value<QColor>(), QColor(Qt::white));
        f.model.dispatchHover(false, false);
        QCOMPARE(f.haptics, 1);
        QCOMPARE(f.cal("cameraOpacity").toDouble(), 0.0);
    }

    void leadingHoverShowsTheEventPeekOnlyWithNotchMetrics()
    {
        {
            // The block ends this fixture before the next one is built.
            CalendarFixture pill(false);
            pill.setEvent(at(9, 10), at(9, 40));
            pill.model.dispatchHover(true, true);
            pill.yield();
            QCOMPARE(pill.haptics, 0);
            QVERIFY(pill.peeks.isEmpty());
            QVERIFY(!pill.controller->isMouseInsideLeftContent());
        }

        CalendarFixture f;
        f.setEvent(at(9, 10), at(9, 40));
        f.model.dispatchHover(true, true);
        // The haptic and the hover state are there at once, but the peek needs time to pass, which
        // a step of 0 s does not give it.
        f.notch.scheduler.advance(0);
        QCOMPARE(f.haptics, 1);
        QVERIFY(f.controller->isMouseInsideLeftContent());
        QVERIFY(f.peeks.isEmpty());
        f.yield();
        QCOMPARE(f.peeks, (QList<Peek>{{true, QuickPeek::isCalendar}}));
        // Without the calendar peek setting: the peek still follows, no haptic.
        f.notch.settings.set(SettingsKeys::enableCalendarQuickPeek, false);
        f.model.dispatchHover(true, false);
        f.model.dispatchHover(true, true);
        f.yield();
        QCOMPARE(f.haptics, 1);
        // One request from the first entry, two more from leaving and entering again.
        QCOMPARE(f.peeks.size(), 3);
    }

    // scheme belongs to the first address opened and launched is the first application started; an
    // empty string means there was none.
    void leadingClickOpensThePreferredApplication_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("launched");
        QTest::newRow("no preferred application: Calendar") << "" << "ical" << "";
        QTest::newRow("another application is only opened") << "org.gnome.Calendar" << "" << "org.gnome.Calendar";
        QTest::newRow("Fantastical shows the day") << "com.flexibits.fantastical2.mac" << "x-fantastical3" << "";
        QTest::newRow("Notion Calendar shows the event") << "com.cron.electron" << "cron" << "";
    }
    void leadingClickOpensThePreferredApplication()
    {
        QFETCH(QString, handler);
        QFETCH(QString, scheme);
        QFETCH(QString, launched);
        CalendarFixture f;
        if (!handler.isEmpty()) {
            f.scene.applications.install(handler, QStringLiteral("/usr/share/applications/app.desktop"));
            // Both calendar schemes get the handler. The loop's own scheme hides the fetched one
            // just inside the loop, so the comparison below uses the row's.
            for (const char* scheme : {"ical", "webcal"}) f.scene.applications.setDefaultHandler(scheme, handler);
        }
        f.setEvent(at(9, 10), at(9, 40));
        f.model.handleLeadingTap();
        f.notch.scheduler.runUntilIdle();
        QCOMPARE(f.expansions, 0);
        // value(0) on an empty list gives an empty QUrl, and an empty string on the next line, so
        // a row can also say that nothing was opened.
        QCOMPARE(f.scene.urls.opened.value(0).scheme(), scheme);
        QCOMPARE(f.scene.applications.launched.value(0), launched);
    }

    void leadingClickWhilePlayingOpensThePlayerUnlessOptionIsHeld()
    {
        CalendarFixture f;
        f.media.playing = true;
        f.setEvent(at(9, 10), at(9, 40));
        f.model.handleLeadingTap();
        QCOMPARE(f.media.opens, 1);
        QVERIFY(f.scene.urls.opened.isEmpty());
        // Option on the click itself, or held on the keyboard.
        f.model.handleLeadingTap(int(Qt::AltModifier));
        QCOMPARE(f.media.opens, 1);
        QCOMPARE(f.scene.urls.opened.size(), 1);
        f.option = true;
        f.model.handleLeadingTap();
        QCOMPARE(f.scene.urls.opened.size(), 2);
        // With no event the notch expands instead.
        f.calendar->event.reset();
        f.calendar->set();
        // Playback is still on, and Option is what takes the tap past the player, where it then
        // finds no event to open.
        f.model.handleLeadingTap(int(Qt::AltModifier));
        f.notch.scheduler.runUntilIdle();
        QCOMPARE(f.expansions, 1);
    }

    // The link is whatever the event carries, and its scheme decides: https is opened, a local
    // file or a script is not.
    void trailingClickJoinsOnlyWebAndMeetingLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://meet.example.com/abc" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }
    void trailingClickJoinsOnlyWebAndMeetingLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        CalendarFixture f;
        f.setEvent(at(9, 10), at(9, 40), link);
        f.model.handleTrailingTap();
        f.notch.scheduler.runUntilIdle();
        QCOMPARE(f.scene.urls.opened.size(), opens ? 1 : 0);
        // The click is the meeting's either way: the notch does not expand.
        QCOMPARE(f.expansions, 0);

        // Without a link the click expands the notch.
        f.setEvent(at(9, 10), at(9, 40));
        f.model.handleTrailingTap();
        f.notch.scheduler.runUntilIdle();
        QCOMPARE(f.expansions, 1);
    }

    // The clock starts at 9:00, in the middle of an event that ends at 9:05. progress keeps its
    // 0.5 to the last line, so it is the model's own wake by the clock that takes the ring away,
    // not a new value from the source.
    void theRingYieldsToTheCountdownJustAfterTheEnd()
    {
        CalendarFixture f;
        f.calendar->progress = 0.5;
        f.setEvent(at(8, 55), at(9, 5));
        QCOMPARE(f.cal("timer").toString(), "ring");
        QCOMPARE(f.cal("inProgress").toBool(), true);
        // 5 x 60 + 0.3 s leads to 0.3 s after the end, where the ring still stands; 0.1 s later it
        // is gone. The wake has to fall in that narrow gap, so a change to its delay shows up
        // here.
        f.notch.scheduler.advance(5 * 60 + 0.3);
        QCOMPARE(f.cal("timer").toString(), "ring");
        f.notch.scheduler.advance(0.1);
        // Nothing till the next start is known.
        QCOMPARE(f.cal("timer").toString(), "none");
        f.calendar->untilStart = 1800;
        f.calendar->set();
        QCOMPARE(f.cal("timer").toString(), "countdown");
        QCOMPARE(f.cal("countdownText").toString(), "30m");
    }

    // Under the open notch the columns are not drawn: the countdown's seconds, or the
    // ring taking its place at the start, would still be drawn and animated there unseen.
    void theCoveredActivityHoldsStillTillTheNotchCloses()
    {
        CalendarFixture f;
        f.calendar->untilStart = 59;
        f.setEvent(at(9, 1), at(9, 31));
        QCOMPARE(f.cal("countdownText").toString(), "59s");
        f.controller->setIsExpanded(true);
        // Made after the notch has opened, so a signal from the opening itself is not counted.
        QSignalSpy changes(&f.model, &NotchLiveActivitiesModel::calendarChanged);
        for (const double seconds : {58.0, 30.0, 1.0}) {
            f.calendar->untilStart = seconds;
            f.calendar->set();
        }
        // The start passes: the model's own wake and the calendar's new values.
        f.notch.scheduler.advance(61);
        // 61 s after 9:00 is one second past the start at 9:01, so the source now changes over
        // from time until the start to a first bit of progress.
        f.calendar->untilStart.reset();
        f.calendar->progress = 0.01;
        f.calendar->set();
        QCOMPARE(changes.count(), 0);
        // The map is held back as well as the signal and still gives what it had before the
        // opening.
        QCOMPARE(f.cal("timer").toString(), "countdown");
        QCOMPARE(f.cal("countdownText").toString(), "59s");

        f.controller->setIsExpanded(false);
        // Closing is enough to bring the model up to date, with no further set(): it takes the
        // latest values and skips those in between.
        QCOMPARE(f.cal("timer").toString(), "ring");
        QCOMPARE(f.cal("inProgress").toBool(), true);
        QCOMPARE(f.cal("progress").toDouble(), 0.01);
    }

    void thePeekShowsTheEventAndItsHourglass()
    {
        CalendarFixture f;
        f.controller->setQuickPeek(QuickPeek::isCalendar);
        f.setEvent(at(9, 30), at(11, 35));
        QVariantMap peek = f.peekModel.calendarMap();
        QCOMPARE(peek.value("title").toString(), "Standup");
        QCOMPARE(peek.value("symbol").toString(), "gauge.with.needle.fill");
        // 9:30 to 11:35 is 125 minutes.
        QCOMPARE(peek.value("durationText").toString(), "2h 5m");
        // At its start the hourglass turns up without any new value from the model.
        f.calendar->progress = 0.1;
        f.notch.scheduler.advance(30 * 60);
        peek = f.peekModel.calendarMap();
        QCOMPARE(peek.value("running").toBool(), true);
        QCOMPARE(peek.value("symbol").toString(), "hourglass.bottomhalf.fill");
        // Indicator in grey while the setting is off.
        f.notch.settings.set(SettingsKeys::useColoredCalendarIndicator, false);
        // Read again with no set() and no time passed, so the setting has to count at once.
        // alphaF() gives a float, hence the f on 0.55: QCOMPARE wants both sides to be of one
        // type.
        QCOMPARE(f.peekModel.calendarMap().value("indicatorColor").value<QColor>().alphaF(), 0.55f);
    }
};

QTEST_MAIN(CalendarActivityTest)
#include "CalendarActivityTest.moc"
