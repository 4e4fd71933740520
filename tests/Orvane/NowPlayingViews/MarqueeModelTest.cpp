/*
 * Checks the scrolling label model: when text fits, where its two copies start, how the scroll
 * runs over time, and when a change forces a rebuild. Tests get a finished model from one helper
 * and then change a single property, watching getters or signals. Expected positions are worked
 * out from the model's own measured string width, so they don't depend on the installed font. Time
 * is either passed in as a number or held by a manual scheduler.
 */
#include "Orvane/Effects/Motion.h"
#include "Orvane/NowPlayingViews/MarqueeModel.h"
#include "Runtime/Scheduler.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

class MarqueeModelTest : public QObject {
    Q_OBJECT

    static std::unique_ptr<MarqueeModel> built(ManualScheduler& scheduler, const QString& text, double width,
                                               bool centered = true)
    {
        auto model = std::make_unique<MarqueeModel>(scheduler);
        model->setText(text);
        model->setCentered(centered);
        model->setPixelScale(2);
        // The first build happens in here, so signal spies attached to the returned model do not
        // see it.
        model->componentComplete();
        model->setViewWidth(width);
        return model;
    }

private slots:
    void fitsAtExactlyTheStartPadding()
    {
        ManualScheduler scheduler;
        auto model = built(scheduler, QStringLiteral("Northern Lights"), 1000);
        // The fit limit is inclusive: text plus 4.5 still fits, and one hundredth less overflows.
        const double exact = model->stringWidth() + 4.5;
        model->setViewWidth(exact);
        QVERIFY(model->fits());
        model->setViewWidth(exact - 0.01);
        QVERIFY(model->overflows());
    }

    void copyOrigins()
    {
        ManualScheduler scheduler;
        auto empty = built(scheduler, QString(), 101);
        // At scale 2 the pixel grid has steps of 0.5, so 101 / 2 = 50.5 needs no rounding.
        QCOMPARE(empty->firstOrigin(), 50.5);   // half the width, on a pixel
        auto left = built(scheduler, QStringLiteral("Short"), 200, false);
        QCOMPARE(left->firstOrigin(), 4.5);
        // This model is centred by default, yet it starts at 4.5 like a left-aligned one: centring
        // has no say once the text overflows.
        auto overflowing = built(scheduler, QStringLiteral("A title far too long for a narrow label"), 40);
        QCOMPARE(overflowing->firstOrigin(), 4.5);
        // The second copy starts one string width plus a gap of 24 along, rounded to the pixel
        // grid.
        QCOMPARE(overflowing->secondOrigin(), MarqueeModel::pixelAligned(overflowing->stringWidth() + 24, 2));
        // Halves round away from zero: 10.25 * 2 = 20.5 becomes 21, giving 10.5, and the negative
        // value mirrors it.
        QCOMPARE(MarqueeModel::pixelAligned(10.25, 2), 10.5);
        QCOMPARE(MarqueeModel::pixelAligned(-10.25, 2), -10.5);
    }

    void loopPeriodAndScroll_data()
    {
        QTest::addColumn<double>("cycle");
        // With no cycle time the period is the scroll plus the pause; with 30 the period is
        // stretched while the scroll keeps its own speed.
        QTest::newRow("no cycle time") << 0.0;
        QTest::newRow("longer cycle time") << 30.0;
    }
    void loopPeriodAndScroll()
    {
        QFETCH(double, cycle);
        ManualScheduler scheduler;
        auto model = std::make_unique<MarqueeModel>(scheduler);
        model->setText(QStringLiteral("A title far too long for a narrow label"));
        model->setTotalCycleTime(cycle);
        model->componentComplete();
        model->setViewWidth(40);
        const double w = model->stringWidth();
        // Speed is 30 per second, so a width of 300 scrolls for 10 s.
        QCOMPARE(model->scrollDuration(), w / 30);
        QCOMPARE(model->cyclePeriod(), std::max(w / 30, cycle) + 1.25);
        QCOMPARE(model->scrollOffsetAt(1.0), 0.0);                       // the pause
        // Scrolling starts after 1.25 s and covers w + 24, the distance between the copies. For w
        // = 300, the halfway point is at 6.25 s with an offset of -162.
        QCOMPARE(model->scrollOffsetAt(1.25 + w / 60), -(w + 24) / 2);   // halfway
        // With no cycle time this moment already lies in the next cycle's pause; with a longer one
        // it is the rest before the cycle ends. Both give 0.
        QCOMPARE(model->scrollOffsetAt(1.25 + w / 30 + 0.001), 0.0);      // done, resting again
        QCOMPARE(model->scrollOffsetAt(model->cyclePeriod() + 1.0), 0.0); // next cycle's pause
    }

