/*
 * Drives a notch view model by hand-moved time and checks what it publishes: cutout scale and
 * width, hover elevation, press, swipe resets and the position poll. Each test builds its own
 * ViewFixture, in which one scheduler serves the controller, the clock and the view's delayed
 * work. A test calls the view or changes the controller or a setting, advances the scheduler, then
 * compares values and the animation recorded for a property. Work that is due does not run until
 * the scheduler is advanced or run until idle, so a comparison made before that sees the immediate
 * effect alone.
 */
#include "Orvane/Notch/NotchFixture.h"

#include "Orvane/NotchViews/NotchMediaControls.h"
#include "Orvane/NotchViews/NotchViewModel.h"
#include "Runtime/Clock.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {
// The media model as the notch view drives it.
struct RecordingMedia final : NotchMediaControls {
    bool playing = false;
    // One counter serves the loved, shuffle and repeat calls, so a single full refresh of the
    // player adds 3.
    int syncs = 0;
    int idleRestarts = 0;
    int idleCancels = 0;
    bool isPlaying() const override { return playing; }
    void syncLovedState() override { ++syncs; }
    void syncShuffleState() override { ++syncs; }
    void syncRepeatState() override { ++syncs; }
    void restartIdleTimer() override { ++idleRestarts; }
    void cancelIdleDebounce() override { ++idleCancels; }
    void togglePlayPause() override {}
    void openSourceApp() override {}
    // Reads the set of sources held by the media controls, not the start and stop signals; the two
    // can differ, since a stop may be signalled while the source is already gone.
    bool polls() { return timerPollingSources().contains(PollingSource::notchExpanded); }
};

// One display's controller, not enabled, with a view model over it.
struct ViewFixture {
    // Declared first because the clock below is built with this scheduler's address and members
    // are initialised in declaration order. The view comes last for the matching reason: it is
    // destroyed first, while the controller, media and counters it was given still exist.
    NotchFixture notch;
    SettableClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc()), &notch.scheduler};
    RecordingMedia media;
    // The view asks for this through a callback that reads the member on each call, so a test can
    // change it midway. Assigning it notifies nobody.
    bool locked = false;
    int haptics = 0;
    // One entry for each requested swipe reset, holding the response it was asked for; the list's
    // length therefore also counts the resets.
    QList<double> swipeResets;
    std::unique_ptr<NotchController> controller;
    NotchViewModel view;

    // The same choice of housing picks both the screen and the uuid, so the controller finds its
    // screen. Visibility is set before the view sees the controller and so shapes the view's first
    // state.
    explicit ViewFixture(bool housing = true, bool visible = true)
    {
        notch.setScreens({housing ? NotchScreens::housing(NotchScreens::builtIn, true, true, 0)
                                  : NotchScreens::plain(NotchScreens::external, true, 0)});
        const QString uuid = housing ? NotchScreens::builtIn : NotchScreens::external;
        controller = std::make_unique<NotchController>(
            uuid, NotchEnvironment{notch.scheduler, notch.screens, notch.settings, notch.neighbours});
        if (const auto s = controller->screen()) controller->updateNotchGeometry(*s);
        controller->setIsVisible(visible);
        view.setLockState([this] { return locked; });
        view.setMediaControls(&media);
        view.setClock(&clock);
        view.setHapticPerformer([this] { ++haptics; });
        view.setSwipeReset([this](double response) { swipeResets << response; });
        // Attached after the lock state, media, clock and callbacks, so whatever the view does on
        // receiving its controller already has them.
        view.setController(controller.get());
        // Finishes work queued by the setup, so that a test starts from a settled view.
        notch.scheduler.runUntilIdle();
    }
    Animation transactionOf(const char* property) const { return Transaction::animationFor(&view, property); }
    Animation controllerTransactionOf(const char* property) const
    {
        return Transaction::animationFor(controller.get(), property);
    }
};
}

