/*
 * Puts one NotchController through its size-adjustment preview and its media-key edge stretch, on
 * a scheduler that the tests move by hand. A preview starts with showAdjustmentPreview(true, ...)
 * and ends with showAdjustmentPreview(false, ...); a second argument of true previews the width as
 * a quick peek, false the height as a live activity. Every test body builds its own
 * StateMachineFixture, so nothing carries over between cases. Checks made before settle() or
 * advance() pin what must change at once, those after it what may take time.
 */
#include "Orvane/Notch/StateMachineFixture.h"

#include <QTest>

using Notification = NotchController::Notification;
using LiveActivity = NotchController::LiveActivity;
using QuickPeek = NotchController::QuickPeek;
using Direction = NotchSwipeDirection;

// QTest calls a slot ending in _data first, then runs the slot of the same name once per row,
// reading the columns with QFETCH.
class NotchAdjustmentTest : public QObject {
    Q_OBJECT
private slots:
    // In both short rows the times add up to 1.35 s from the start: 0.1 + 1.25 and 0.39 + 0.96. So
    // a short press is topped up to a fixed minimum, while the 2 s drag is already past it and has
    // nothing left to wait for.
    void thePreviewLingersAfterAShortClick_data()
    {
        QTest::addColumn<double>("heldFor");
        QTest::addColumn<double>("endsAfterRelease");
        QTest::newRow("click of 0.1 s") << 0.1 << 1.25;
        QTest::newRow("press of 0.39 s") << 0.39 << 0.96;
        QTest::newRow("drag of 2 s") << 2.0 << 0.0;
    }
    void thePreviewLingersAfterAShortClick()
    {
        QFETCH(double, heldFor);
        QFETCH(double, endsAfterRelease);
        StateMachineFixture f;
        f.c().showAdjustmentPreview(true, false);
        QVERIFY(f.c().isAdjusting());
        f.advance(heldFor);
        f.c().showAdjustmentPreview(false, false);
        // Brackets the end to within 0.01 s: for the 0.1 s click the preview must still be up 1.24
        // s after release and gone at 1.26 s. A row of 0 has no earlier moment to check, so it
        // just runs the queue dry.
        if (endsAfterRelease > 0) {
            f.advance(endsAfterRelease - 0.01);
            QVERIFY(f.c().isAdjusting());
            f.advance(0.02);
        } else {
            f.scheduler.runUntilIdle();
        }
        QVERIFY(!f.c().isAdjusting());
    }

    void aNewStartWhileEndingKeepsThePreview()
    {
        StateMachineFixture f;
        f.c().showAdjustmentPreview(true, true);
        f.advance(0.1);
        f.c().showAdjustmentPreview(false, true);
        f.advance(1.0);
        // By the timing of the click rows, the release at 0.1 s would end the preview at 1.35 s.
        // This second start comes at 1.1 s and the check at 2.1 s, so the preview survives only if
        // the new start calls off the pending end.
        f.c().showAdjustmentPreview(true, true);
        f.advance(1.0);
        QVERIFY(f.c().isAdjusting());
        QVERIFY(f.c().isQuickPeeking());
        f.c().showAdjustmentPreview(false, true);   // held 1 s: ends at once
        f.settle();
        QVERIFY(!f.c().isAdjusting());
        QVERIFY(!f.c().isQuickPeeking());
    }

    void theHeightPreviewIsALiveActivity()
    {
        StateMachineFixture f;
        f.peek(QuickPeek::isPlaying, 0);
        f.show(LiveActivity::isPlaying);
        f.settle();
        f.c().showAdjustmentPreview(true, false);
        // The running peek has to be gone before any time passes; the adjusting activity is looked
        // for only after settling.
        QVERIFY(!f.c().isQuickPeeking());
        f.settle();
        QCOMPARE(f.c().liveActivity(), LiveActivity::isAdjusting);
        QVERIFY(f.c().lastAdjustment().isValid());

        // Expansion, notifications and other activities wait.
        f.c().setExpanded(true, false, false);
        f.notify(Notification::isFocus);
        f.show(LiveActivity::isLocked, true);
        f.settle();
        QVERIFY(!f.c().isExpanded());
        QVERIFY(!f.c().hasNotification());
        QCOMPARE(f.c().liveActivity(), LiveActivity::isAdjusting);
    }

    void theHeightPreviewDoesNotReplaceTheLockScreen()
    {
        StateMachineFixture f;
        f.neighbours.lockScreenActive = true;
        f.show(LiveActivity::isLocked);
        f.settle();
        f.c().showAdjustmentPreview(true, false);
        f.settle();
        // Being in adjustment and showing the adjusting activity are separate states: the flag
        // goes up even though the lock screen keeps its place.
        QVERIFY(f.c().isAdjusting());
        QCOMPARE(f.c().liveActivity(), LiveActivity::isLocked);
    }

