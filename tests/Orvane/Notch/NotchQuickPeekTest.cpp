#include "Orvane/Notch/StateMachineFixture.h"

#include <QTest>

using Notification = NotchController::Notification;
using LiveActivity = NotchController::LiveActivity;
using QuickPeek = NotchController::QuickPeek;

class NotchQuickPeekTest : public QObject {
    Q_OBJECT
private slots:
    void theSettingsPermitEachKind_data()
    {
        QTest::addColumn<bool>("enableQuickPeek");
        QTest::addColumn<bool>("enableCalendarQuickPeek");
        QTest::addColumn<QuickPeek>("peek");
        QTest::addColumn<bool>("shows");
        QTest::newRow("calendar with only calendar peeks") << false << true << QuickPeek::isCalendar << true;
        QTest::newRow("track with only calendar peeks") << false << true << QuickPeek::isPlaying << false;
        QTest::newRow("calendar with only track peeks") << true << false << QuickPeek::isCalendar << false;
        QTest::newRow("adjustment with both off") << false << false << QuickPeek::isAdjusting << true;
    }
    void theSettingsPermitEachKind()
    {
        QFETCH(bool, enableQuickPeek);
        QFETCH(bool, enableCalendarQuickPeek);
        QFETCH(QuickPeek, peek);
        QFETCH(bool, shows);
        StateMachineFixture f;
        f.settings->set(SettingsKeys::enableQuickPeek, enableQuickPeek);
        f.settings->set(SettingsKeys::enableCalendarQuickPeek, enableCalendarQuickPeek);
        f.peek(peek);
        QCOMPARE(f.c().isQuickPeeking(), shows);
        QCOMPARE(f.c().quickPeekGeneration, quint64(shows ? 1 : 0));   // a refused request changes nothing
    }

    void anEndRequestIsAlwaysHonoured()
    {
        StateMachineFixture f;
        f.peek(QuickPeek::isPlaying, 0);
        f.settings->set(SettingsKeys::enableQuickPeek, false);
        f.settings->set(SettingsKeys::enableCalendarQuickPeek, false);
        f.c().showQuickPeek(false, QuickPeek::none, true, 0.4, -0.3, 0);
        QVERIFY(!f.c().isQuickPeeking());
        QCOMPARE(f.c().quickPeek(), QuickPeek::isPlaying);   // kept for the leaving view
        QCOMPARE(Transaction::animationFor(&f.c(), QStringLiteral("isQuickPeeking")),
                 Animation::springWithDuration(0.4, 0));
        const quint64 g = f.c().quickPeekGeneration;
        f.c().showQuickPeek(false, QuickPeek::none, true, 0.4, -0.3, 0);
        QCOMPARE(f.c().quickPeekGeneration, g + 1);   // harmless twice
    }

    void thePeekEndsOnItsTimerUnlessThePointerHoldsIt()
    {
        StateMachineFixture f;
        f.peek(QuickPeek::isPlaying, 2.0);
        QCOMPARE(Transaction::animationFor(&f.c(), QStringLiteral("isQuickPeeking")),
                 Animation::springWithDuration(0.4, 0.3));
        f.advance(1.99);
        QVERIFY(f.c().isQuickPeeking());
        f.advance(0.02);
        QVERIFY(!f.c().isQuickPeeking());

        f.peek(QuickPeek::isCalendar, 2.0);
        f.advance(1.5);
        f.c().setIsMouseInsideLeftContent(true);
        f.advance(5.0);
        QVERIFY(f.c().isQuickPeeking());   // held while the pointer rests on it
        f.c().setIsMouseInsideLeftContent(false);
        f.advance(5.0);
        QVERIFY(f.c().isQuickPeeking());   // the timer has gone: only an end request ends it now
        f.c().showQuickPeek(false, QuickPeek::none, true, 0.4, -0.3, 0);
        QVERIFY(!f.c().isQuickPeeking());
    }

    void aNewPeekReplacesTheOldOneAndItsTimer()
    {
        StateMachineFixture f;
        f.peek(QuickPeek::isPlaying, 2.0);
        f.advance(1.5);
        f.peek(QuickPeek::isCalendar, 4.0);
        QCOMPARE(f.c().quickPeek(), QuickPeek::isCalendar);
        f.advance(1.0);   // past the first peek's deadline
        QVERIFY(f.c().isQuickPeeking());
        f.advance(3.1);
        QVERIFY(!f.c().isQuickPeeking());
    }

    void anOpenNotchShowsNoPeek()
    {
        StateMachineFixture f;
        f.c().setExpanded(true, false, false);
        f.settle();
        const quint64 g = f.c().quickPeekGeneration;
        f.peek(QuickPeek::isPlaying, 2.0);
        QVERIFY(!f.c().isQuickPeeking());
        QCOMPARE(f.c().quickPeekGeneration, g + 1);
        QCOMPARE(f.c().quickPeek(), QuickPeek::none);
    }

    void onlyANotchCanHostAPeek_data()
    {
        QTest::addColumn<DisplayKind>("kind");
        QTest::addColumn<bool>("shows");
        QTest::newRow("camera housing") << DisplayKind::cameraHousing << true;
        QTest::newRow("simulated notch") << DisplayKind::simulatedNotch << true;
        QTest::newRow("pill") << DisplayKind::pill << false;
    }
    void onlyANotchCanHostAPeek()
    {
        QFETCH(DisplayKind, kind);
        QFETCH(bool, shows);
        StateMachineFixture f(kind);
        f.c().setIsMouseInsideLeftContent(true);
        f.c().setIsQuickPeekSwiping(true);
        f.peek(QuickPeek::isPlaying);
        QCOMPARE(f.c().isQuickPeeking(), shows);
        QCOMPARE(f.c().isMouseInsideLeftContent(), shows);
        QCOMPARE(f.c().isQuickPeekSwiping(), shows);
    }

    void whoWinsBetweenAPeekALiveActivityAndANotification()
    {
        StateMachineFixture f;
        // Nothing else shown: the live activity comes in beside the peek.
        f.peek(QuickPeek::isPlaying, 0);
        f.show(LiveActivity::isPlaying);
        f.settle();
        QVERIFY(f.c().isQuickPeeking());
        QVERIFY(f.c().hasLiveActivity());

        // A hand-over to a higher activity ends the peek first.
        f.show(LiveActivity::isCalendar);
        QVERIFY(!f.c().isQuickPeeking());
        f.settle();
        QCOMPARE(f.c().liveActivity(), LiveActivity::isCalendar);

        // A notification ends a peek and takes the place of the live activity.
        f.peek(QuickPeek::isCalendar, 0);
        f.notify(Notification::isFocus, 1.0);
        QVERIFY(!f.c().isQuickPeeking());
        f.advance(StateMachineFixture::hideTime() + 0.01);
        QVERIFY(f.c().hasNotification());
        QVERIFY(!f.c().hasLiveActivity());

        // A peek while a notification is shown does not end it.
        f.peek(QuickPeek::isCalendar, 0);
        QVERIFY(f.c().isQuickPeeking());
        QVERIFY(f.c().hasNotification());
    }
};

QTEST_MAIN(NotchQuickPeekTest)
#include "NotchQuickPeekTest.moc"