class NotchViewModelTest : public QObject {
    Q_OBJECT
private slots:
    void housingHoldsTheCutoutFull()
    {
        ViewFixture f(true);
        QCOMPARE(f.view.cutoutScale(), 1.0);
        QCOMPARE(f.view.cutoutWidthProgress(), 1.0);
        // Across these tests the first part of the key follows whether there is something to show,
        // the second is true on the housing screen, and the third is true there and for a forced
        // simulated notch.
        QCOMPARE(f.view.layout().cutoutKey, QStringLiteral("true-true-true"));
        // Every run consumes the animate flag, whichever branch it takes.
        f.controller->setAnimateNonNotchCutoutTransition(true);
        f.view.runCutoutTransition(true, false, true);
        QVERIFY(!f.controller->animateNonNotchCutoutTransition());
        QCOMPARE(f.view.cutoutScale(), 1.0);
        QCOMPARE(f.view.cutoutScaleAnchor(), QPointF(0.5, 0));
    }

    void plainScreenStartsHiddenAtTheCentre()
    {
        ViewFixture f(false, false);   // nothing shown
        QCOMPARE(f.view.layout().cutoutKey, QStringLiteral("false-false-false"));
        QCOMPARE(f.view.cutoutScale(), 0.001);
        QCOMPARE(f.view.cutoutWidthProgress(), 0.0);
        // Hidden, the cutout is anchored at its middle; once content is shown the anchor is the
        // top edge, (0.5, 0).
        QCOMPARE(f.view.cutoutScaleAnchor(), QPointF(0.5, 0.5));
        QVERIFY(!f.view.layout().hitTesting);
    }

    // Whether a pill has anything to show follows the idle activity setting at once.
    void idleActivityDecidesWhetherThePillShows()
    {
        ViewFixture f(false);
        QCOMPARE(f.view.layout().cutoutKey, QStringLiteral("true-false-false"));
        // A calendar idle activity while the calendar is off leaves nothing to present.
        f.notch.settings.set(SettingsKeys::idleActivity, ExpandedActivity::calendar);
        QCOMPARE(f.view.layout().cutoutKey, QStringLiteral("false-false-false"));
        // Choosing no idle activity is not the same as choosing one that cannot be presented: the
        // first keeps the pill, the second empties it.
        f.notch.settings.set(SettingsKeys::idleActivity, ExpandedActivity::none);
        QCOMPARE(f.view.layout().cutoutKey, QStringLiteral("true-false-false"));
    }

    // The growth has two stages: the scale springs up after one yield, and the widths open 0.3 s
    // later. The first call only places the cutout at its point under the top edge.
    void cutoutGrowsFromAPoint()
    {
        ViewFixture f(false);
        f.controller->setAnimateNonNotchCutoutTransition(true);
        f.view.runCutoutTransition(false, false, true);
        QVERIFY(!f.controller->animateNonNotchCutoutTransition());
        QCOMPARE(f.view.cutoutScaleAnchor(), QPointF(0.5, 0));
        QCOMPARE(f.view.cutoutScale(), 0.001);

        // Advancing by zero runs what is already due without moving time, so the 0.3 s wait is
        // still whole afterwards.
        f.notch.scheduler.advance(0);   // the yield
        QCOMPARE(f.view.cutoutScale(), 1.0);
        QCOMPARE(f.transactionOf("cutoutScale"), Animation::springWithDuration(0.3, 0.35));
        QCOMPARE(f.view.cutoutWidthProgress(), 0.0);

        // 0.299 s leaves the width closed and the next 0.001 s opens it, which pins the wait to
        // 0.3 s.
        f.notch.scheduler.advance(0.299);
        QCOMPARE(f.view.cutoutWidthProgress(), 0.0);
        f.notch.scheduler.advance(0.001);
        QCOMPARE(f.view.cutoutWidthProgress(), 1.0);
        QCOMPARE(f.view.cutoutContentWidthProgress(), 1.0);
        QCOMPARE(f.transactionOf("cutoutWidthProgress"), Animation::springWithDuration(0.3, 0.325));
        QCOMPARE(f.transactionOf("cutoutContentWidthProgress"), Animation::springWithDuration(0.3, 0.25));
        // The drawn width follows with the same spring.
        QCOMPARE(f.view.layout().effectiveWidth, f.controller->currentWidth(f.view.metricInputs()));

        // Without the flag a further run keeps it full.
        f.view.runCutoutTransition(false, false, true);
        QCOMPARE(f.view.cutoutScale(), 1.0);
        QCOMPARE(f.view.cutoutWidthProgress(), 1.0);
    }

