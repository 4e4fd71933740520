/*
 * Pins down the numbers and state changes behind the artwork cut-out. Three table-driven tests
 * feed rows to functions that turn luminance into washes, scale and offset into a frame, and a
 * proposed width into a size. Two more drive the model through successive setArtwork calls and
 * watch its signals and getters. Qt Test runs each slot once per row of the slot with the same
 * name plus _data.
 */
#include "Orvane/NowPlayingViews/ArtworkCutout.h"

#include <QSignalSpy>
#include <QTest>

using namespace ArtworkCutout;

class ArtworkCutoutTest : public QObject {
    Q_OBJECT

    static QImage filled(QColor color)
    {
        // A single colour makes the measured luminance predictable: about 0 for black and about 1
        // for white.
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(color);
        return image;
    }

private slots:
    void washesFollowLuminance_data()
    {
        QTest::addColumn<double>("luminance");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<double>("lighten");
        QTest::addColumn<double>("dim");
        // From 0.4 to 0.5, ends included, nothing is lightened or dimmed. Above that the dimming
        // is the excess over 0.5, so 0.55 gives 0.05 and white 0.5; black, 0.4 below the band, is
        // lightened by 0.4.
        QTest::newRow("black") << 0.0 << 2.85 << 0.4 << 0.0;
        QTest::newRow("exactly 0.4") << 0.4 << 1.25 << 0.0 << 0.0;
        QTest::newRow("exactly 0.5") << 0.5 << 1.25 << 0.0 << 0.0;
        QTest::newRow("0.55") << 0.55 << 1.25 << 0.0 << 0.05;
        QTest::newRow("white") << 1.0 << 1.25 << 0.0 << 0.5;
    }
    void washesFollowLuminance()
    {
        QFETCH(double, luminance);
        QFETCH(double, saturation);
        QFETCH(double, lighten);
        QFETCH(double, dim);
        const Washes w = washesFor(luminance);
        // Compared with a tolerance, since a difference such as 0.55 - 0.5 is not exact in binary.
        QVERIFY(qAbs(w.saturation - saturation) < 1e-9);
        QVERIFY(qAbs(w.lighten - lighten) < 1e-9);
        QVERIFY(qAbs(w.dim - dim) < 1e-9);
        QCOMPARE(washesFor(std::nullopt), Washes{});
    }

    void artworkFrames_data()
    {
        QTest::addColumn<QSizeF>("scale");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QRectF>("frame");
        // In a 100 by 40 area, full scale adds a point on every side: 102 by 42 from (-1, -1). At
        // half width, 50 points centred start at 25, and the offset of 3 moves them to 28.
        QTest::newRow("(1,1) grows one point, offset unused") << QSizeF(1, 1) << QPointF(5, 7) << QRectF(-1, -1, 102, 42);
        QTest::newRow("(0.5,1) with offset (3,0)") << QSizeF(0.5, 1) << QPointF(3, 0) << QRectF(28, 0, 50, 40);
    }
    void artworkFrames()
    {
        QFETCH(QSizeF, scale);
        QFETCH(QPointF, offset);
        QFETCH(QRectF, frame);
        QCOMPARE(artworkFrame(QSizeF(100, 40), scale, offset), frame);
    }

    void sizeThatFits_data()
    {
        QTest::addColumn<std::optional<double>>("proposedWidth");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QSizeF>("fits");
        QTest::newRow("no proposal, negative width") << std::optional<double>() << QSizeF(-5, 30) << QSizeF(0, 30);
        QTest::newRow("proposal wins") << std::optional<double>(40) << QSizeF(10, 30) << QSizeF(40, 30);
    }
    void sizeThatFits()
    {
        QFETCH(std::optional<double>, proposedWidth);
        QFETCH(QSizeF, size);
        QFETCH(QSizeF, fits);
        // Needs the qualified name, because inside this class the plain one means the test slot.
        QCOMPARE(ArtworkCutout::sizeThatFits(proposedWidth, std::nullopt, size), fits);
    }

    void sameImageIsNotMeasuredOrFadedAgain()
    {
        ArtworkCutoutModel model;
        QSignalSpy fades(&model, &ArtworkCutoutModel::fadeRequested);
        QSignalSpy washes(&model, &ArtworkCutoutModel::washesChanged);
        // The arguments are the image, whether artwork is given, and whether the change is
        // animated.
        model.setArtwork({}, false, true);   // nothing to nothing: no fade, stays hidden
        QCOMPARE(fades.count(), 0);
        QVERIFY(!model.hasContents());

        const QImage black = filled(Qt::black);
        model.setArtwork(black, true, true);
        QCOMPARE(fades.count(), 1);
        QVERIFY(model.hasContents());
        // Looser than in the table, as this value is measured from pixels.
        QVERIFY(qAbs(model.lightenOpacity() - 0.4) < 0.01);
        // Remembered instead of fixed, so the test does not depend on how many wash signals the
        // first image causes.
        const int washChanges = washes.count();

        model.setArtwork(black, true, true);   // the same image again
        QCOMPARE(fades.count(), 1);
        QCOMPARE(washes.count(), washChanges);

        model.setArtwork(filled(Qt::white), true, false);   // new image, not animated
        QCOMPARE(fades.count(), 1);
        QVERIFY(model.dimOpacity() > 0.45);

        model.setArtwork({}, false, true);   // to none: one fade, cleared, washes reset
        QCOMPARE(fades.count(), 2);
        QVERIFY(!model.hasContents());
        QCOMPARE(model.saturation(), 1.25);
        QCOMPARE(model.dimOpacity(), 0.0);
    }

    void imageWithoutPixelsIsRetried()
    {
        ArtworkCutoutModel model;
        model.setArtwork(QImage(), true, true);   // given but empty: nothing shows
        QVERIFY(!model.hasContents());
        QCOMPARE(model.saturation(), 1.25);   // measured as 0.5
        // An image without pixels must not block the next one: usable artwork still has to appear.
        model.setArtwork(filled(Qt::gray), true, true);
        QVERIFY(model.hasContents());
    }
};

QTEST_MAIN(ArtworkCutoutTest)
#include "ArtworkCutoutTest.moc"