    void rebuildsOnlyWhenTheSizeOrFitChanges()
    {
        ManualScheduler scheduler;
        // Two texts of the same measured size: two letters whose advances are equal.
        MarqueeModel probe(scheduler);
        const QFontMetricsF metrics(probe.font());
        QString same;
        const QString letters = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
        // Tries each pair once and stops at the first whose four-fold repeats have equal advances.
        // The result holds eight characters: the first four are one text, the last four the other.
        for (int i = 0; i < letters.size() && same.isEmpty(); ++i)
            for (int j = i + 1; j < letters.size() && same.isEmpty(); ++j)
                if (metrics.horizontalAdvance(QString(4, letters[i])) == metrics.horizontalAdvance(QString(4, letters[j])))
                    same = QString(4, letters[i]) + QString(4, letters[j]);
        // A font in which no pair matches fails here, before the in-place swap is tested with
        // unusable text.
        QVERIFY(!same.isEmpty());
        auto model = built(scheduler, same.left(4), 30);
        // Attached after the helper's build, so the counts below cover only later changes.
        QSignalSpy rebuilt(model.get(), &MarqueeModel::rebuilt);
        QVERIFY(model->overflows());
        model->setViewWidth(35);                          // still overflowing
        QCOMPARE(rebuilt.count(), 0);
        model->setText(same.mid(4));                      // measures the same: swapped in place
        QCOMPARE(rebuilt.count(), 0);
        // Ten digits replace four characters, so the measured size changes and a rebuild follows.
        model->setText(QStringLiteral("1111111111"));     // a new size
        QCOMPARE(rebuilt.count(), 1);
        model->setViewWidth(2000);                        // crosses the fit threshold
        QCOMPARE(rebuilt.count(), 2);
        model->setTrailingSymbol(QStringLiteral("apple.music.lossless"));
        QCOMPARE(rebuilt.count(), 3);
        QVERIFY(model->fadesSymbolsIn());                 // a new symbol after the first build fades in
    }

    void centringTogglesSpringOnlyWhenFitting()
    {
        ManualScheduler scheduler;
        auto model = built(scheduler, QStringLiteral("Short"), 200);
        QSignalSpy aligned(model.get(), &MarqueeModel::alignmentRequested);
        model->setCentered(false);
        QCOMPARE(aligned.count(), 1);
        // The signal's first argument is the kind of motion, compared as an int.
        QCOMPARE(aligned.first().first().toInt(), int(MarqueeModel::Spring));
        auto overflowing = built(scheduler, QStringLiteral("A title far too long for a narrow label"), 40);
        QSignalSpy quiet(overflowing.get(), &MarqueeModel::alignmentRequested);
        overflowing->setCentered(false);
        // Overflowing text has the same origin either way, so there is nothing to animate.
        QCOMPARE(quiet.count(), 0);
    }

    void alignmentSpringCarriesItsVelocity()
    {
        // Velocity is the last movement over its time, divided by the distance left: (10 - 0) /
        // 0.1 = 100, and 100 / (60 - 10) = 2.
        QCOMPARE(MarqueeModel::relativeVelocity(10, 60, 0, 0, 0.1, true), 2.0);      // 100 pt/s over 50 pt
        QCOMPARE(MarqueeModel::relativeVelocity(10, 11, 0, 0, 0.01, true), 20.0);    // clamped
        // (10 - 50) / 0.01 = -4000 over a distance of 1, held at -20; the limit is 20 in both
        // directions.
        QCOMPARE(MarqueeModel::relativeVelocity(10, 11, 50, 0, 0.01, true), -20.0);
        QCOMPARE(MarqueeModel::relativeVelocity(10, 60, 0, 0, 0.1, false), 0.0);
        // With only 0.0005 left to travel the division would blow up, so the result is 0.
        QCOMPARE(MarqueeModel::relativeVelocity(10, 10.0005, 0, 0, 0.1, true), 0.0);

        ManualScheduler scheduler;
        MarqueeModel model(scheduler);
        QVERIFY(model.alignmentMotion(10, 10.05).isEmpty());   // too close to move
        const QVariantMap motion = model.alignmentMotion(10, 60);
        const auto spring = PhysicalSpring::from(motion);
        QVERIFY(spring);
        QCOMPARE(spring->stiffness, 360.0);
        QCOMPARE(spring->damping, 38.0);
        QVERIFY(spring->cutoff >= 0.24);
        // By its cutoff the spring must be within 1% of the target, so ending it there leaves no
        // visible jump.
        QVERIFY(qAbs(Motion::progressAt(motion, spring->cutoff) - 1) < 0.01);
    }

    void firstBulletIsItsOwnDimmedRun()
    {
        // Only the first bullet splits the text: the part before it, the bullet itself, and
        // everything after it, where a second bullet stays as plain text.
        const QVariantList runs = MarqueeModel::runsOf(QStringLiteral("Artist \u2219 Album \u2219 Live"));
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs.at(1).toMap().value("dimmed").toBool(), true);
        QCOMPARE(runs.at(2).toMap().value("text").toString(), QStringLiteral(" Album \u2219 Live"));
        // Markup is not interpreted; without a bullet the text stays a single run.
        QCOMPARE(MarqueeModel::runsOf(QStringLiteral("<b>x</b>")).size(), 1);
    }
};

// Font metrics need a running GUI application, which this macro creates before the tests run.
QTEST_MAIN(MarqueeModelTest)
#include "MarqueeModelTest.moc"