    void contentWithoutAnimationIsNeverLeftAtThePoint()
    {
        ViewFixture f(false, false);
        QCOMPARE(f.view.cutoutScale(), 0.001);
        // The flag was not set, so the hidden cutout must be full when this call returns; the
        // scheduler is not advanced before the checks.
        f.view.runCutoutTransition(false, false, true);
        QCOMPARE(f.view.cutoutScale(), 1.0);
        QCOMPARE(f.transactionOf("cutoutScale"), Animation::none());
        QCOMPARE(f.view.cutoutWidthProgress(), 1.0);
        QCOMPARE(f.view.cutoutContentWidthProgress(), 1.0);
        QCOMPARE(f.view.cutoutScaleAnchor(), QPointF(0.5, 0));
    }

    void aNewRunDuringTheSleepStopsTheOldOne()
    {
        ViewFixture f(false);
        f.controller->setAnimateNonNotchCutoutTransition(true);
        f.view.runCutoutTransition(false, false, true);
        // Stops 0.1 s into the 0.3 s wait: the scale has grown but the width step is still to
        // come.
        f.notch.scheduler.advance(0.1);
        QCOMPARE(f.view.cutoutScale(), 1.0);
        // Content leaves again, without animation: hidden at once at the centre.
        f.view.runCutoutTransition(false, false, false);
        QCOMPARE(f.view.cutoutScale(), 0.001);
        QCOMPARE(f.view.cutoutScaleAnchor(), QPointF(0.5, 0.5));
        // Passes the moment, 0.2 s away, at which the first run would have opened the width. Width
        // and scale staying hidden shows that the first run was dropped.
        f.notch.scheduler.advance(1);
        QCOMPARE(f.view.cutoutWidthProgress(), 0.0);
        QCOMPARE(f.view.cutoutScale(), 0.001);
    }

    // Shrinking reverses the order of growth: the widths close at once, and the scale and anchor
    // follow after 0.275 s, reached here as 0.274 + 0.001.
    void cutoutShrinksAway()
    {
        ViewFixture f(false);
        f.view.runCutoutTransition(false, false, true);   // full
        // Set after the run that fills the cutout, because that run would have consumed the flag
        // and the shrink would then happen without animation.
        f.controller->setAnimateNonNotchCutoutTransition(true);
        f.view.runCutoutTransition(false, false, false);
        QCOMPARE(f.view.cutoutWidthProgress(), 0.0);
        QCOMPARE(f.view.cutoutContentWidthProgress(), 0.0);
        QCOMPARE(f.transactionOf("cutoutWidthProgress"), Animation::spring(0.25, 1.0));
        QCOMPARE(f.view.cutoutScale(), 1.0);
        f.notch.scheduler.advance(0.274);
        QCOMPARE(f.view.cutoutScale(), 1.0);
        QCOMPARE(f.view.cutoutScaleAnchor(), QPointF(0.5, 0));
        f.notch.scheduler.advance(0.001);
        QCOMPARE(f.view.cutoutScaleAnchor(), QPointF(0.5, 0.5));
        QCOMPARE(f.view.cutoutScale(), 0.001);
        QCOMPARE(f.transactionOf("cutoutScale"), Animation::spring(0.2, 1.0));
    }

