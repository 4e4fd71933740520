#include "Orvane/NowPlayingViews/MediaProgressLayerTrackModel.h"
#include "Orvane/NowPlayingViews/MediaProgressSliderModel.h"
#include "Orvane/Effects/Motion.h"
#include "Orvane/Settings/ColorMath.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Runtime/Scheduler.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using Track = MediaProgressLayerTrackModel;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();

struct SliderScene {
    QTemporaryDir dir;
    ManualScheduler scheduler;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json")), &scheduler};
    MediaProgressSliderModel slider{scheduler, settings};
    QList<double> written;
    QList<bool> editing;

    SliderScene(double value, double upper)
    {
        QObject::connect(&slider, &MediaProgressSliderModel::valueWritten, [this](double v) { written.append(v); });
        QObject::connect(&slider, &MediaProgressSliderModel::editingChanged, [this](bool e) { editing.append(e); });
        slider.setUpper(upper);
        slider.setValue(value);
        slider.setMeasuredTrackWidth(200);
        slider.start();
    }
};

class MediaProgressTest : public QObject {
    Q_OBJECT
private slots:
    void trackDecisions_data()
    {
        QTest::addColumn<double>("old");
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("animates");
        QTest::addColumn<bool>("stops");
        QTest::newRow("NaN is empty") << 0.5 << nan_ << 1.0 << 100.0 << 0.0 << true << false;
        QTest::newRow("+inf is empty") << 0.0 << inf << 1.0 << 100.0 << 0.0 << false << false;
        QTest::newRow("-inf is empty") << 0.0 << -inf << 1.0 << 100.0 << 0.0 << false << false;
        QTest::newRow("below 0") << 0.2 << -0.5 << 1.0 << 100.0 << 0.0 << true << false;
        QTest::newRow("above 1") << 0.2 << 1.7 << 1.0 << 100.0 << 1.0 << true << false;
        QTest::newRow("within the threshold") << 0.5 << 0.5001 << 1.0 << 100.0 << 0.5001 << false << false;
        QTest::newRow("past the threshold") << 0.5 << 0.50011 << 1.0 << 100.0 << 0.50011 << true << false;
        QTest::newRow("no duration jumps") << 0.2 << 0.6 << 0.0 << 100.0 << 0.6 << false << true;
        QTest::newRow("zero width jumps") << 0.2 << 0.6 << 1.0 << 0.0 << 0.6 << false << true;
    }
    void trackDecisions()
    {
        QFETCH(double, old);
        QFETCH(double, given);
        QFETCH(double, duration);
        QFETCH(double, width);
        QFETCH(double, stored);
        QFETCH(bool, animates);
        QFETCH(bool, stops);
        const Track::Move move = Track::decide(old, given, duration, width);
        QCOMPARE(move.progress, stored);
        QCOMPARE(move.animates, animates);
        QCOMPARE(move.stopsRunning, stops);
    }

    void trackSpringIsCriticallyDampedAndCut()
    {
        const QVariantMap spring = Track::motion(Track::Animation::spring, 0.15);
        const auto physical = PhysicalSpring::from(spring);
        QVERIFY(physical);
        QVERIFY(qAbs(physical->motion().dampingFraction - 1) < 1e-9);
        QVERIFY(qAbs(physical->motion().response - 0.15) < 1e-9);
        QCOMPARE(Motion::progressAt(spring, 0.15), 1.0);
        QVERIFY(Motion::progressAt(spring, 0.05) < 0.9);
        // A colour-only update keeps the stored progress and starts nothing.
        Track track;
        track.update(0.4, 1, 0, 100);
        const QVariantMap again = track.update(0.4, 1, 0, 100);
        QVERIFY(!again.value("animates").toBool());
        QVERIFY(!again.value("stopsRunning").toBool());
    }

    void hostUpdatesGlideOrJump()
    {
        SliderScene scene(10, 100);
        scene.slider.setValue(11);   // 1 s on: a 1 s glide
        QCOMPARE(scene.slider.progressAnimationDuration(), 1.0);
        QCOMPARE(scene.slider.progressAnimation(), Track::Animation::linear);
        scene.slider.setValue(16);   // 5 s: at once
        QCOMPARE(scene.slider.progressAnimationDuration(), 0.0);
        scene.slider.setSongChangeToken(1);
        scene.slider.setValue(16.5);  // first update after a song change: at once
        QCOMPARE(scene.slider.progressAnimationDuration(), 0.0);
        scene.slider.setValue(17);
        QCOMPARE(scene.slider.progressAnimationDuration(), 1.0);
        QCOMPARE(scene.slider.displayedProgress(), 0.17);
    }

