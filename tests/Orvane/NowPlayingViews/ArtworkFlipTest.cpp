/*
 * Drives the flip model through its stages on a scheduler whose clock moves when a test advances
 * it, so nothing waits in real time. A new identity or a changed mirroring starts a flip-out,
 * whose completion starts the flip-in; other changes to the same artwork are applied in place.
 * Changes that arrive during a flip share one waiting slot, looked at when the flip ends. The last
 * tests interrupt a flip, by switching it off or destroying the model, and let the old completions
 * come due.
 */
#include "Orvane/Effects/Motion.h"
#include "Orvane/NowPlayingViews/ArtworkFlipModel.h"
#include "Runtime/Scheduler.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// The flip in virtual time: each stage ends at its animation's logical completion.
class ArtworkFlipTest : public QObject {
    Q_OBJECT

    static QVariantMap frame(const QString& identity, bool mirrored = false, double cornerRadius = 8)
    {
        // Identity and mirrored are the entries that decide about a flip; the source follows from
        // the identity.
        return {{QStringLiteral("identity"), identity},
                {QStringLiteral("source"), QStringLiteral("image://artwork/%1/large").arg(identity)},
                {QStringLiteral("mirrored"), mirrored},
                {QStringLiteral("cornerRadius"), cornerRadius}};
    }
    static QString shown(const ArtworkFlipModel& m) { return m.currentFrame().value("identity").toString(); }
    // Taken from the model's own motions, so these tests keep pace when an animation's length
    // changes.
    static double flipOut() { return Motion::completionTime(ArtworkFlipModel::flipOutMotion()); }
    static double flipIn() { return Motion::completionTime(ArtworkFlipModel::flipInMotion()); }

private slots:
    void firstAppearanceAndInPlaceChangesDoNotFlip()
    {
        ManualScheduler scheduler;
        ArtworkFlipModel flip(scheduler);
        // True allows flipping, yet the first artwork appears at once, as there is no card to turn
        // away from.
        flip.handleArtworkChange(frame("a"), true);
        QCOMPARE(shown(flip), QStringLiteral("a"));
        QVERIFY(!flip.isTransitioning());
        QCOMPARE(flip.currentProgress(), 1.0);

        // A new revision, corner radius or blend mode of the same artwork: in place.
        QVariantMap revised = frame("a", false, 12);
        revised.insert("revision", 2);
        flip.handleArtworkChange(revised, true);
        QVERIFY(!flip.isTransitioning());
        QCOMPARE(flip.currentFrame().value("cornerRadius").toDouble(), 12.0);
        // Nothing was scheduled either, so no flip can start later.
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void mirroringAloneFlipsThroughBothStages()
    {
        ManualScheduler scheduler;
        ArtworkFlipModel flip(scheduler);
        flip.handleArtworkChange(frame("a"), true);
        flip.handleArtworkChange(frame("a", true), true);
        QVERIFY(flip.isTransitioning());
        // The clock has not moved yet: during the flip-out the old card stands alone, and the new
        // one arrives with the second stage.
        QVERIFY(!flip.hasCurrent());
        QVERIFY(flip.hasOutgoing());
        QCOMPARE(flip.outgoingProgress(), 1.0);
        QCOMPARE(flip.outgoingMotion(), ArtworkFlipModel::flipOutMotion());

        scheduler.advance(flipOut());
        QVERIFY(flip.hasCurrent() && flip.hasOutgoing());   // flipping in: the black card shows
        QCOMPARE(flip.currentMotion(), ArtworkFlipModel::flipInMotion());
        QCOMPARE(flip.currentEffectProgress(), 1.0);
        QCOMPARE(flip.effectMotion(), ArtworkFlipModel::settleMotion());

        scheduler.advance(flipIn());
        QVERIFY(!flip.isTransitioning());
        QVERIFY(!flip.hasOutgoing());
        QVERIFY(flip.currentFrame().value("mirrored").toBool());
        // The settling effect must not leave a callback behind either.
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void changesDuringAFlipQueueAndOnlyTheLastFlipsNext()
    {
        ManualScheduler scheduler;
        ArtworkFlipModel flip(scheduler);
        flip.handleArtworkChange(frame("a"), true);
        flip.handleArtworkChange(frame("b"), true);
        flip.handleArtworkChange(frame("c"), true);
        flip.handleArtworkChange(frame("d"), true);
        // b is already on its way in, so it does not queue; c took the slot and d overwrote it.
        QCOMPARE(flip.queuedFrame()->value("identity").toString(), QStringLiteral("d"));
        // One advance spans both stages. The flip-in is scheduled while the clock is moving, and
        // its time counts from the end of the flip-out.
        scheduler.advance(flipOut() + flipIn());
        // b has flipped in; d flips next at once.
        QVERIFY(flip.isTransitioning());
        // With b as the card now leaving, c is shown to have been skipped.
        QCOMPARE(flip.outgoingFrame().value("identity").toString(), QStringLiteral("b"));
        scheduler.advance(flipOut() + flipIn());
        QCOMPARE(shown(flip), QStringLiteral("d"));
        QVERIFY(!flip.isTransitioning());
        QVERIFY(!flip.queuedFrame());

        // A queued change carrying the incoming identity replaces it in place.
        flip.handleArtworkChange(frame("e"), true);
        flip.handleArtworkChange(frame("e", false, 20), true);
        scheduler.advance(flipOut() + flipIn());
        // Time for just one flip has passed, so a second flip for the queued e would still be
        // running here.
        QVERIFY(!flip.isTransitioning());
        QCOMPARE(flip.currentFrame().value("cornerRadius").toDouble(), 20.0);
    }

    void resetMidFlipKeepsTheArtwork_data()
    {
        QTest::addColumn<double>("resetAt");
        // Fixed times, unlike flipOut(): the row names hold as long as the flip-out ends between
        // 0.05 and 0.2 and the flip-in ends after 0.2.
        QTest::newRow("while flipping out") << 0.05;
        QTest::newRow("while flipping in") << 0.2;
    }
    void resetMidFlipKeepsTheArtwork()
    {
        QFETCH(double, resetAt);
        ManualScheduler scheduler;
        ArtworkFlipModel flip(scheduler);
        flip.handleArtworkChange(frame("a"), true);
        flip.handleArtworkChange(frame("b"), true);
        scheduler.advance(resetAt);
        flip.handleArtworkChange(frame("c"), false);   // the flip switched off
        scheduler.advance(2);                           // the old completions come due
        QVERIFY(flip.hasCurrent());
        // A completion left over from the flip to b must change nothing: c stays current, with no
        // outgoing card.
        QCOMPARE(shown(flip), QStringLiteral("c"));
        QVERIFY(!flip.hasOutgoing());
        QVERIFY(!flip.isTransitioning());
        QCOMPARE(flip.currentProgress(), 1.0);
    }

    // A view torn down mid-flip: the completions that come due after it must not
    // reach the gone model (the sanitizers see the use after free).
    void destroyedMidFlip_data() { resetMidFlipKeepsTheArtwork_data(); }
    void destroyedMidFlip()
    {
        QFETCH(double, resetAt);
        ManualScheduler scheduler;
        // On the heap so that it can be destroyed before the scheduler, which still holds or runs
        // what the flip had scheduled.
        auto flip = std::make_unique<ArtworkFlipModel>(scheduler);
        flip->handleArtworkChange(frame("a"), true);
        flip->handleArtworkChange(frame("b"), true);
        scheduler.advance(resetAt);
        flip.reset();
        scheduler.advance(2);
        // Holds whether the callbacks were cancelled with the model or came due without effect.
        QCOMPARE(scheduler.pendingCount(), 0);
    }
};

QTEST_MAIN(ArtworkFlipTest)
#include "ArtworkFlipTest.moc"