    void forcedSimulatedNotchIsFull()
    {
        ViewFixture f(false, false);
        QCOMPARE(f.view.cutoutScale(), 0.001);
        f.controller->setIsVisible(true);
        f.notch.settings.set(SettingsKeys::forceSimulatedNotch, true);
        // Lets the transition started by the two changes finish; the cutout was at 0.001 and has
        // to end full.
        f.notch.scheduler.runUntilIdle();
        QCOMPARE(f.view.layout().cutoutKey, QStringLiteral("true-false-true"));
        QVERIFY(f.view.layout().isSimulatedNotch);
        QCOMPARE(f.view.cutoutScale(), 1.0);
    }

    void hoverRaisesAndExpandsAfterTheDelay()
    {
        ViewFixture f;
        f.notch.settings.set(SettingsKeys::expandNotchOnHover, true);
        f.notch.settings.set(SettingsKeys::hoverDuration, 0.2);
        f.view.handleHover(true);
        QVERIFY(f.controller->isMouseInside());
        QVERIFY(f.controller->isElevated());
        QCOMPARE(f.controllerTransactionOf("isElevated"), Animation::springWithDuration(0.35, 0.45));
        QCOMPARE(f.haptics, 1);
        QVERIFY(f.view.hasPendingHoverExpansion());
        // 0.19 s of the 0.2 s delay has passed, so the expansion is still pending when the pointer
        // leaves.
        f.notch.scheduler.advance(0.19);
        QVERIFY(f.view.hasPendingHoverExpansion());
        // Leaving before the delay prevents the expansion.
        f.view.handleHover(false);
        QVERIFY(!f.view.hasPendingHoverExpansion());
        QVERIFY(!f.controller->isElevated());
        // Going down uses the same 0.35 duration as going up but a bounce of 0.05 instead of 0.45.
        // Leaving also resets the swipes and gives no second haptic.
        QCOMPARE(f.controllerTransactionOf("isElevated"), Animation::springWithDuration(0.35, 0.05));
        QCOMPARE(f.swipeResets, QList<double>{0.45});
        QCOMPARE(f.haptics, 1);
    }

    void damagedHoverDelayIsClamped_data()
    {
        QTest::addColumn<double>("stored");
        QTest::newRow("huge") << 1e12;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("negative") << -5.0;
    }
    void damagedHoverDelayIsClamped()
    {
        QFETCH(double, stored);
        ViewFixture f;
        f.notch.settings.set(SettingsKeys::expandNotchOnHover, true);
        // Written as a raw stored value under its key, as a damaged settings file would supply it,
        // rather than through the typed setter.
        f.notch.settings.setStoredValue(QStringLiteral("hoverDuration"), QJsonValue(stored));
        f.view.handleHover(true);
        // Whatever was stored, nothing may be pending after 0.6 s; a delay of 1e12 taken literally
        // would still be waiting.
        f.notch.scheduler.advance(0.6);
        QVERIFY(!f.view.hasPendingHoverExpansion());
    }

    void wideningRaisesWithoutBounce()
    {
        ViewFixture f;
        f.controller->setIsWidening(true);
        f.view.handleHover(true);
        QCOMPARE(f.controllerTransactionOf("isElevated"), Animation::spring(0.35, 1.0));
    }

    void hiddenControllerClearsThePointerFlags()
    {
        ViewFixture f;
        f.view.handleHover(true);
        f.controller->setIsMouseInsideLeftContent(true);
        f.controller->setIsVisible(false);
        // With the controller hidden, even a report that the pointer is inside works as a reset:
        // both pointer flags and the elevation are cleared without animation, and the haptic count
        // stays at the 1 from the first hover.
        f.view.handleHover(true);
        QVERIFY(!f.controller->isMouseInside());
        QVERIFY(!f.controller->isMouseInsideLeftContent());
        QVERIFY(!f.controller->isElevated());
        QCOMPARE(f.controllerTransactionOf("isElevated"), Animation::none());
        QCOMPARE(f.haptics, 1);
    }

