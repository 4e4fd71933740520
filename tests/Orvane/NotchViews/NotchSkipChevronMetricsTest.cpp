#include "Orvane/NotchViews/NotchSkipChevronMetrics.h"

#include <QTest>

using namespace NotchSkipChevronMetrics;
Q_DECLARE_METATYPE(Side)
Q_DECLARE_METATYPE(NotchSwipeDirection)
Q_DECLARE_METATYPE(Chevron)

class NotchSkipChevronMetricsTest : public QObject {
    Q_OBJECT
private slots:
    void chevronFollowsTheSwipe_data()
    {
        QTest::addColumn<Side>("side");
        QTest::addColumn<NotchSwipeDirection>("direction");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<bool>("within");
        QTest::addColumn<Chevron>("chevron");
        using D = NotchSwipeDirection;
        const QString prev = "backward.end.fill", next = "forward.end.fill";
        QTest::newRow("previous at rest") << Side::previous << D::left << 0.0 << false << false
                                          << Chevron{prev, false, 0, 9, 0, 0};
        QTest::newRow("next half way") << Side::next << D::right << 0.5 << false << false
                                       << Chevron{next, false, 0, 4, 0.5, 0.5};
        QTest::newRow("next past the threshold") << Side::next << D::right << 0.95 << true << false
                                                 << Chevron{next, true, 0, 0, 0.95, 0.95};
        QTest::newRow("previous while swiping right") << Side::previous << D::right << 0.5 << true << false
                                                      << Chevron{prev, false, 0, 4, 0, 0};
        QTest::newRow("previous while swiping up") << Side::previous << D::up << 0.5 << false << false
                                                   << Chevron{prev, false, 0, 4, 0, 0};
        QTest::newRow("next while swiping down") << Side::next << D::down << 0.5 << false << false
                                                 << Chevron{next, false, 0, 4, 0, 0};
        QTest::newRow("rewind") << Side::previous << D::left << 1.0 << true << true
                                << Chevron{"backward.fill", true, 1.5, 0, 1, 1};
        QTest::newRow("fast forward") << Side::next << D::right << 0.3 << false << true
                                      << Chevron{"forward.fill", false, -1.5, 6, 0.3, 0.3};
    }
    void chevronFollowsTheSwipe()
    {
        QFETCH(Side, side);
        QFETCH(NotchSwipeDirection, direction);
        QFETCH(double, progress);
        QFETCH(bool, passed);
        QFETCH(bool, within);
        QFETCH(Chevron, chevron);
        const Chevron c = NotchSkipChevronMetrics::chevron(side, direction, progress, passed, within);
        QCOMPARE(c.symbol, chevron.symbol);
        QCOMPARE(c.isPrimary, chevron.isPrimary);
        QCOMPARE(c.offsetX, chevron.offsetX);
        QVERIFY2(qFuzzyCompare(1 + c.blur, 1 + chevron.blur), qPrintable(QString::number(c.blur)));
        QCOMPARE(c.opacity, chevron.opacity);
        QCOMPARE(c.scaleX, chevron.scaleX);
    }

    void sizesAndGroupScales()
    {
        QCOMPARE(pointSize(true), 12.0);
        QCOMPARE(pointSize(false), 10.0);
        QCOMPARE(frameSize(true), 20.0);
        QCOMPARE(frameSize(false), 18.0);
        QCOMPARE(groupScaleX(true), 1.075);
        QCOMPARE(groupScaleX(false), 1.0);
        QCOMPARE(groupScaleY(true, true), 1.06);
        QCOMPARE(groupScaleY(false, true), 1.0);
        QCOMPARE(groupScaleY(true, false), 1.0);
    }
};

QTEST_GUILESS_MAIN(NotchSkipChevronMetricsTest)
#include "NotchSkipChevronMetricsTest.moc"
