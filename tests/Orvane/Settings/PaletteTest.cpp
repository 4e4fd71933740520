/*
 * Checks the colour table, the appearance switch and the colour arithmetic. Palette::shared() is
 * one object for the whole run and keeps its dark flag from test to test, so a test that depends
 * on the appearance sets it first. A test that needs its own table builds a local Palette from
 * JSON text instead. The blend and luminance tests use ColorMath alone and touch no palette.
 */
#include "Orvane/Settings/ColorMath.h"
#include "Orvane/Settings/Palette.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

class PaletteTest : public QObject {
    Q_OBJECT
private slots:
    void everyAssetResolvesInTheShippedTable()
    {
        const QStringList expected = ColorAssets::names();
        // A fixed count, to be changed along with the list of assets; it catches an asset dropped
        // from both the list and the table, which the set comparison below would miss.
        QCOMPARE(expected.size(), 62);   // with the hierarchical styles, the system grey and the accent
        for (const QString& name : expected) {
            const ColorResource& resource = Palette::shared().resource(name);
            // An unknown name yields a resource with an empty name, as the last check of this test
            // shows, so this comparison also catches a missing entry.
            QCOMPARE(resource.name, name);   // exact letter case
            QVERIFY(resource.light.isValid() && resource.dark.isValid());
        }
        const QStringList shipped = Palette::shared().names();
        // Compared as sets, since the order may differ; a name present on one side only fails in
        // either direction.
        QCOMPARE(QSet<QString>(expected.begin(), expected.end()), QSet<QString>(shipped.begin(), shipped.end()));
        QVERIFY(Palette::shared().resource("orvanerosecolor").name.isEmpty());
    }

    void stylesFollowTheAppearance()
    {
        auto& palette = Palette::shared();
        palette.setDark(true);
        QCOMPARE(palette.accent(), ColorAssets::AccentColor().dark);
        QCOMPARE(palette.secondary(), ColorAssets::SecondaryLabel().dark);
        palette.setDark(false);
        QCOMPARE(palette.accent(), ColorAssets::AccentColor().light);
        QCOMPARE(palette.quaternary(), ColorAssets::QuaternaryLabel().light);
        QVERIFY(palette.primary().alphaF() > palette.quinary().alphaF());
    }

    void sameAssetIsTheSameResource()
    {
        // Compares addresses: callers may hold on to the reference, and the accessor and the
        // lookup by name must lead to the same object.
        QCOMPARE(&ColorAssets::OrvaneRoseColor(), &ColorAssets::OrvaneRoseColor());
        QCOMPARE(&ColorAssets::OrvaneRoseColor(), &Palette::shared().resource("OrvaneRoseColor"));
    }

    void appearanceSelectsTheValue()
    {
        // (Plain string: moc's tokenizer trips over '#' inside raw strings.)
        Palette palette("{\"Rose\":{\"light\":\"#E8375A\",\"dark\":\"#FF4D6D\"},"
                        "\"Broken\":{\"light\":\"nope\",\"dark\":\"#000\"}}");
        QSignalSpy changed(&palette, &Palette::appearanceChanged);
        palette.setDark(false);
        palette.setDark(true);
        QCOMPARE(palette.color("Rose"), QColor("#FF4D6D"));
        QCOMPARE(palette.colors().value("Rose").value<QColor>(), QColor("#FF4D6D"));
        palette.setDark(false);
        QCOMPARE(palette.color("Rose"), QColor("#E8375A"));
        QCOMPARE(palette.names(), QStringList{"Rose"});   // an entry without valid values is left out
        // One bad value drops the whole entry, even though its dark value "#000" is valid, and a
        // name that is not in the table reads as transparent.
        QCOMPARE(palette.color("Broken"), QColor(Qt::transparent));
        // The first setDark(false) may change nothing, depending on the initial appearance, but
        // the switches to dark and back do, hence at least two signals.
        QVERIFY(changed.count() >= 2);
    }

    void blend_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("below 0 is the base") << -0.5 << QColor(Qt::black);
        QTest::newRow("0 is the base") << 0.0 << QColor(Qt::black);
        QTest::newRow("half") << 0.5 << QColor::fromRgbF(0.5f, 0.5f, 0.5f);
        QTest::newRow("1 is the other") << 1.0 << QColor(Qt::white);
        QTest::newRow("above 1 is the other") << 7.0 << QColor(Qt::white);
    }
    void blend()
    {
        QFETCH(double, fraction);
        QFETCH(QColor, expected);
        // Compared as 8-bit rgba, because QColor's own equality looks at 16-bit channels and would
        // fail on rounding.
        QCOMPARE(ColorMath::blended(QColor(Qt::black), fraction, QColor(Qt::white)).rgba(), expected.rgba());
    }

    void blendWithoutAColourKeepsTheBase()
    {
        QCOMPARE(ColorMath::blended(QColor(Qt::red), 0.5, QColor()), QColor(Qt::red));
    }

    void luminance()
    {
        QCOMPARE(ColorMath::luminance(Qt::white), 1.0);
        QCOMPARE(ColorMath::luminance(Qt::black), 0.0);
        // With green at 1 and the other channels at 0 the result is the green weight by itself.
        QCOMPARE(ColorMath::luminance(QColor::fromRgbF(0, 1, 0)), 0.7152);
        QCOMPARE(ColorMath::luminance(QColor()), 0.0);
    }
};

QTEST_MAIN(PaletteTest)
#include "PaletteTest.moc"