    void mediaHoverSyncsAndKeepsThePausedActivity()
    {
        ViewFixture f;
        f.controller->setHasLiveActivity(true);
        f.controller->setLiveActivity(NotchController::LiveActivity::isPlaying);
        f.view.handleHover(true);
        QCOMPARE(f.media.syncs, 3);
        QCOMPARE(f.media.idleCancels, 1);
        // Entering cancelled the idle debounce; leaving restarts the idle timer, checked once the
        // queued work has run.
        f.view.handleHover(false);
        f.notch.scheduler.runUntilIdle();
        QCOMPARE(f.media.idleRestarts, 1);
        // Locked: no refresh of the player.
        f.locked = true;
        f.view.handleHover(true);
        QCOMPARE(f.media.syncs, 3);
    }

    // The notch that stays open after a pointer leaves within the top-edge grace
    // keeps its position poll; outside the grace it collapses and the poll stops.
    void leavingWithinTheTopEdgeGraceKeepsThePoll_data()
    {
        QTest::addColumn<double>("sinceOpening");
        QTest::addColumn<bool>("polls");
        QTest::newRow("0.1 s after the opening") << 0.1 << true;
        QTest::newRow("0.2 s after the opening") << 0.2 << false;
    }
    void leavingWithinTheTopEdgeGraceKeepsThePoll()
    {
        QFETCH(double, sinceOpening);
        QFETCH(bool, polls);
        ViewFixture f;
        f.controller->setExpandedActivity(ExpandedActivity::nowPlaying);
        f.controller->setIsExpanded(true);
        QVERIFY(f.media.polls());
        // The opening is stamped with the fixture's clock, and the advance below then sets how
        // long ago it was: 0.1 s falls within the grace, 0.2 s outside it.
        f.controller->setTopEdgeOpenStartedAt(f.clock.now());
        f.notch.scheduler.advance(sinceOpening);
        // The spies are created after the opening, so its own start signal is not counted. Within
        // the grace the poll is started once more and never stopped; outside it there is one stop
        // and no start.
        QSignalSpy starts(&f.media, &NotchMediaControls::timerStartSignal);
        QSignalSpy stops(&f.media, &NotchMediaControls::timerStopSignal);
        f.view.handleHover(true);
        f.view.handleHover(false);
        QCOMPARE(f.media.polls(), polls);
        QCOMPARE(stops.count(), polls ? 0 : 1);
        QCOMPARE(starts.count(), polls ? 1 : 0);
    }

    void expansionDrivesThePoll()
    {
        ViewFixture f;
        QSignalSpy stops(&f.media, &NotchMediaControls::timerStopSignal);
        // A task due in 5 s stands in for a running debounce. Expanding has to cancel it or drop
        // its handle, and the check below accepts either.
        f.controller->progressDebounce = f.notch.scheduler.after(5, [] {});
        f.controller->setIsCollapsingSwipe(true);
        f.controller->setIsExpanded(true);
        QVERIFY(f.media.polls());
        QVERIFY(f.controller->progressDebounce.isCancelled() || !f.controller->progressDebounce.isValid());
        QVERIFY(!f.controller->isCollapsingSwipe());
        f.controller->setIsExpanded(false);
        QVERIFY(!f.media.polls());
        QCOMPARE(stops.count(), 1);
        // Expanding while locked removes the source and stops the poll.
        f.locked = true;
        // The collapse already stopped the poll, yet expanding while locked signals a stop again,
        // so the count goes from 1 to 2.
        f.controller->setIsExpanded(true);
        QVERIFY(!f.media.polls());
        QCOMPARE(stops.count(), 2);
        // A change of the expanded activity while open re-evaluates it.
        f.locked = false;
        // Unlocking alone triggers nothing here, as the lock is a plain member; this change is
        // what makes the view look again and add the source.
        f.controller->setExpandedActivity(ExpandedActivity::calendar);
        QVERIFY(f.media.polls());
    }

