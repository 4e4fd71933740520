#include "Orvane/NowPlayingViews/WaveformGeometry.h"
#include "WaveformScene.h"

#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>

using namespace WaveformGeometry;

class WaveformTest : public QObject {
    Q_OBJECT

    static QList<QSizeF> stepSizes(const WaveformView& v, qint64 tick)
    {
        QList<QSizeF> sizes;
        for (int i = 0; i < v.amplitudeCount(); ++i) sizes.append(v.barSize(v.simulatedLevel(i, tick)));
        return sizes;
    }

private slots:
    void geometryOfThePlayerAndTheCompactRow()
    {
        const Bars player{2, 15, 6, 2};
        for (int i = 0; i < 6; ++i) QCOMPARE(barPosition(i, {24, 24}, player), QPointF(2 + 4 * i, 12));
        QCOMPARE(resolvedArtworkPlacement({24, 24}, player, true), (ArtworkPlacement{{22.0 / 24, 15.0 / 24}, {0, 0}}));
        QCOMPARE(resolvedArtworkPlacement({24, 24}, player, false), (ArtworkPlacement{{22.0 / 24, 22.0 / 24}, {0, 0}}));
        QCOMPARE(resolvedArtworkPlacement({0, 0}, player, false).scale, QSizeF(0.75, 0.75));
        QCOMPARE(resolvedArtworkPlacement({100, 100}, player, false).scale, QSizeF(0.75, 0.75));

        const Bars compact{2, 12, 5, 1.5};
        QCOMPARE(resolvedArtworkPlacement({24, 24}, compact, true).offset, QPointF(0.25, 0));
        // The row sits 0.25 right of exact centring: the middle bar at 12.25.
        QCOMPARE(barPosition(2, {24, 24}, compact).x(), 12.25);
    }

    void barSizes_data()
    {
        QTest::addColumn<double>("rawHeight");
        QTest::addColumn<double>("maxHeight");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("height");
        QTest::newRow("level 0 is 2 pt") << 0.0 << 15.0 << 2.0 << 2.0;
        QTest::newRow("H 1.5 caps the floor") << 0.0 << 1.5 << 2.0 << 1.5;
        QTest::newRow("7.3 at scale 2") << 7.3 << 15.0 << 2.0 << 7.5;
        QTest::newRow("7.3 at scale 1") << 7.3 << 15.0 << 1.0 << 7.0;
        QTest::newRow("7.25 at scale 2, half away from zero") << 7.25 << 15.0 << 2.0 << 7.5;
        QTest::newRow("above H") << 20.0 << 15.0 << 2.0 << 15.0;
        QTest::newRow("H 0") << 5.0 << 0.0 << 2.0 << 0.0;
    }
    void barSizes()
    {
        QFETCH(double, rawHeight);
        QFETCH(double, maxHeight);
        QFETCH(double, scale);
        QFETCH(double, height);
        const Bars bars{2, maxHeight, 6, 2};
        const double level = maxHeight > 0 ? rawHeight / maxHeight : 0.5;
        QCOMPARE(barSize(level, bars, scale), QSizeF(2, height));
    }

