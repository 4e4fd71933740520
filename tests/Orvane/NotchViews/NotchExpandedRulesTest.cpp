/*
 * Calls the free functions of NotchExpandedRules with fixed inputs and compares the sizes, scales,
 * layout choices and transition they return. Qt Test runs a slot once per row when a slot of the
 * same name ending in _data fills a table for it. The slots share no state. The transition comes
 * back as nested variant maps, and its motions are handed to Motion, which answers for a given
 * time, so nothing here waits on a real clock.
 */
#include "Orvane/Effects/Motion.h"
#include "Orvane/NotchViews/NotchExpandedRules.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace Rules = NotchExpandedRules;

class NotchExpandedRulesTest : public QObject {
    Q_OBJECT
private slots:
    // A full strip is 36 narrower than the width and stops at zero: 345 gives 309, 346 gives 310
    // and 36 gives 0. In the first two rows the duo strip is 34 narrower than its column, 172 to
    // 138 and 173 to 139. The strip's height stays 46 whatever the input height.
    void imageSizes_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSizeF>("column");
        QTest::addColumn<QSizeF>("calendar");
        QTest::addColumn<QSizeF>("calendarDuo");
        QTest::addColumn<QSizeF>("strip");
        QTest::addColumn<QSizeF>("stripDuo");
        QTest::newRow("345 at scale 2: columns of 172 (344 pixels) beside the divider")
            << 345.0 << 200.0 << 2.0 << QSizeF(172, 200) << QSizeF(345, 200) << QSizeF(172, 200) << QSizeF(309, 46)
            << QSizeF(138, 46);
        // The divider takes 1 and each column half the rest: (346 - 1) / 2 = 172.5, which a grid
        // of whole points turns into 173.
        QTest::newRow("scale 1 rounds the half column up")
            << 346.0 << 200.0 << 1.0 << QSizeF(173, 200) << QSizeF(346, 200) << QSizeF(173, 200) << QSizeF(310, 46)
            << QSizeF(139, 46);
        // The height goes to the nearest third: 200.2 * 3 = 600.6 rounds to 601, and 601 / 3 is
        // 200 + 1/3. QSizeF compares with a tolerance, so the repeating fraction can be written as
        // a sum.
        QTest::newRow("scale 3 keeps thirds") << 345.0 << 200.2 << 3.0 << QSizeF(172, 200 + 1.0 / 3)
                                              << QSizeF(345, 200 + 1.0 / 3) << QSizeF(172, 200 + 1.0 / 3)
                                              << QSizeF(309, 46) << QSizeF(138, 46);
        QTest::newRow("36 or less leaves no strip") << 36.0 << 200.0 << 2.0 << QSizeF(17.5, 200) << QSizeF(36, 200)
                                                    << QSizeF(17.5, 200) << QSizeF(0, 46) << QSizeF(0, 46);
        // Taking the divider from a width of 0 would make the half negative, so the column is held
        // at 0.
        QTest::newRow("no size at all") << 0.0 << 0.0 << 2.0 << QSizeF(0, 0) << QSizeF(0, 0) << QSizeF(0, 0)
                                        << QSizeF(0, 46) << QSizeF(0, 46);
    }
    void imageSizes()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, scale);
        QFETCH(QSizeF, column);
        QFETCH(QSizeF, calendar);
        QFETCH(QSizeF, calendarDuo);
        QFETCH(QSizeF, strip);
        QFETCH(QSizeF, stripDuo);
        QCOMPARE(Rules::duoColumnSize(width, height, scale), column);
        QCOMPARE(Rules::calendarSnapshotSize(width, height, scale, false), calendar);
        QCOMPARE(Rules::calendarSnapshotSize(width, height, scale, true), calendarDuo);
        QCOMPARE(Rules::controlStripSnapshotSize(width, height, scale, false), strip);
        QCOMPARE(Rules::controlStripSnapshotSize(width, height, scale, true), stripDuo);
    }

    // snapshotScale takes the larger of its two readings and drops one that is absent, zero,
    // negative or not a number. With neither left it falls back to 2.
    void scaleAndAlignment()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QCOMPARE(Rules::snapshotScale(std::nullopt, 0), 2.0);   // neither known
        QCOMPARE(Rules::snapshotScale(std::nullopt, -1), 2.0);
        QCOMPARE(Rules::snapshotScale(1.0, nan), 1.0);
        QCOMPARE(Rules::snapshotScale(1.0, 2.0), 2.0);
        QCOMPARE(Rules::snapshotScale(3.0, 2.0), 3.0);
        QCOMPARE(Rules::snapshotScale(0.0, 0.0), 2.0);
        // Halves go away from zero, on the pixel grid and without one.
        QCOMPARE(Rules::pixelAligned(0.25, 2), 0.5);
        // The value is multiplied by the scale, rounded and divided back: -0.25 * 2 = -0.5 goes to
        // -1, which is -0.5 again.
        QCOMPARE(Rules::pixelAligned(-0.25, 2), -0.5);
        // A scale of 0 cannot be divided by, so the value goes to a whole number instead.
        QCOMPARE(Rules::pixelAligned(2.5, 0), 3.0);
        QCOMPARE(Rules::pixelAligned(-2.5, 0), -3.0);
        QCOMPARE(Rules::pixelAligned(172.2, 2), 172.0);
    }

    void dividerAndLayouts()
    {
        // The flag adds the second argument to a fixed 18, so 38 + 18 = 56; without it the 38 is
        // ignored.
        QCOMPARE(Rules::dividerTopPadding(true, 38), 56.0);
        QCOMPARE(Rules::dividerTopPadding(false, 38), 18.0);
        // An empty optional means the activity has no such layout, while a held false is a real
        // answer. That is why the value is compared as an optional here, and why the negated calls
        // below test for emptiness and not for false.
        QCOMPARE(Rules::calendarLayout(ExpandedActivity::calendar), std::optional<bool>(false));
        QCOMPARE(Rules::calendarLayout(ExpandedActivity::duo), std::optional<bool>(true));
        QVERIFY(!Rules::calendarLayout(ExpandedActivity::nowPlaying));
        QCOMPARE(Rules::controlStripLayout(ExpandedActivity::nowPlaying), std::optional<bool>(false));
        QVERIFY(!Rules::controlStripLayout(ExpandedActivity::calendar));
        QVERIFY(!Rules::controlStripLayout(ExpandedActivity::none));
        QCOMPARE(Rules::controlStripConfigurationKey(true), QStringLiteral("media-controls-true"));
        QCOMPARE(Rules::calendarConfigurationKey(false), QStringLiteral("calendar-false"));
        // Closed: the next expansion's activity; open or moving: the shown one.
        using A = ExpandedActivity;
        QCOMPARE(Rules::snapshotTargetActivity(true, A::calendar, true, A::nowPlaying, A::duo), A::calendar);
        // Once not closed, a true third argument gives duo before the shown activity is looked at.
        // Otherwise the shown activity wins, and the last argument counts only when none is shown.
        QCOMPARE(Rules::snapshotTargetActivity(false, A::calendar, true, A::nowPlaying, A::none), A::duo);
        QCOMPARE(Rules::snapshotTargetActivity(false, A::calendar, false, A::nowPlaying, A::duo), A::nowPlaying);
        QCOMPARE(Rules::snapshotTargetActivity(false, A::calendar, false, std::nullopt, A::duo), A::duo);
    }

    // The transition's states, and its motion measured in virtual time.
    void activityTransition()
    {
        const QVariantMap open = Rules::activityTransition(true);
        const QVariantMap in = open.value("insertion").toMap();
        const QVariantMap out = open.value("removal").toMap();
        const QVariantMap inFrom = in.value("from").toMap();
        QCOMPARE(inFrom.value("opacity").toDouble(), 0.0);
        QCOMPARE(inFrom.value("blur").toDouble(), 8.0);
        QCOMPARE(inFrom.value("offsetY").toDouble(), 12.0);
        QCOMPARE(in.value("to").toMap().value("opacity").toDouble(), 1.0);
        QCOMPARE(in.value("to").toMap().value("offsetY").toDouble(), 0.0);
        const QVariantMap outTo = out.value("to").toMap();
        QCOMPARE(outTo.value("opacity").toDouble(), 0.0);
        QCOMPARE(outTo.value("blur").toDouble(), 5.6);
        QCOMPARE(outTo.value("offsetY").toDouble(), -12.0);
        QCOMPARE(out.value("from").toMap().value("opacity").toDouble(), 1.0);

        const QVariant inMotion = open.value("insertionMotion");
        const QVariant outMotion = open.value("removalMotion");
        // Incoming content waits 0.06 s, then settles without overshoot.
        QCOMPARE(Motion::progressAt(inMotion, 0.05), 0.0);
        QVERIFY(Motion::progressAt(inMotion, 0.1) > 0);
        double last = 0;
        // Since last starts at 0, this also rules out a dip below zero. The 1e-9 leaves room for
        // rounding in the sums.
        for (double t = 0; t < 1.0; t += 0.01) {
            const double p = Motion::progressAt(inMotion, t);
            QVERIFY2(p >= last - 1e-9 && p <= 1 + 1e-9, qPrintable(QString::number(t)));
            last = p;
        }
        // Outgoing content starts at once and is done sooner (response 0.225 against 0.3).
        QVERIFY(Motion::progressAt(outMotion, 0.05) > 0);
        QVERIFY(Motion::completionTime(outMotion) + 0.06 < Motion::completionTime(inMotion));
        // The completion time includes the delay, so 0.06 is taken off before the two springs are
        // compared: 0.225 / 0.3 = 0.75.
        QVERIFY(std::abs(Motion::completionTime(outMotion) / (Motion::completionTime(inMotion) - 0.06) - 0.75) < 0.01);

        // While the notch moves, incoming content shows at once; outgoing content still leaves.
        const QVariantMap moving = Rules::activityTransition(false);
        QCOMPARE(moving.value("insertion").toMap().value("from").toMap().value("opacity").toDouble(), 1.0);
        QCOMPARE(Motion::completionTime(moving.value("insertionMotion")), 0.0);
        QCOMPARE(moving.value("removal"), open.value("removal"));
        QCOMPARE(moving.value("removalMotion"), outMotion);
    }
};

QTEST_GUILESS_MAIN(NotchExpandedRulesTest)
#include "NotchExpandedRulesTest.moc"
