/*
 * Pins the numbers behind the volume and brightness HUD: the bounds at which its symbol and
 * colours change, opacities, sizes and the rounding of its percentage text, along with the edge
 * stretch and tile corner radius of notifications. The functions are called with plain values, so
 * no window or view is built. Cases that sit around a bound are tables, while single values are
 * compared directly. The class holds no members, so the slots do not depend on each other's order.
 */
#include "Orvane/NotchViews/HudMetrics.h"
#include "Orvane/NotchViews/NotificationMetrics.h"

#include <QTest>

namespace {
// Colour channels are stored in 16 bits: compare alphas in whole percent.
int percentOf(float alpha) { return qRound(alpha * 100); }
}

// Qt Test calls a slot once for each row of the slot with the same name plus _data. Renaming one
// without the other leaves QFETCH with no data to read.
class HudMetricsTest : public QObject {
    Q_OBJECT
private slots:
    void speakerWavesAndOffset_data()
    {
        // Row values must have exactly the column's type, which Qt Test checks at run time:
        // volumes need the f suffix, offsets a plain double literal.
        QTest::addColumn<float>("volume");
        QTest::addColumn<bool>("wave1");
        QTest::addColumn<bool>("wave2");
        QTest::addColumn<double>("offset");
        QTest::newRow("silent") << 0.0f << false << false << 2.0;
        // The two bounds differ in kind: 0.25 itself still shows no wave, while 0.75 itself
        // already shows the second.
        QTest::newRow("at the first bound") << 0.25f << false << false << 2.0;
        QTest::newRow("just above it") << 0.2501f << true << false << 0.5;
        QTest::newRow("just below the second") << 0.7499f << true << false << 0.5;
        QTest::newRow("at the second bound") << 0.75f << true << true << -1.0;
        QTest::newRow("full") << 1.0f << true << true << -1.0;
    }
    void speakerWavesAndOffset()
    {
        QFETCH(float, volume);
        QFETCH(bool, wave1);
        QFETCH(bool, wave2);
        QFETCH(double, offset);
        QCOMPARE(HudMetrics::waveShown(volume, 1), wave1);
        QCOMPARE(HudMetrics::waveShown(volume, 2), wave2);
        QCOMPARE(HudMetrics::waveOpacity(volume, 1), wave1 ? 1.0 : 0.0);
        // A hidden wave is squashed to half its height, not to zero; its opacity is what goes to
        // 0.
        QCOMPARE(HudMetrics::waveScaleY(volume, 2), wave2 ? 1.0 : 0.5);
        QCOMPARE(HudMetrics::speakerOffset(volume), offset);
    }

    void stylizedVolumeColour_data()
    {
        QTest::addColumn<float>("volume");
        QTest::addColumn<QString>("name");
        QTest::newRow("full") << 1.0f << "OrvaneRoseColor";
        // The bound is inclusive and has to be compared as a float: 0.9f is slightly less than the
        // double 0.9, so a comparison in double would give the coral here.
        QTest::newRow("0.9") << 0.9f << "OrvaneRoseColor";
        QTest::newRow("0.8999") << 0.8999f << "OrvaneCoralColor";
        QTest::newRow("0.75") << 0.75f << "OrvaneCoralColor";
        QTest::newRow("0.7499") << 0.7499f << "OrvaneEmeraldColor";
        QTest::newRow("silent") << 0.0f << "OrvaneEmeraldColor";
    }
    void stylizedVolumeColour()
    {
        QFETCH(float, volume);
        QFETCH(QString, name);
        QCOMPARE(HudMetrics::stylizedVolumeColorName(volume), name);
    }