    void frequencyBandLayout_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<float>>("starts");
        QTest::newRow("0") << 0 << QList<float>{};
        QTest::newRow("3") << 3 << QList<float>{20, 81, 170};
        QTest::newRow("5") << 5 << QList<float>{20, 170, 527, 1500, 4500};
        QTest::newRow("6") << 6 << QList<float>{20, 81, 170, 527, 1500, 4500};
        QTest::newRow("8 still six") << 8 << QList<float>{20, 81, 170, 527, 1500, 4500};
    }
    void frequencyBandLayout()
    {
        QFETCH(int, count);
        QFETCH(QList<float>, starts);
        const auto bands = frequencyBands(count);
        QCOMPARE(bands.size(), starts.size());
        for (int i = 0; i < bands.size(); ++i) QCOMPARE(bands.at(i).first, starts.at(i));
        if (!bands.isEmpty()) QCOMPARE(bands.last().second, count == 3 ? 527.0f : 10000.0f);
    }

    void shapingCurve_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("band");
        QTest::addColumn<double>("level");
        QTest::newRow("0 dB") << 0.0f << 0 << 1.0;
        QTest::newRow("-20 dB, band 0") << -20.0f << 0 << 0.45;
        QTest::newRow("-20 dB, band 2") << -20.0f << 2 << 0.50;
        QTest::newRow("-20 dB, band 5") << -20.0f << 5 << 0.59;
        QTest::newRow("-40 dB") << -40.0f << 0 << 0.13;
        QTest::newRow("-60 dB") << -60.0f << 0 << 0.03;
        QTest::newRow("linear 0.1 is -20 dB") << 0.1f << 0 << 0.45;
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0 << 0.0;
        QTest::newRow("silence") << -std::numeric_limits<float>::infinity() << 0 << 0.0;
    }
    void shapingCurve()
    {
        QFETCH(float, value);
        QFETCH(int, band);
        QFETCH(double, level);
        QList<float> values(band + 1, -std::numeric_limits<float>::infinity());
        values[band] = value;
        const QList<double> levels = shapeSpectrum(values);
        QVERIFY2(qAbs(levels.at(band) - level) < 0.01, qPrintable(QString::number(levels.at(band))));
        QCOMPARE(shapeSpectrum({2.0f}), shapeSpectrum({1.0f}));
    }

    void simulatedLevelsAreWholePointsAndRepeat()
    {
        QSet<int> heights;
        for (qint64 t = 0; t < 400; ++t) {
            const double level = simulatedLevel(99, 3, int(t % 6), t, 15);
            const double points = level * 15;
            QCOMPARE(points, std::round(points));
            QVERIFY(points >= 2 && points <= 15);
            heights.insert(int(points));
            QCOMPARE(simulatedLevel(99, 3, int(t % 6), t, 15), level);
        }
        QCOMPARE(heights.size(), 14);
        QCOMPARE(simulatedLevel(99, 3, 0, 5, 2), 1.0);
        bool differs = false;
        for (qint64 t = 0; t < 10; ++t) differs |= simulatedLevel(99, 3, 0, t, 15) != simulatedLevel(99, 4, 0, t, 15);
        QVERIFY(differs);
    }

    void viewsJoiningLaterShareTheSteps()
    {
        WaveformScene scene;
        auto a = scene.view();
        scene.scheduler.advance(0.05);
        auto b = scene.view();
        QCOMPARE(b->animationSource(), WaveformAnimationSource::simulated);
        scene.scheduler.advance(0.15);   // the first boundary
        QCOMPARE(a->lastSimulatedAnimationTick(), std::optional<qint64>(1));
        QCOMPARE(b->lastSimulatedAnimationTick(), std::optional<qint64>(1));
        scene.scheduler.advance(0.2);
        QCOMPARE(a->modelSizes(), b->modelSizes());
        QCOMPARE(a->modelSizes(), stepSizes(*a, 2));
    }

    void bridgeShowsTheNextStepAndTheClockSkipsIt()
    {
        WaveformScene scene;
        auto first = scene.view();   // keeps the clock running from time 0
        scene.scheduler.advance(2.01);   // step 10
        auto v = scene.view();       // suspended → simulated: a bridge
        QCOMPARE(v->lastSimulatedAnimationTick(), std::optional<qint64>(11));
        QCOMPARE(v->modelSizes(), stepSizes(*v, 11));
        scene.scheduler.advance(0.2 * 11 - scene.scheduler.now());   // step 11's boundary
        QCOMPARE(v->lastSimulatedAnimationTick(), std::optional<qint64>(11));
        scene.scheduler.advance(0.2 * 12 - scene.scheduler.now());   // step 12 starts from step 11's sizes
        QCOMPARE(v->lastSimulatedAnimationTick(), std::optional<qint64>(12));
        QCOMPARE(v->presentationSizes(), stepSizes(*v, 11));
        QCOMPARE(v->modelSizes(), stepSizes(*v, 12));
    }

    void mixedDurationsAndTheLastViewLeaving()
    {
        WaveformScene scene;
        auto fast = scene.view(0.2);
        auto slow = scene.view(0.3);
        // One task, always at the earliest boundary of either.
        for (double boundary : {0.2, 0.3, 0.4, 0.6}) {
            QVERIFY(qAbs(scene.scheduler.nextDueTime() - boundary) < 1e-9);
            scene.scheduler.advance(boundary - scene.scheduler.now());
        }
        QCOMPARE(fast->lastSimulatedAnimationTick(), std::optional<qint64>(3));
        QCOMPARE(slow->lastSimulatedAnimationTick(), std::optional<qint64>(2));
        QCOMPARE(scene.scheduler.pendingCount(), 1);

        fast->setPaused(true);
        slow.reset();
        scene.scheduler.runUntilIdle();
        QVERIFY(!scene.clock.hasPendingTick());
        QCOMPARE(scene.scheduler.pendingCount(), 0);
        QCOMPARE(fast->animationSource(), WaveformAnimationSource::suspended);
    }

    void stoppingSettlesWithTheEaseOutPause()
    {
        WaveformScene scene;
        auto v = scene.view();
        scene.scheduler.advance(0.5);
        v->setPlaying(false);
        scene.scheduler.runUntilIdle();
        for (const QSizeF& size : v->modelSizes()) QCOMPARE(size.height(), 2.0);
        QVERIFY(v->isAnimating());
        scene.scheduler.advance(0.3);
        QVERIFY(!v->isAnimating());
    }

    // Bars nobody sees stand still: no step on the clock, no task on the scheduler;
    // seen again they join the shared steps from where they stood.
    void onlySeenBarsMove_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("itself hidden") << "item";
        QTest::newRow("a parent hidden") << "parent";
        QTest::newRow("window hidden") << "window";
    }
    void onlySeenBarsMove()
    {
        QFETCH(QString, how);
        WaveformScene scene;
        QQuickItem holder(scene.window.contentItem());
        auto v = scene.view();
        v->setParentItem(&holder);
        scene.scheduler.advance(0.5);
        QVERIFY(v->isRegisteredWithAnimationClock());
        const auto show = [&](bool on) {
            if (how == "item") v->setVisible(on);
            else if (how == "parent") holder.setVisible(on);
            else scene.window.setVisible(on);
        };
        show(false);
        scene.scheduler.runUntilIdle();
        QVERIFY(!v->isShown());
        QCOMPARE(v->animationSource(), WaveformAnimationSource::suspended);
        QVERIFY(!v->isRegisteredWithAnimationClock());
        QCOMPARE(scene.scheduler.pendingCount(), 0);
        scene.scheduler.advance(1.0);
        const QList<QSizeF> stood = v->presentationSizes();
        show(true);
        scene.scheduler.runUntilIdle();
        QCOMPARE(v->animationSource(), WaveformAnimationSource::simulated);
        QVERIFY(v->isRegisteredWithAnimationClock());
        QCOMPARE(v->presentationSizes(), stood);   // bridged from what was shown
        const qint64 step = *v->lastSimulatedAnimationTick();
        QCOMPARE(v->modelSizes(), stepSizes(*v, step));
    }

    // Bars that cannot or need not move cost nothing once settled: stopped (not
    // paused) bars settle once, bars of no height never start.
    void restingBarsLeaveTheClock()
    {
        WaveformScene scene;
        auto stopped = scene.view(0.2, false);
        QVERIFY(!stopped->isRegisteredWithAnimationClock());
        QVERIFY(!stopped->isAnimating());
        QCOMPARE(scene.scheduler.pendingCount(), 0);

        auto flat = scene.view();
        flat->setAmplitudeHeight(0);
        scene.scheduler.runUntilIdle();
        QCOMPARE(flat->animationSource(), WaveformAnimationSource::suspended);
        QVERIFY(!flat->isRegisteredWithAnimationClock());
        QVERIFY(!scene.clock.hasPendingTick());
        QCOMPARE(scene.scheduler.pendingCount(), 0);
    }

    void changesInOnePassMakeOneSourceUpdate()
    {
        WaveformScene scene;
        auto v = scene.view();
        const int before = v->sourceUpdateCount();
        v->setPlaying(false);
        v->setUsesLiveSpectrum(true);
        v->setPlaying(true);
        scene.scheduler.runUntilIdle();
        QCOMPARE(v->sourceUpdateCount(), before + 1);
        QCOMPARE(v->animationSource(), WaveformAnimationSource::live);
    }

    void noAudioProcessLeavesSilentBarsAndNoSession()
    {
        WaveformScene scene;
        scene.source.pid.reset();
        auto v = scene.view(0.2, true, true);
        QCOMPARE(v->animationSource(), WaveformAnimationSource::live);
        QCOMPARE(scene.center.sessionCount(), 0);
        QVERIFY(!v->isRegisteredWithAnimationClock());
        QCOMPARE(v->liveLevels(), QList<double>(6, 0.0));
        QCOMPARE(scene.scheduler.pendingCount(), 0);
        for (const QSizeF& size : v->modelSizes()) QCOMPARE(size.height(), 2.0);
    }

    void liveLevelsReachLateViewsAndBurstsCollapse()
    {
        WaveformScene scene;
        scene.source.values = {-20, -20, -20, -20, -20, -20};
        auto a = scene.view(0.2, true, true);
        QCOMPARE(scene.source.bands.size(), 6);
        for (int i = 0; i < 5; ++i) scene.source.handler();   // a burst of analyzer callbacks
        scene.scheduler.runUntilIdle();
        QCOMPARE(scene.source.reads, 1);
        QVERIFY(qAbs(a->liveLevels().at(0) - 0.45) < 0.01);

        auto b = scene.view(0.2, true, true);   // joins the running session
        QCOMPARE(scene.center.sessionCount(), 1);
        QCOMPARE(b->liveLevels(), a->liveLevels());

        scene.source.values = QList<float>(6, -std::numeric_limits<float>::infinity());
        scene.source.handler();
        scene.scheduler.runUntilIdle();
        QCOMPARE(scene.center.session(6)->lastLevels(), QList<double>(6, 0.0));
        QCOMPARE(a->liveLevels(), QList<double>(6, 0.0));

        a.reset();
        QVERIFY(scene.source.removedOwners.isEmpty());
        b.reset();
        QCOMPARE(scene.source.removedOwners.size(), 1);
        QCOMPARE(scene.center.sessionCount(), 0);
    }

    void sameLiveLevelsTwiceAddNoMove()
    {
        WaveformScene scene;
        auto v = scene.view(0.2, true, true);
        v->receiveLiveLevels({0.5, 0.5});   // shorter than the bars: the rest get 0
        QCOMPARE(v->modelSizes().at(5).height(), 2.0);
        scene.scheduler.advance(0.1);
        QVERIFY(!v->isAnimating());
        v->receiveLiveLevels({0.5, 0.5});
        QVERIFY(!v->isAnimating());
        v->receiveLiveLevels({1.0});
        QVERIFY(v->isAnimating());
    }

    void artworkWithoutPixelsKeepsTheColouredBars()
    {
        WaveformScene scene;
        auto v = scene.view();
        v->setHasArtwork(true);   // an artwork was handed in, but it drew nothing
        QVERIFY(v->showsColorBars());
        QCOMPARE(v->artworkScale(), QSizeF(22.0 / 24, 15.0 / 24));
        v->setArtworkHasContents(true);
        QVERIFY(!v->showsColorBars());
    }
};

QTEST_MAIN(WaveformTest)
#include "WaveformTest.moc"
