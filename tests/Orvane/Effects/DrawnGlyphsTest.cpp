#include "Orvane/Effects/DrawnGlyphs.h"
#include "Orvane/Effects/QuickHarness.h"
#include "Orvane/Effects/XvfbRelaunch.h"

#include <QApplication>
#include <QImage>
#include <QTest>

// The region a shaped window keeps of loose texts and symbols, read against what
// the scene graph draws: white glyphs over black, so a pixel's lightness is its cover.
class DrawnGlyphsTest : public QObject {
    Q_OBJECT

private slots:
    void coversWhatIsDrawn()
    {
        QuickHarness harness;
        QQuickItem* root = harness.load(R"(
import QtQuick
import Orvane
Rectangle {
    color: "black"; width: 320; height: 120
    Row {
        x: 10; y: 10; spacing: 5
        SymbolImage { name: "bolt.fill"; pointSize: 16; weight: "semibold"; color: "white" }
        Text { text: "75 %"; font.family: "Inter"; font.pixelSize: 16; font.weight: Font.DemiBold; color: "white" }
        Text { width: 150; horizontalAlignment: Text.AlignHCenter; text: "Do Not Disturb"
               font.family: "Inter"; font.pixelSize: 16; font.letterSpacing: 0.1; color: "white" }
    }
    Text { objectName: "faded"; x: 10; y: 50; text: "faded"; opacity: 0.3; color: "white"; font.pixelSize: 16 }
    Item { objectName: "clipper"; x: 100; y: 50; width: 20; height: 30; clip: true
           Text { text: "WWWWW"; color: "white"; font.pixelSize: 16 } }
    Item { opacity: 0.8
           Text { x: 200; y: 60; text: "scaled"; scale: 1.5; color: "white"; font.pixelSize: 16 } }
    Text { x: 10; y: 90; text: "hidden"; visible: false; color: "white"; font.pixelSize: 16 }
}
)",
                                        {}, {320, 120});
        QVERIFY(root);
        harness.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(harness.window()));
        harness.advance(0.1);
        const QImage drawn = harness.window()->grabWindow();
        QCOMPARE(drawn.size(), QSize(320, 120));

        DrawnGlyphs glyphs;
        const QRegion region = glyphs.region(root, QRect(0, 0, 320, 120));
        int inside = 0, insideLit = 0, clearlyLit = 0, clearlyLitInside = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const int light = drawn.pixelColor(x, y).lightness();
                const bool kept = region.contains(QPoint(x, y));
                inside += kept;
                insideLit += kept && light >= 96;
                clearlyLit += light >= 170;
                clearlyLitInside += light >= 170 && kept;
            }
        // What the region keeps is drawn, and what is clearly drawn is kept.
        QVERIFY2(insideLit >= 0.85 * inside, qPrintable(QStringLiteral("%1 of %2 kept pixels lit").arg(insideLit).arg(inside)));
        QVERIFY2(clearlyLitInside >= 0.9 * clearlyLit,
                 qPrintable(QStringLiteral("%1 of %2 lit pixels kept").arg(clearlyLitInside).arg(clearlyLit)));
        QVERIFY(clearlyLit > 300);
        // Nothing of the faded text, the hidden one or the clipped letters past their clip.
        QVERIFY(!region.intersects(QRect(10, 50, 60, 25)));
        QVERIFY(!region.intersects(QRect(10, 90, 80, 25)));
        QVERIFY(region.intersects(QRect(100, 50, 20, 30)));
        QVERIFY(!region.intersects(QRect(120, 50, 60, 30)));

        // The same scene gives the same region; a changed text another one.
        QCOMPARE(glyphs.region(root, QRect(0, 0, 320, 120)), region);
        root->findChild<QQuickItem*>(QStringLiteral("faded"))->setOpacity(1);
        QVERIFY(glyphs.region(root, QRect(0, 0, 320, 120)).intersects(QRect(10, 50, 60, 25)));
    }
};

// Text renders through the scene graph only with a real one.
int main(int argc, char** argv)
{
    if (const auto code = relaunchUnderXvfb(argc, argv)) return *code;
    QApplication app(argc, argv);
    DrawnGlyphsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "DrawnGlyphsTest.moc"