    void theWidthPreviewClearsTheNotchForItsPeek()
    {
        StateMachineFixture f;
        // With both quick-peek settings off the preview must still open its peek, so it does not
        // depend on them.
        f.settings->set(SettingsKeys::enableQuickPeek, false);
        f.settings->set(SettingsKeys::enableCalendarQuickPeek, false);
        f.neighbours.nowPlaying = true;
        f.show(LiveActivity::isPlaying);
        f.settle();
        f.notify(Notification::isFocus, 0);
        f.settle();
        QVERIFY(f.c().hasNotification());

        f.c().showAdjustmentPreview(true, true);
        QVERIFY(f.c().isQuickPeeking());
        QCOMPARE(f.c().quickPeek(), QuickPeek::isAdjusting);
        f.settle();
        QVERIFY(!f.c().hasNotification());
        QVERIFY(!f.c().hasLiveActivity());   // the notification's restore is refused while adjusting
        QVERIFY(f.c().isQuickPeeking());

        // Released after a long drag: the track comes back, forced, and the peek goes.
        f.c().showAdjustmentPreview(false, true);
        f.settle();
        QVERIFY(!f.c().isQuickPeeking());
        QCOMPARE(f.c().liveActivity(), LiveActivity::isPlaying);
    }

    // With an event and a track both present the calendar wins, so the rows also fix the order of
    // precedence.
    void theEndBringsBackTheServicesActivity_data()
    {
        QTest::addColumn<bool>("upcomingEvent");
        QTest::addColumn<bool>("nowPlaying");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<LiveActivity>("shown");
        QTest::newRow("the upcoming event") << true << true << false << LiveActivity::isCalendar;
        QTest::newRow("now playing") << false << true << false << LiveActivity::isPlaying;
        QTest::newRow("nothing") << false << false << false << LiveActivity::none;
        QTest::newRow("not the lock screen") << false << false << true << LiveActivity::none;
    }
    void theEndBringsBackTheServicesActivity()
    {
        QFETCH(bool, upcomingEvent);
        QFETCH(bool, nowPlaying);
        QFETCH(bool, locked);
        QFETCH(LiveActivity, shown);
        StateMachineFixture f;
        f.c().showAdjustmentPreview(true, false);
        f.settle();
        // The services change only while the preview is up and nothing was showing before it, so
        // the activity that appears must come from their state at the release.
        f.neighbours.upcomingEvent = upcomingEvent;
        f.neighbours.nowPlaying = nowPlaying;
        f.neighbours.lockScreenActive = locked;
        f.c().showAdjustmentPreview(false, false);
        f.settle();
        QCOMPARE(f.c().liveActivity(), shown);
    }

    void noPreviewWithoutACameraHousing_data()
    {
        QTest::addColumn<DisplayKind>("kind");
        QTest::newRow("simulated notch") << DisplayKind::simulatedNotch;
        QTest::newRow("pill") << DisplayKind::pill;
    }
    void noPreviewWithoutACameraHousing()
    {
        QFETCH(DisplayKind, kind);
        StateMachineFixture f(kind);
        // A refused start leaves no trace: neither the flag nor a last adjustment is recorded.
        f.c().showAdjustmentPreview(true, false);
        QVERIFY(!f.c().isAdjusting());
        QVERIFY(!f.c().lastAdjustment().isValid());
    }

    void theMediaKeyEdgeStretchesWhileAVolumeDisplayIsUp()
    {
        StateMachineFixture f;
        f.c().stretchForMediaKeyEdge(Direction::right);
        QCOMPARE(f.c().mediaKeyEdgeScroll(), 0.0);   // nothing shown

        f.notify(Notification::didChangeVolume, 1.5, false, 0.3);
        f.c().stretchForMediaKeyEdge(Direction::right);   // still on its way in
        QCOMPARE(f.c().mediaKeyEdgeScroll(), 2.5);
        QCOMPARE(Transaction::animationFor(&f.c(), QStringLiteral("mediaKeyEdgeScroll")), Animation::spring(0.5, 1.0));
        // The spring-back is due after 0.025 s and the clock then moves 0.1 s, so 2.5 can only
        // remain if the next stretch cancels it.
        f.c().mediaKeyEdgeRestoreDebounce = f.scheduler.after(0.025, [&] { f.c().restoreMediaKeyEdge(); });
        f.c().stretchForMediaKeyEdge(Direction::right);   // cancels the spring-back
        f.advance(0.1);
        QCOMPARE(f.c().mediaKeyEdgeScroll(), 2.5);
        f.c().stretchForMediaKeyEdge(Direction::left);
        QCOMPARE(f.c().mediaKeyEdgeScroll(), -2.5);
        QCOMPARE(f.c().mediaKeyEdgeDirection(), Direction::left);
        // The sign follows the horizontal direction, 2.5 for right and -2.5 for left; a vertical
        // one leaves the present stretch alone.
        f.c().stretchForMediaKeyEdge(Direction::up);
        QCOMPARE(f.c().mediaKeyEdgeScroll(), -2.5);

        f.c().restoreMediaKeyEdge();
        QCOMPARE(f.c().mediaKeyEdgeScroll(), 0.0);
        QCOMPARE(Transaction::animationFor(&f.c(), QStringLiteral("mediaKeyEdgeScroll")),
                 Animation::springWithDuration(0.45, 0.4));

        // Opening the notch puts a stretch back to rest at once; open, nothing stretches.
        f.c().stretchForMediaKeyEdge(Direction::right);
        f.c().setExpanded(true, false, false);
        QCOMPARE(f.c().mediaKeyEdgeScroll(), 0.0);
        f.c().stretchForMediaKeyEdge(Direction::right);
        QCOMPARE(f.c().mediaKeyEdgeScroll(), 0.0);
    }
};

QTEST_MAIN(NotchAdjustmentTest)
#include "NotchAdjustmentTest.moc"