    void percentage_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<QString>("text");
        // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties. Rounding halves
        // away from zero, as qRound does, would give 13 for the first.
        QTest::newRow("half goes to even, down") << 0.125f << "12";
        QTest::newRow("half goes to even, up") << 0.375f << "38";
        QTest::newRow("sixteenth") << 0.0625f << "6";
        QTest::newRow("full") << 1.0f << "100";
        QTest::newRow("nothing") << 0.0f << "0";
    }
    void percentage()
    {
        QFETCH(float, level);
        QFETCH(QString, text);
        QCOMPARE(HudMetrics::percentageText(level), text);
    }

    void barStyles()
    {
        // White: white over gray at 0.4, no glow.
        QCOMPARE(HudMetrics::fillColors("white", true, 0.5f).value(0).value<QColor>(), QColor(Qt::white));
        QCOMPARE(percentOf(HudMetrics::emptyColor("white", false, 0.5f).alphaF()), 40);
        QVERIFY(!HudMetrics::hasGlow("white"));
        // Stylized brightness: a gray-to-white gradient over gray at 0.25, progressive glow.
        const QVariantList gradient = HudMetrics::fillColors("stylized", false, 0.5f);
        QCOMPARE(gradient.size(), 2);
        QCOMPARE(gradient.last().value<QColor>(), QColor(Qt::white));
        // 0.25 * 65535 is 16383.75, which no 16-bit channel can hold, so the alpha read back is
        // not exactly 0.25.
        QCOMPARE(percentOf(HudMetrics::emptyColor("stylized", false, 0.5f).alphaF()), 25);
        QVERIFY(HudMetrics::hasGlow("stylized"));
        QVERIFY(HudMetrics::progressiveGlow(false));
        QVERIFY(!HudMetrics::progressiveGlow(true));
        // Stylized volume: one colour, its track the same colour at 0.25.
        const QColor fill = HudMetrics::fillColors("stylized", true, 0.95f).value(0).value<QColor>();
        const QColor track = HudMetrics::emptyColor("stylized", true, 0.95f);
        QCOMPARE(percentOf(track.alphaF()), 25);
        // rgb() leaves the alpha out, so this compares only the colour channels of two colours
        // whose alphas differ.
        QCOMPARE(track.rgb(), fill.rgb());
        // 0.95 lies above the 0.9 bound and 0.5 below 0.75, so the fill has to follow the volume's
        // colour steps.
        QVERIFY(fill != HudMetrics::fillColors("stylized", true, 0.5f).value(0).value<QColor>());
        // Accent: the track is the accent at 0.3.
        QCOMPARE(percentOf(HudMetrics::emptyColor("accent", true, 0.5f).alphaF()), 30);
        // A value above 1 is capped, as an opacity has to stay within 0 to 1.
        QCOMPARE(HudMetrics::glowOpacity(1.4, true), 1.0);
        QCOMPARE(HudMetrics::glowOpacity(0.3, false), 0.9);
    }

    void deviceImage_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("outputDevice");
        QTest::addColumn<bool>("image");
        QTest::newRow("no snapshot") << QString() << "device" << false;
        QTest::newRow("a computer") << "macBook" << "device" << false;
        // The setting wins even for a device that has an image, as the next row shows for the same
        // headphones.
        QTest::newRow("the symbol setting") << "headphones" << "symbol" << false;
        QTest::newRow("headphones") << "headphones" << "device" << true;
    }
    void deviceImage()
    {
        QFETCH(QString, device);
        QFETCH(QString, outputDevice);
        QFETCH(bool, image);
        QCOMPARE(HudMetrics::showsDeviceImage(device, outputDevice), image);
    }

    void reducedSizesWithoutNotchMetrics()
    {
        QCOMPARE(HudMetrics::symbolPointSize(false), 11.5);
        QCOMPARE(HudMetrics::iconFrame(false), 18.0);
        QCOMPARE(HudMetrics::sunScale(false), 0.9);
        QCOMPARE(HudMetrics::leadingPadding(false), 5.5);
        QCOMPARE(HudMetrics::trailingPadding(false), 10.0);
        QCOMPARE(HudMetrics::trailingWidth(), 68.0);
        QCOMPARE(HudMetrics::deviceIconOffset(true), -1.0);
        QCOMPARE(HudMetrics::deviceIconOffset(false), 0.0);
        // The rays keep 0.6 of their height at zero brightness and reach full height at 1.
        QCOMPARE(HudMetrics::sunRayScaleY(0.0f), 0.6);
        QCOMPARE(HudMetrics::sunRayScaleY(1.0f), 1.0);
    }

    void edgeStretch_data()
    {
        QTest::addColumn<double>("scroll");
        QTest::addColumn<double>("maxScroll");
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("leading");
        QTest::addColumn<double>("trailing");
        QTest::newRow("at rest") << 0.0 << 2.5 << int(NotchSwipeDirection::left) << 1.0 << 1.0;
        // A scroll of exactly 0.0001 still counts as rest. Without that rule, 0.0001 / 0.0001
        // would be 1 and give the full stretch.
        QTest::newRow("tiny scroll") << 0.0001 << 0.0 << int(NotchSwipeDirection::left) << 1.0 << 1.0;
        // 1.25 / 2.5 is 0.5, and half of the largest stretch, 0.015, gives 1.0075. Left stretches
        // only the leading edge, right only the trailing one.
        QTest::newRow("half, left") << 1.25 << 2.5 << int(NotchSwipeDirection::left) << 1.0075 << 1.0;
        QTest::newRow("half, right") << 1.25 << 2.5 << int(NotchSwipeDirection::right) << 1.0 << 1.0075;
        QTest::newRow("twice the maximum is capped") << 5.0 << 2.5 << int(NotchSwipeDirection::right) << 1.0 << 1.015;
        // The scroll is 0.00015, just past the rest limit: 0.00015 / 0.0001 is 1.5, capped to 1,
        // hence 1.015.
        QTest::newRow("no maximum divides by 0.0001") << 0.00005 * 3 << 0.0 << int(NotchSwipeDirection::left) << 1.015
                                                     << 1.0;
    }
    void edgeStretch()
    {
        QFETCH(double, scroll);
        QFETCH(double, maxScroll);
        QFETCH(int, direction);
        QFETCH(double, leading);
        QFETCH(double, trailing);
        const auto s = NotificationMetrics::mediaKeyEdgeStretch(true, true, false, scroll, maxScroll,
                                                                NotchSwipeDirection(direction));
        QCOMPARE(s.leading, leading);
        QCOMPARE(s.trailing, trailing);
        // Only a shown, closed HUD stretches.
        QCOMPARE(NotificationMetrics::mediaKeyEdgeStretch(false, true, false, scroll, maxScroll,
                                                          NotchSwipeDirection(direction)),
                 NotificationMetrics::EdgeStretch{});
        QCOMPARE(NotificationMetrics::mediaKeyEdgeStretch(true, true, true, scroll, maxScroll,
                                                          NotchSwipeDirection(direction)),
                 NotificationMetrics::EdgeStretch{});
    }

    void tileCornerRadius_data()
    {
        QTest::addColumn<bool>("uses");
        QTest::addColumn<double>("cornerRadius");
        QTest::addColumn<double>("currentHeight");
        QTest::addColumn<double>("notchHeight");
        QTest::addColumn<double>("result");
        QTest::newRow("notch, radius fits") << true << 11.5 << 38.0 << 38.0 << 11.5;
        // Half of 38 is 19, but the limit comes out at 16 because the content is smaller than the
        // notch.
        QTest::newRow("notch, limited by the content size") << true << 30.0 << 38.0 << 38.0 << 16.0;
        // The given 11.5 plays no part in the result: half of 20 is 10, and the tile ends up 1
        // below that.
        QTest::newRow("pill starts from half the height") << false << 11.5 << 20.0 << 20.0 << 9.0;
        // A height too small for the offsets must end at 0, never at a negative radius.
        QTest::newRow("notch lower than the offsets") << true << 11.5 << 1.0 << 1.0 << 0.0;
    }
    void tileCornerRadius()
    {
        QFETCH(bool, uses);
        QFETCH(double, cornerRadius);
        QFETCH(double, currentHeight);
        QFETCH(double, notchHeight);
        QFETCH(double, result);
        QCOMPARE(NotificationMetrics::tileCornerRadius(uses, cornerRadius, currentHeight, notchHeight, 0), result);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it; without it
// the meta-object code would be missing at link time.
QTEST_MAIN(HudMetricsTest)
#include "HudMetricsTest.moc"
