#include "Orvane/Settings/ColorMath.h"
#include "Orvane/UI/Styles/RoundedShape.h"
#include "Orvane/UI/Styles/StyleRules.h"
#include "Orvane/UI/Views/LoopingVideoPlayback.h"
#include "Orvane/UI/Views/SymbolRectangleMetrics.h"

#include <QGuiApplication>
#include <QTest>

class StyleRulesTest : public QObject {
    Q_OBJECT
private slots:
    void radiiGrowOnlyOn26_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("on26");
        QTest::newRow("default button") << int(StyleRules::DefaultButton) << 9.0 << 10.5;
        QTest::newRow("bordered button") << int(StyleRules::BorderedButton) << 8.0 << 12.0;
        QTest::newRow("segmented button") << int(StyleRules::SegmentedButton) << 9.0 << 10.0;
        QTest::newRow("container") << int(StyleRules::Container) << 12.0 << 16.0;
        QTest::newRow("section") << int(StyleRules::Section) << 9.0 << 13.0;
        QTest::newRow("modal window") << int(StyleRules::ModalWindow) << 12.0 << 26.0;
    }
    void radiiGrowOnlyOn26()
    {
        QFETCH(int, element);
        QFETCH(double, given);
        QFETCH(double, on26);
        QCOMPARE(StyleRules::adjustedRadius(StyleRules::Element(element), given, false), given);
        QCOMPARE(StyleRules::adjustedRadius(StyleRules::Element(element), given, true), on26);
    }

    void cornersGrowByTopAndBottom_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<QList<double>>("on26");
        const QList<double> given{4, 4, 9, 4};
        QTest::newRow("top nested") << int(StyleRules::TopNestedButton) << QList<double>{8, 8, 10, 5};
        QTest::newRow("bottom nested") << int(StyleRules::BottomNestedButton) << QList<double>{5, 5, 13, 8};
        QTest::newRow("popover") << int(StyleRules::PopoverButton) << QList<double>{8, 8, 12, 7};
    }
    void cornersGrowByTopAndBottom()
    {
        QFETCH(int, element);
        QFETCH(QList<double>, on26);
        const QList<double> given{4, 4, 9, 4};
        QCOMPARE(StyleRules::adjustedCorners(StyleRules::Element(element), given, false), given);
        QCOMPARE(StyleRules::adjustedCorners(StyleRules::Element(element), given, true), on26);
        QCOMPARE(StyleRules::adjustedCorners(StyleRules::PopoverButton, {4.5, 4.5, 5.5, 5.5}, true),
                 (QList<double>{8.5, 8.5, 8.5, 8.5}));
    }

    void litRule()
    {
        QVERIFY(StyleRules::isLit(false, true, true));
        QVERIFY(!StyleRules::isLit(false, true, false));   // primary in a window that is not key
        QVERIFY(StyleRules::isLit(true, false, false));    // any button while pressed
        QVERIFY(!StyleRules::isLit(false, false, true));
    }

    void checkboxMetrics_data()
    {
        QTest::addColumn<int>("controlSize");
        QTest::addColumn<QVariant>("size");
        QTest::addColumn<QVariant>("radius");
        QTest::addColumn<QList<double>>("expected");   // size, checkmark, radius, spacing
        QTest::newRow("mini") << int(StyleRules::Mini) << QVariant() << QVariant() << QList<double>{13, 7, 3, 6};
        QTest::newRow("extra large") << int(StyleRules::ExtraLarge) << QVariant() << QVariant() << QList<double>{17, 11, 7, 9};
        QTest::newRow("unknown size is regular") << 42 << QVariant() << QVariant() << QList<double>{15, 9, 5, 8};
        QTest::newRow("size 10 floors the checkmark") << int(StyleRules::Regular) << QVariant(10.0) << QVariant()
                                                      << QList<double>{10, 7, 5, 8};
        QTest::newRow("size 20") << int(StyleRules::Small) << QVariant(20.0) << QVariant(3.0) << QList<double>{20, 11.6, 3, 7};
        QTest::newRow("radius without size ignored") << int(StyleRules::Regular) << QVariant() << QVariant(2.0)
                                                     << QList<double>{15, 9, 5, 8};
    }
    void checkboxMetrics()
    {
        QFETCH(int, controlSize);
        QFETCH(QVariant, size);
        QFETCH(QVariant, radius);
        QFETCH(QList<double>, expected);
        const QVariantMap m = StyleRules::checkboxMetrics(controlSize, size, radius);
        QCOMPARE(m.value("size").toDouble(), expected[0]);
        QVERIFY(qFuzzyCompare(m.value("checkmarkSize").toDouble(), expected[1]));
        QCOMPARE(m.value("cornerRadius").toDouble(), expected[2]);
        QCOMPARE(m.value("labelSpacing").toDouble(), expected[3]);
    }

    void luminanceDecisions()
    {
        const QColor grey = QColor::fromRgbF(0.5, 0.5, 0.5);
        // Equal to the threshold: dark (white label, white checkmark, lightened fill).
        QVERIFY(!StyleRules::coloredLabelIsBlack(grey, ColorMath::luminance(grey)));
        QCOMPARE(StyleRules::checkmarkColorName(grey, ColorMath::luminance(grey)), "OrvaneStoneWhiteColor");
        QCOMPARE(StyleRules::checkboxFillBrightness(true, true, grey, ColorMath::luminance(grey)), 0.1);
        QCOMPARE(StyleRules::checkboxFillBrightness(true, true, Qt::white, 0.5), -0.0075);
        QCOMPARE(StyleRules::checkmarkColorName(Qt::white, 0.5), "OrvaneStoneDarkerColor");
        // A colour without an sRGB form counts as luminance 0.
        QVERIFY(!StyleRules::coloredLabelIsBlack(QColor(), 0));
        QCOMPARE(StyleRules::checkmarkColorName(QColor(), 0), "OrvaneStoneWhiteColor");
        QCOMPARE(StyleRules::checkboxFillBrightness(false, true, grey, 0.5), 0.0);
        QCOMPARE(StyleRules::checkboxFillBrightness(true, false, grey, 0.5), 0.0);
        QCOMPARE(StyleRules::checkboxPressBrightness(true, true, true), 0.05);
        QCOMPARE(StyleRules::checkboxPressBrightness(true, true, false), -0.05);
        QCOMPARE(StyleRules::checkboxPressBrightness(true, false, true), 0.0);
    }

    void segmentedAndToggle()
    {
        QVERIFY(!StyleRules::segmentedPressedLook(true, true, false));
        QVERIFY(!StyleRules::segmentedPressedLook(true, false, true));
        QVERIFY(StyleRules::segmentedPressedLook(true, true, true));
        QCOMPARE(StyleRules::segmentedTintOpacity(true, false), 0.0);
        QCOMPARE(StyleRules::segmentedTintOpacity(true, true), 0.075);
        QVERIFY(StyleRules::togglePlateShows(true, true, false, false));
        QVERIFY(!StyleRules::togglePlateShows(true, false, true, false));
        QVERIFY(!StyleRules::togglePlateShows(false, true, true, true));
    }

    void colourHelpers()
    {
        const QColor c = ColorMath::brightened(QColor::fromRgbF(0.5, 0.2, 0.95, 0.5), 0.1);
        QVERIFY(std::abs(c.redF() - 0.6f) < 0.001f);
        QCOMPARE(c.blueF(), 1.0f);   // held in range
        QVERIFY(std::abs(c.alphaF() - 0.5f) < 0.001f);
        const QColor grey = ColorMath::saturated(QColor::fromRgbF(1, 0, 0), 0);
        QVERIFY(std::abs(grey.redF() - grey.greenF()) < 0.001f);
        QCOMPARE(ColorMath::saturated(QColor(10, 20, 30), 1), QColor(10, 20, 30));
        QVERIFY(!ColorMath::brightened(QColor(), 0.2).isValid());
    }

    void continuousCornersStayInsideTheRect()
    {
        const QRectF rect(0, 0, 100, 40);
        const QPainterPath path = RoundedShape::path(rect, {12, 12, 12, 12});
        QVERIFY(rect.contains(path.boundingRect()));
        QVERIFY(!path.contains(QPointF(0.5, 0.5)));      // the corner is cut
        QVERIFY(path.contains(QPointF(50, 1)));          // the edge is straight
        // Radii larger than the shape are held to half its shorter side.
        QVERIFY(!RoundedShape::path(rect, {500, 500, 500, 500}).isEmpty());
        QVERIFY(RoundedShape::path(QRectF(), {1, 1, 1, 1}).isEmpty());
    }

    void imageScales()
    {
        QVERIFY(!SymbolRectangleMetrics::imageScale(0.7));
        QCOMPARE(*SymbolRectangleMetrics::imageScale(0.675), SymbolRectangleMetrics::ExtraLarge);
        QCOMPARE(SymbolRectangleMetrics::edge(60, true), 50.0);
        QCOMPARE(SymbolRectangleMetrics::contentKind("9", "img", "", "sym"), int(SymbolRectangleMetrics::TextContent));
        QCOMPARE(SymbolRectangleMetrics::contentKind("", "", "priv", "sym"), int(SymbolRectangleMetrics::PrivateSymbolContent));
    }

    void plainNamesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("plain") << "airpods-pro_2.v1" << true;
        QTest::newRow("parent folder") << "../secret" << false;
        QTest::newRow("two dots inside") << "a..b" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("scheme") << "file:x" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space") << "a b" << false;
    }
    void plainNamesOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(LoopingVideoPlayback::isPlainName(name), plain);
        if (!plain) {
            QVERIFY(!LoopingVideoPlayback::resourceUrl(name));
            QVERIFY(SymbolRectangleMetrics::assetImageUrl(name).isEmpty());
        }
        QVERIFY(!LoopingVideoPlayback::resourceUrl(QStringLiteral("no-such-clip")));
    }
};

QTEST_MAIN(StyleRulesTest)
#include "StyleRulesTest.moc"