    void pressSqueezesOnlyTheClosedNotch()
    {
        ViewFixture f;
        f.view.handlePressChanged();
        QVERIFY(f.controller->isPressed());
        QCOMPARE(f.controllerTransactionOf("isPressed"), Animation::springWithDuration(0.6, 0.35));
        f.view.handlePressEnded();
        QVERIFY(!f.controller->isPressed());
        // Pressed, then expanded before the release: the release does nothing.
        f.view.handlePressChanged();
        f.controller->setIsExpanded(true);
        f.view.handlePressEnded();
        QVERIFY(f.controller->isPressed());
        // Cleared by hand because the ignored release left it set. The press that follows comes
        // while the notch is open and must leave it clear.
        f.controller->setIsPressed(false);
        f.view.handlePressChanged();
        QVERIFY(!f.controller->isPressed());
    }

    void shouldResetSwipesResetsOnce()
    {
        ViewFixture f;
        f.controller->setShouldResetSwipes(true);
        // The reset is queued rather than done inside the setter. When it runs it also lowers the
        // flag, so the same flag can ask for a reset again later.
        QVERIFY(f.swipeResets.isEmpty());
        f.notch.scheduler.runUntilIdle();
        QCOMPARE(f.swipeResets, QList<double>{0.45});
        QVERIFY(!f.controller->shouldResetSwipes());
    }

    void disappearingCancelsThePendingExpansion()
    {
        ViewFixture f;
        f.notch.settings.set(SettingsKeys::expandNotchOnHover, true);
        f.notch.settings.set(SettingsKeys::hoverDuration, 0.3);
        f.view.handleHover(true);
        // No time passes between the hover and this call, so the 0.3 s delay cannot have run out
        // and the pending expansion can only have been cancelled.
        f.view.handleDisappear();
        QVERIFY(!f.view.hasPendingHoverExpansion());
    }

    // The tile radius asks the controller with the view's named metric inputs: a
    // pull-down that counts only with swipe-to-toggle rounds the corners by 3.
    void notificationFrameUsesTheMetricInputsByName()
    {
        ViewFixture f;
        f.notch.settings.set(SettingsKeys::swipeToDismiss, false);
        f.notch.settings.set(SettingsKeys::swipeToToggle, true);
        f.controller->setGestureVerticalDirection(NotchSwipeDirection::down);
        f.controller->setGestureVerticalProgress(1);
        QCOMPARE(f.view.values().notification.tileCornerRadius, 13.0);
        // Both switches are flipped together, so a mix-up of the two inputs would swap the
        // results, 13 (10 + 3) and 10, and fail both checks.
        f.notch.settings.set(SettingsKeys::swipeToDismiss, true);
        f.notch.settings.set(SettingsKeys::swipeToToggle, false);
        QCOMPARE(f.view.values().notification.tileCornerRadius, 10.0);
    }

    void damagedAdjustmentsAreClampedBeforeSizing()
    {
        ViewFixture f;
        f.notch.settings.setStoredValue(QStringLiteral("notchAdjustedHeight"), QJsonValue(-500.0));
        f.notch.settings.setStoredValue(QStringLiteral("notchAdjustedWidth"), QJsonValue(-9000.0));
        const auto& l = f.view.layout();
        // Both far-out values come back as -2, so the height is 38 - 2 = 36 and the width stays
        // positive; taken literally, -500 would have made the height negative.
        QCOMPARE(l.adjustedNotchHeight, -2.0);
        QCOMPARE(l.currentHeight, 38.0 - 2.0);
        QCOMPARE(f.view.metricInputs().adjustedWidth, -2.0);
        QVERIFY(l.effectiveWidth > 0);
    }
};

// Supplies main and runs the private slots of the class; a slot ending in _data fills the rows for
// the test of the same name. The moc include after it is needed because the Q_OBJECT class is
// declared in a source file.
QTEST_MAIN(NotchViewModelTest)
#include "NotchViewModelTest.moc"
