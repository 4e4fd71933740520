/*
 * Feeds fixed inputs to the functions that lay out the live activity's columns and the quick peek,
 * and compares the numbers, layers and texts they return. Most slots read a table filled by their
 * _data partner, where each row differs from a neighbour in the one or two inputs it is about.
 * Results with several fields are often compared as whole structs, so a new field has to be added
 * to the expected values too. No slot leaves state behind for another; only the string catalogue,
 * installed once at the start, is shared.
 */
#include "Orvane/NotchViews/NotchLiveActivitiesMetrics.h"
#include "Orvane/NotchViews/NotchQuickPeekMetrics.h"

#include "Orvane/App/StringCatalogue.h"

#include <QTest>

#include <limits>

using namespace NotchLiveActivitiesMetrics;
using Direction = NotchSwipeDirection;

// QTest keeps its table cells by metatype, so a struct used as a column type has to be known to
// the metatype system. The macro specialises a Qt template and therefore stands outside every
// namespace.
Q_DECLARE_METATYPE(NotchLiveActivitiesMetrics::LockGlyph)

namespace {
// QCOMPARE's tolerance for doubles is relative and shrinks to nothing when one side is 0. A fixed
// 1e-9 suits values that are products or sums and may land next to 0 or 1.
bool near(double a, double b) { return std::abs(a - b) < 1e-9; }
}

class NotchLiveActivitiesMetricsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first slot, so the catalogue is in place when a text such
    // as "No Title" is built.
    void initTestCase() { StringCatalogue::install(); }

    // Opacity, blur and width of both columns, and the pull stretch of each.
    void columns_data()
    {
        QTest::addColumn<bool>("hasLiveActivity");
        // The enum is stored as an int and cast back in the test, so the table needs no metatype
        // for it.
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("restorable");
        QTest::addColumn<bool>("swipeToToggle");
        QTest::addColumn<bool>("quickPeekSwiping");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("blur");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("leadingPull");
        QTest::addColumn<double>("trailingPull");
        const int up = int(Direction::up), down = int(Direction::down);
        QTest::newRow("at rest") << true << down << 0.0 << false << true << false << 1.0 << 0.0 << 1.0 << 1.0 << 1.0;
        QTest::newRow("swipe up at 1") << true << up << 1.0 << false << true << false << 0.5 << 1.5 << 0.85 << 1.0 << 1.0;
        // The same swipe as in the row above, but it belongs to the quick peek, so the columns
        // stay as they are at rest.
        QTest::newRow("swipe up on a quick peek") << true << up << 1.0 << false << true << true
                                                  << 1.0 << 0.0 << 1.0 << 1.0 << 1.0;
        // A restorable entry decides what a downward swipe means. With one, the columns fade to
        // 0.8 and narrow to 0.875 with no stretch; without one, as in the next row, they keep
        // opacity and width and are stretched.
        QTest::newRow("restore at 1") << true << down << 1.0 << true << true << false << 0.8 << 1.5 << 0.875 << 1.0 << 1.0;
        QTest::newRow("pull at 1") << true << down << 1.0 << false << true << false << 1.0 << 0.0 << 1.0 << 1.2375 << 1.15;
        // swipeToToggle governs only the trailing column's stretch, which drops from 1.15 to 1.0.
        // The leading column still reaches 1.2375.
        QTest::newRow("pull without swipeToToggle") << true << down << 1.0 << false << false << false
                                                    << 1.0 << 0.0 << 1.0 << 1.2375 << 1.0;
        // With no activity the columns are hidden by all three values at once: opacity 0, blur 10
        // and a tenth of the width.
        QTest::newRow("no activity") << false << down << 0.0 << false << true << false << 0.0 << 10.0 << 0.1 << 1.0 << 1.0;
    }
    void columns()
    {
        QFETCH(bool, hasLiveActivity);
        QFETCH(int, direction);
        QFETCH(double, progress);
        QFETCH(bool, restorable);
        QFETCH(bool, swipeToToggle);
        QFETCH(bool, quickPeekSwiping);
        QFETCH(double, opacity);
        QFETCH(double, blur);
        QFETCH(double, width);
        QFETCH(double, leadingPull);
        QFETCH(double, trailingPull);
        FrameInputs in;
        in.hasLiveActivity = hasLiveActivity;
        in.gestureVerticalDirection = Direction(direction);
        in.gestureVerticalProgress = progress;
        in.hasRestorableEntry = restorable;
        in.swipeToToggle = swipeToToggle;
        in.isQuickPeekSwiping = quickPeekSwiping;
        // Held at false for each row, so the pull numbers in the table apply to that case; the
        // expanded test below sets it to true.
        in.preferredLiveActivityIsNone = false;
        const Frame f = frame(in);
        // Opacity, blur and width must agree between the columns, and only the pull has separate
        // expectations. A value meant for one side alone would fail here.
        for (const Column& c : {f.leading, f.trailing}) {
            QVERIFY2(near(c.opacity, opacity), qPrintable(QString::number(c.opacity)));
            QVERIFY2(near(c.blur, blur), qPrintable(QString::number(c.blur)));
            QVERIFY2(near(c.widthScale, width), qPrintable(QString::number(c.widthScale)));
        }
        QVERIFY2(near(f.leading.pullScale, leadingPull), qPrintable(QString::number(f.leading.pullScale)));
        QVERIFY2(near(f.trailing.pullScale, trailingPull), qPrintable(QString::number(f.trailing.pullScale)));
        // None of the rows is expanded, so taking the pointer depends on the activity alone.
        // Expansion turns it off as well, as the next test shows.
        QCOMPARE(f.hitTesting, hasLiveActivity);
    }

    // Expanded: the view fades and blurs away and lets the pointer through, while
    // its columns grow; elevated and pressed, it pops and squeezes.
    void expandedAndPressed()
    {
        FrameInputs in;
        in.hasLiveActivity = true;
        in.isExpanded = true;
        in.usesNotchMetrics = false;
        Frame f = frame(in);
        QCOMPARE(f.opacity, 0.0);
        QCOMPARE(f.blur, 10.0);
        QCOMPARE(f.hitTesting, false);
        QCOMPARE(f.horizontalPadding, 16.5);
        QCOMPARE(f.leading.expandedScale, 1.5);
        QCOMPARE(f.trailing.expandedScale, 1.15);
        // A pull while expanded stretches only the leading column.
        in.gestureVerticalProgress = 1;
        in.preferredLiveActivityIsNone = true;
        f = frame(in);
        QCOMPARE(f.leading.pullScale, 1.2);
        QCOMPARE(f.trailing.pullScale, 1.0);

        // Starts from fresh inputs, so neither the expansion nor the pull set above reaches these
        // numbers.
        FrameInputs pressed;
        pressed.hasLiveActivity = true;
        pressed.isElevated = true;
        pressed.isPressed = true;
        f = frame(pressed);
        QCOMPARE(f.popX, 1.075);
        QCOMPARE(f.popY, 1.15);
        // The whole view shrinks under a press while the leading column's own pressedScaleY is
        // above 1, so the two scales work in opposite directions.
        QCOMPARE(f.squeezeX, 0.96);
        QCOMPARE(f.squeezeY, 0.9);
        QCOMPARE(f.leading.elevatedScaleX, 1.075);
        QCOMPARE(f.leading.pressedScaleY, 1.06);
    }

    void artworkSlots_data()
    {
        QTest::addColumn<bool>("uses");
        QTest::addColumn<bool>("housing");
        QTest::addColumn<bool>("peeking");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("padding");
        QTest::addColumn<double>("offsetY");
        QTest::addColumn<double>("peekScale");
        QTest::newRow("housing") << true << true << false << false << 20.0 << 7.0 << 0.0 << 1.0;
        // Notch metrics without a camera housing keep the same side and padding but lift the
        // artwork by 1.
        QTest::newRow("forced simulated notch") << true << false << false << false << 20.0 << 7.0 << -1.0 << 1.0;
        QTest::newRow("no notch metrics") << false << false << false << false << 15.5 << 6.5 << 0.0 << 1.0;
        QTest::newRow("peeking") << true << true << true << false << 20.0 << 7.0 << 0.0 << 1.2;
        // A press takes back the enlargement of the peek, so the scale returns from 1.2 to 1.0.
        QTest::newRow("peeking, pressed") << true << true << true << true << 20.0 << 7.0 << 0.0 << 1.0;
    }
    void artworkSlots()
    {
        QFETCH(bool, uses);
        QFETCH(bool, housing);
        QFETCH(bool, peeking);
        QFETCH(bool, pressed);
        QFETCH(double, side);
        QFETCH(double, padding);
        QFETCH(double, offsetY);
        QFETCH(double, peekScale);
        // The third argument is true for every row, so the table says nothing about the slot when
        // it is false.
        const ArtworkSlot slot = artworkSlot(uses, housing, true, peeking, pressed);
        QCOMPARE(slot, (ArtworkSlot{side, padding, offsetY, peekScale}));
    }

    // An image wider than it is high gets the base radius times height / width; a taller one keeps
    // the base, so the radius does not grow past it. The base is 5, or 5.5 when elevated: 300 by
    // 100 gives 5 * 100 / 300, about 1.67, and an elevated 200 by 100 gives 5.5 * 100 / 200 =
    // 2.75.
    void artworkCornerRadii_data()
    {
        QTest::addColumn<bool>("elevated");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("radius");
        QTest::newRow("wide") << false << 300.0 << 100.0 << 5.0 * 100 / 300;
        QTest::newRow("nearly square") << false << 100.0 << 101.0 << 5.0;
        QTest::newRow("tall keeps the base") << false << 100.0 << 300.0 << 5.0;
        // A height of 0 would make the product 0 and the corners square, so such a size is treated
        // like a missing image and keeps the base.
        QTest::newRow("no height") << false << 100.0 << 0.0 << 5.0;
        QTest::newRow("elevated square") << true << 100.0 << 100.0 << 5.5;
        QTest::newRow("elevated wide") << true << 200.0 << 100.0 << 2.75;
    }
    void artworkCornerRadii()
    {
        QFETCH(bool, elevated);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, radius);
        const double base = baseArtworkCornerRadius(true, elevated);
        QVERIFY(near(artworkCornerRadius(base, width, height), radius));
        // Without an image, and without notch metrics.
        QCOMPARE(artworkCornerRadius(base, std::nullopt, std::nullopt), base);
        QCOMPARE(baseArtworkCornerRadius(false, false), 4.0);
    }

    // The layer is chosen in order: the focus symbol first, then the meter unless it is disabled,
    // then play/pause unless the notch expands on hover, and otherwise nothing. The padding
    // depends on the layer and on the notch metrics: 1 or -1 for the meter, 2 or -4 for the focus
    // symbol.
    void trailingLayers_data()
    {
        QTest::addColumn<bool>("uses");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<bool>("disableWaveform");
        QTest::addColumn<bool>("expandOnHover");
        QTest::addColumn<int>("layer");
        QTest::addColumn<bool>("hoverGlyph");
        QTest::addColumn<double>("padding");
        QTest::newRow("meter") << true << false << false << false << int(TrailingLayer::waveform) << true << 1.0;
        // expandOnHover is on here and the meter still shows, since that setting matters only once
        // the meter is disabled.
        QTest::newRow("meter, no notch metrics") << false << false << false << true << int(TrailingLayer::waveform)
                                                 << true << -1.0;
        QTest::newRow("play/pause") << true << false << true << false << int(TrailingLayer::playPause) << false << 1.0;
        QTest::newRow("empty") << true << false << true << true << int(TrailingLayer::none) << false << 1.0;
        QTest::newRow("focus over a disabled meter") << true << true << true << true << int(TrailingLayer::focusSymbol)
                                                     << true << 2.0;
        QTest::newRow("focus, no notch metrics") << false << true << false << false << int(TrailingLayer::focusSymbol)
                                                 << true << -4.0;
    }
    void trailingLayers()
    {
        QFETCH(bool, uses);
        QFETCH(bool, focus);
        QFETCH(bool, disableWaveform);
        QFETCH(bool, expandOnHover);
        QFETCH(int, layer);
        QFETCH(bool, hoverGlyph);
        QFETCH(double, padding);
        const Trailing t = trailing(uses, focus, disableWaveform, expandOnHover);
        QCOMPARE(int(t.layer), layer);
        QCOMPARE(t.hasHoverGlyph, hoverGlyph);
        QCOMPARE(t.trailingPadding, padding);
    }

    void focusReplacementNeedsEveryCondition()
    {
        QVERIFY(replacesWaveformWithFocus(true, true, true, true, true));
        // Each line turns off one of the five conditions and keeps the other four, so a condition
        // dropped from the function shows up as exactly one failure.
        QVERIFY(!replacesWaveformWithFocus(false, true, true, true, true));
        QVERIFY(!replacesWaveformWithFocus(true, false, true, true, true));
        QVERIFY(!replacesWaveformWithFocus(true, true, false, true, true));
        QVERIFY(!replacesWaveformWithFocus(true, true, true, false, true));
        QVERIFY(!replacesWaveformWithFocus(true, true, true, true, false));
        // The second argument switches the effect on, and the first picks 1.25 and 3.5 over 1.2
        // and 3.0. Switched off, the result equals a default HoverEffect, whatever the first
        // argument would have picked.
        QCOMPARE(hoverEffect(true, true), (HoverEffect{0.75, 1.25, 3.5, 0.3, 1.5}));
        QCOMPARE(hoverEffect(false, true), (HoverEffect{0.75, 1.2, 3.0, 0.3, 1.5}));
        QCOMPARE(hoverEffect(true, false), HoverEffect{});
    }

    // Locked, both shackle offsets are 0. Unlocked, they grow with the glyph's first value: -13 *
    // 18 / 16 = -14.625 and -1 * 18 / 16 = -1.125.
    void padlock_data()
    {
        QTest::addColumn<bool>("uses");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<LockGlyph>("glyph");
        QTest::newRow("notch metrics, locked") << true << true << LockGlyph{16, 14, false, 0, 0, 20, -0.5, 7};
        QTest::newRow("notch metrics, unlocked") << true << false << LockGlyph{16, 14, true, -13, -1, 20, -0.5, 7};
        QTest::newRow("without, locked") << false << true << LockGlyph{18, 12, false, 0, 0, 18, -0.5, 5.5};
        QTest::newRow("without, unlocked") << false << false
                                           << LockGlyph{18, 12, true, -14.625, -1.125, 18, -0.5, 5.5};
    }
    void padlock()
    {
        QFETCH(bool, uses);
        QFETCH(bool, locked);
        QFETCH(LockGlyph, glyph);
        QCOMPARE(lockGlyph(uses, locked), glyph);
    }

    // The adjustment is held to the notch's range before it is cut to a whole
    // number, so the text matches the drawn notch and never reads a bad entry.
    void adjustmentTexts_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("text");
        // The literal fits a QString column because QTest's << for const char* stores a QString.
        QTest::newRow("fraction dropped") << 1.9 << "+1";
        QTest::newRow("negative fraction") << -1.2 << "-1";
        // Limiting comes first: 5.9 is held to 2 and then cut, giving +2. Cutting alone would give
        // +5.
        QTest::newRow("beyond the range") << 5.9 << "+2";
        QTest::newRow("below the range") << -3.2 << "-2";
        QTest::newRow("zero") << 0.0 << "+0";
        // Cutting goes towards zero, so -0.5 becomes 0, and zero carries a plus sign.
        QTest::newRow("small negative") << -0.5 << "+0";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "+0";
        // Infinity is not held to +2 like 5.9 but counts as no adjustment, the same as a value
        // that is not a number. Neither can be converted to an int with a defined result.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "+0";
    }
    void adjustmentTexts()
    {
        QFETCH(double, points);
        QFETCH(QString, text);
        QCOMPARE(adjustmentText(points), text);
    }

    // The quick peek: its width P, the adjustment's own width, and the press.
    void quickPeekWidths()
    {
        using namespace NotchQuickPeekMetrics;
        const double p = peekWidth(180, adjustedNotchWidth(true, 0), 74);
        // The notch's width plus the extra width less 16: 180 + 74 - 16 = 238.
        QCOMPARE(p, 238.0);
        // The flag marks the adjustment's peek, which keeps the notch's own 180 and ignores P.
        QCOMPARE(frameWidth(true, 180, 0, p), 180.0);
        QCOMPARE(frameWidth(false, 180, 0, p), 238.0);
        // 4 + 2 - 16 would be -10.
        QCOMPARE(peekWidth(4, 0, 2), 0.0);   // never negative
        // The width correction counts only with a camera housing, and within its range.
        QCOMPARE(adjustedNotchWidth(false, 2), 0.0);
        QCOMPARE(adjustedNotchWidth(true, 5.9), 2.0);
        QCOMPARE(adjustedNotchWidth(true, std::numeric_limits<double>::quiet_NaN()), 0.0);
        // The press moves and shrinks the peek only when the first flag is set too; otherwise the
        // result is the default Press.
        QCOMPARE(press(true, true), (Press{-6, 0.96}));
        QCOMPARE(press(false, true), Press{});
    }

    void trackTexts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<bool>("hideExtras");
        QTest::addColumn<QString>("text");
        QTest::newRow("title and artist") << "Song" << "Band" << false << "Song \u2219 Band";
        QTest::newRow("topic suffix") << "Song" << "Band - Topic" << false << "Song \u2219 Band";
        QTest::newRow("extras kept") << "Song (Live) [2020]" << "Band" << false << "Song (Live) [2020] \u2219 Band";
        // The line break after the suffix must not keep " - Topic" from being recognised and
        // removed.
        QTest::newRow("extras hidden") << "Song (Live) [2020]" << "Band - Topic\n" << true << "Song \u2219 Band";
        // An empty title keeps the separator as long as there is an artist, and "No Title" stands
        // in only when both are empty.
        QTest::newRow("empty title") << "" << "Band" << false << " \u2219 Band";
        // Dropping the suffix leaves no artist, so the separator goes as well.
        QTest::newRow("artist only a suffix") << "Song" << " - Topic" << false << "Song";
        QTest::newRow("both empty") << "" << "" << false << "No Title";
    }
    void trackTexts()
    {
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(bool, hideExtras);
        QFETCH(QString, text);
        // trackText receives the full title and one with the extras already cut out, and
        // hideExtras chooses between them. Rows with the flag off must therefore ignore this
        // "Song", which the empty title row makes visible.
        const QString withoutExtras = QStringLiteral("Song");
        QCOMPARE(NotchQuickPeekMetrics::trackText(title, withoutExtras, artist, hideExtras), text);
    }

    void trackSymbols()
    {
        using namespace NotchQuickPeekMetrics;
        // The first argument swaps the note for a microphone; the second raises the padding from 3
        // to 7.
        QCOMPARE(trackSymbol(false, false), "music.note");
        QCOMPARE(trackSymbolPadding(false, false), 3.0);
        QCOMPARE(trackSymbol(true, false), "music.mic");
        QCOMPARE(trackSymbolPadding(false, true), 7.0);
    }
};

QTEST_MAIN(NotchLiveActivitiesMetricsTest)
#include "NotchLiveActivitiesMetricsTest.moc"