    void tapSeekSpringsAndWaitsForConfirmation()
    {
        SliderScene scene(10, 100);
        scene.slider.handleTrackTap(80);   // 40 % of 200
        QCOMPARE(scene.written, QList<double>{40});
        QCOMPARE(scene.editing, QList<bool>{false});
        QCOMPARE(scene.slider.progressAnimation(), Track::Animation::spring);
        QCOMPARE(scene.slider.progressAnimationDuration(), 0.15);

        scene.scheduler.advance(0.1);
        scene.slider.setValue(12);   // an older position inside the window springs there
        QCOMPARE(scene.slider.progressAnimation(), Track::Animation::spring);
        QCOMPARE(scene.slider.displayedProgress(), 0.12);
        QVERIFY(scene.slider.locallyRequestedProgress());
        scene.slider.setValue(40.00001);   // the host confirms: nothing moves
        QVERIFY(!scene.slider.locallyRequestedProgress());
        QCOMPARE(scene.slider.displayedProgress(), 0.12);
    }

    void tapRightAfterAScrubIsIgnored()
    {
        SliderScene scene(25, 100);
        scene.slider.setDragging(true);
        scene.slider.handleDragChanged(50);   // +25 %
        scene.slider.setValue(90);            // ignored while scrubbing
        QCOMPARE(scene.slider.elapsedLabelText(), QStringLiteral("0:50"));
        scene.slider.handleDragEnded();
        scene.slider.setDragging(false);
        QCOMPARE(scene.written, (QList<double>{50, 50}));
        QCOMPARE(scene.editing, (QList<bool>{true, false}));
        scene.scheduler.advance(0.05);
        scene.slider.handleTrackTap(20);
        scene.slider.toggleTimeDisplay();
        QCOMPARE(scene.written.size(), 2);
        QVERIFY(scene.settings.get(SettingsKeys::showRemainingTime));
        scene.scheduler.advance(0.06);
        scene.slider.handleTrackTap(20);
        QCOMPARE(scene.written.size(), 3);
    }

    void labels_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("upper");
        QTest::addColumn<bool>("remaining");
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<QString>("trailing");
        QTest::newRow("0...0, remaining") << 0.0 << 0.0 << true << "-:--" << "--:--";
        QTest::newRow("0...inf, total") << 0.0 << inf << false << "-:--" << "-:--";
        QTest::newRow("0...NaN") << 0.0 << nan_ << true << "-:--" << "--:--";
        QTest::newRow("the very end") << 200.0 << 200.0 << true << "3:20" << "-0:00";
        QTest::newRow("total") << 65.0 << 200.0 << false << "1:05" << "3:20";
    }
    void labels()
    {
        QFETCH(double, value);
        QFETCH(double, upper);
        QFETCH(bool, remaining);
        QFETCH(QString, elapsed);
        QFETCH(QString, trailing);
        SliderScene scene(value, upper);
        scene.settings.set(SettingsKeys::showRemainingTime, remaining);
        QCOMPARE(scene.slider.elapsedLabelText(), elapsed);
        QCOMPARE(scene.slider.trailingLabelText(), trailing);
        if (!scene.slider.hasValidRange()) {
            scene.slider.setDragging(true);
            scene.slider.handleTrackTap(50);
            QVERIFY(!scene.slider.isDragging());
            QVERIFY(scene.editing.isEmpty() && scene.written.isEmpty());
        }
    }

    void leavingMidScrubCommits()
    {
        SliderScene scene(50, 100);
        scene.slider.setDragging(true);
        scene.slider.handleDragChanged(-400);   // past the start: stops at 0
        QCOMPARE(scene.slider.displayedProgress(), 0.0);
        scene.slider.commitPendingDrag();
        QCOMPARE(scene.written, QList<double>{0});
        QCOMPARE(scene.editing, (QList<bool>{true, false}));
    }

    void fillColours()
    {
        SliderScene scene(50, 100);
        scene.slider.setFillColors({QColor(Qt::black), QColor(Qt::red)});
        QVERIFY(qAbs(ColorMath::luminance(scene.slider.primaryFillColor()) - 0.2) < 0.02);
        QVERIFY(scene.slider.secondaryFillColor() != scene.slider.primaryFillColor());
        scene.slider.setDisableGradient(true);
        QCOMPARE(scene.slider.secondaryFillColor(), scene.slider.primaryFillColor());
        scene.slider.setFillColors({});
        QCOMPARE(scene.slider.primaryFillColor().alphaF(), 0.8f);
    }
};

QTEST_MAIN(MediaProgressTest)
#include "MediaProgressTest.moc"
