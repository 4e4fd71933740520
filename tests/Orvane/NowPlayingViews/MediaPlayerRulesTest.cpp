/*
 * Pins down the pure functions that decide how the player looks and reacts: sizes, opacities,
 * symbols, paddings, playback rates and progress colours. They take plain values and return a
 * result, so no scene, clock or helper is involved. Where many inputs share one rule, a data
 * function lists named rows and the test of the same name runs once per row. Most checks sit at
 * the edges, such as exactly half a swipe, a missing screen, a rate outside the list, or a width
 * that is not a number.
 */
#include "Orvane/Notch/NotchSwipeDirection.h"
#include "Orvane/NowPlayingViews/MediaPlayerRules.h"
#include "Platform/Screens/Screens.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace R = MediaPlayerRules;

namespace {
// Builds a 1512 x 982 display. With a housing, the free areas beside it are 660 wide each and
// start at y = 950, which is 982 - 32, so y counts upwards. Between 660 and 852 lies the housing,
// 192 wide.
ScreenInfo screen(bool housing)
{
    ScreenInfo s;
    s.frame = QRectF(0, 0, 1512, 982);
    if (housing) {
        s.safeAreaTop = 32;
        s.auxiliaryTopLeftArea = QRectF(0, 950, 660, 32);
        s.auxiliaryTopRightArea = QRectF(852, 950, 660, 32);
    }
    return s;
}
// A track with a fixed title, differing only in the three flags the badge rules look at.
Track track(bool isExplicit, bool lossless, bool atmos)
{
    Track t;
    t.title = QStringLiteral("Song");
    t.isExplicit = isExplicit;
    t.isLossless = lossless;
    t.isDolbyAtmos = atmos;
    return t;
}
}

class MediaPlayerRulesTest : public QObject {
    Q_OBJECT
private slots:
    void cornerRadius_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("radius");
        // Wide artwork scales the radius of 12 by height over width: 12 * 100 / 200 = 6.
        QTest::newRow("wide keeps the proportion") << 200.0 << 100.0 << 6.0;
        QTest::newRow("tall keeps 12") << 100.0 << 200.0 << 12.0;
        QTest::newRow("nearly square") << 100.0 << 100.5 << 12.0;
        // No height would bring the radius to 0 by the same proportion; the full 12 is used
        // instead.
        QTest::newRow("zero height") << 100.0 << 0.0 << 12.0;
        QTest::newRow("square") << 168.0 << 168.0 << 12.0;
    }
    void cornerRadius()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(double, radius);
        QCOMPARE(R::artworkCornerRadius(w, h), radius);
    }

    void artworkLook()
    {
        // Paused: shrunk and dimmed; translucent keeps both; the placeholder keeps its opacity.
        QCOMPARE(R::artworkScale(false, false), 0.85);
        // The third argument tells whether there is a real image; without one the opacity stays at
        // 1 even when paused.
        QCOMPARE(R::artworkOpacity(false, false, true), 0.6);
        QCOMPARE(R::artworkScale(true, false), 1.0);
        QCOMPARE(R::artworkOpacity(true, false, true), 1.0);
        QCOMPARE(R::artworkScale(false, true), 1.0);
        QCOMPARE(R::artworkOpacity(false, true, true), 1.0);
        QCOMPARE(R::artworkOpacity(false, false, false), 1.0);
        QCOMPARE(R::artworkScale(false, false), 0.85);

        // Mirroring needs the first and third flags on and the second off. Turning the second on
        // also disables the transition.
        const auto flags = R::flipFlags(true, false, true, true);
        QVERIFY(flags.isTransitionEnabled && flags.isMirrored);
        QVERIFY(!R::flipFlags(true, true, true, true).isTransitionEnabled);
        QVERIFY(!R::flipFlags(true, true, true, true).isMirrored);
        QVERIFY(!R::flipFlags(false, false, true, true).isMirrored);
        QVERIFY(!R::flipFlags(true, false, false, true).isMirrored);
    }

    void placeholder_data()
    {
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<QString>("blend");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<double>("brightness");
        QTest::addColumn<QString>("revision");
        QTest::newRow("expanded notch") << false << R::normal << QColor(Qt::black) << 0.08 << "true";
        // The darker blend is the odd one out, with a white fill and double the brightness; the
        // other two rows share one look. The revision text changes along with the fill.
        QTest::newRow("lock screen, darker") << true << R::plusDarker << QColor(Qt::white) << 0.16 << "false";
        QTest::newRow("lock screen, lighter") << true << R::plusLighter << QColor(Qt::black) << 0.08 << "true";
    }
    void placeholder()
    {
        QFETCH(bool, translucent);
        QFETCH(QString, blend);
        QFETCH(QColor, fill);
        QFETCH(double, brightness);
        QFETCH(QString, revision);
        const auto p = R::placeholder(translucent, blend);
        QCOMPARE(p.fill, fill);
        QCOMPARE(p.brightness, brightness);
        QCOMPARE(p.contentRevision, revision);
    }

    void snapshotAndRows()
    {
        // The first, fourth and fifth flags must all be on, together with at least one of the
        // second and third. The failing cases below switch these off in turn.
        QVERIFY(R::showsStripSnapshot(true, true, false, true, true));
        QVERIFY(R::showsStripSnapshot(true, false, true, true, true));
        QVERIFY(!R::showsStripSnapshot(true, false, false, true, true));   // fully expanded: live strip
        QVERIFY(!R::showsStripSnapshot(true, true, false, false, true));
        QVERIFY(!R::showsStripSnapshot(true, true, false, true, false));
        QVERIFY(!R::showsStripSnapshot(false, true, false, true, true));

        // With no measured width, 42 is taken off the available one: 300 - 42 = 258.
        QCOMPARE(R::progressWidth(std::nullopt, 300), 258.0);
        QCOMPARE(R::progressWidth(0.0, 300), 1.0);
        // A measured width is used as it is, even when it exceeds the available 300.
        QCOMPARE(R::progressWidth(303.0, 300), 303.0);
        // 43 - 42 leaves 1, which is also the smallest width returned. A measured 0 and a NaN end
        // up there too, so the slider never gets an empty or invalid width.
        QCOMPARE(R::progressWidth(std::nullopt, 43), 1.0);
        QCOMPARE(R::progressWidth(std::nullopt, std::numeric_limits<double>::quiet_NaN()), 1.0);

        // Expanded notch: a row whose content follows the output pane.
        QVERIFY(R::volumeRowPlaced(false, true, false));
        // The second flag picks which of the others decides: when it is on the first one counts,
        // when it is off the third one does.
        QVERIFY(!R::volumeRowHasContent(false, true, true));
        QVERIFY(R::volumeRowHasContent(true, true, false));
        // Lock screen: only with the setting.
        QVERIFY(!R::volumeRowPlaced(false, false, false));
        QVERIFY(R::volumeRowHasContent(false, false, true));
        QVERIFY(!R::volumeRowHasContent(false, false, false));
        // With the first flag on no row is placed, whatever the other two say.
        QVERIFY(!R::volumeRowPlaced(true, true, true));
    }

    void artist_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("suffix") << "Band - Topic" << "Band";
        // Outer blanks are trimmed as well as the suffix.
        QTest::newRow("blanks around") << "  Band - Topic  " << "Band";
        QTest::newRow("only the suffix") << " - Topic" << "";
        // The text is removed wherever it occurs, not just at the end, and the match is
        // case-sensitive.
        QTest::newRow("in the middle") << "Band - Topic and Friends" << "Band and Friends";
        QTest::newRow("case kept") << "Band - topic" << "Band - topic";
        // Each occurrence goes, so a repeated suffix leaves nothing behind.
        QTest::newRow("twice") << "A - Topic - Topic" << "A";
    }
    void artist()
    {
        QFETCH(QString, raw);
        QFETCH(QString, shown);
        QCOMPARE(R::displayArtist(raw), shown);
    }

    void titleWithoutExtras()
    {
        Track t;
        t.title = QStringLiteral("Song (Live) [Remastered]");
        // Bracketed parts are dropped only on request; otherwise the title comes through
        // unchanged.
        QCOMPARE(R::displayTitle(t, false), t.title);
        QCOMPARE(R::displayTitle(t, true), QStringLiteral("Song"));
    }

    void badge_data()
    {
        QTest::addColumn<int>("badge");
        QTest::addColumn<bool>("v26");
        QTest::addColumn<Track>("t");
        QTest::addColumn<QString>("symbol");
        // The enum values travel through the table as ints and are cast back in the test.
        const int none = int(NowPlayingTitleBadge::none), expl = int(NowPlayingTitleBadge::explicit_),
                  format = int(NowPlayingTitleBadge::format);
        QTest::newRow("none") << none << true << track(true, true, true) << "";
        QTest::newRow("explicit") << expl << false << track(true, false, false) << "e.square.fill";
        QTest::newRow("explicit, clean") << expl << false << track(false, true, false) << "";
        // All three flags are set, yet the explicit sign is shown, because the format badge has no
        // look of its own before 26.
        QTest::newRow("format on 15 acts as explicit") << format << false << track(true, true, true) << "e.square.fill";
        QTest::newRow("format on 26, atmos wins") << format << true << track(false, true, true) << "dolby.logo";
        QTest::newRow("format on 26, lossless") << format << true << track(false, true, false) << "apple.music.lossless";
        // On 26 the format badge shows formats only, so an explicit track without one gets no
        // symbol.
        QTest::newRow("format on 26, explicit only") << format << true << track(true, false, false) << "";
    }
    void badge()
    {
        QFETCH(int, badge);
        QFETCH(bool, v26);
        QFETCH(Track, t);
        QFETCH(QString, symbol);
        QCOMPARE(R::titleSymbol(NowPlayingTitleBadge(badge), t, v26), symbol);
    }

    void measuredWidths()
    {
        QCOMPARE(R::titleSymbolPadding(QStringLiteral("dolby.logo")), 4.5);
        QCOMPARE(R::titleSymbolPadding(QStringLiteral("apple.music.lossless")), 4.5);
        QCOMPARE(R::titleSymbolPadding(QStringLiteral("e.square.fill")), 3.5);
        QCOMPARE(R::titleSymbolPadding(QString()), 3.5);
        QCOMPARE(R::measuredTitleWidth(100, QString()), 103.5);            // no badge: text + 3.5
        // The badge adds 15.5 in all: its 4.5 padding and 11 more.
        QCOMPARE(R::measuredTitleWidth(100, QStringLiteral("dolby.logo")), 115.5);
        // The wider of the two texts sets the time at 30 per second, in either order: 300 / 30 =
        // 10.
        QCOMPARE(R::marqueeCycleTime(300, 150), 10.0);
        QCOMPARE(R::marqueeCycleTime(150, 300), 10.0);
        QCOMPARE(R::marqueeCycleTime(0, 0), 0.0);
        QCOMPARE(R::placeholderTitleKey(true), QStringLiteral("media.noTitle"));
        QCOMPARE(R::placeholderTitleKey(false), QStringLiteral("media.notPlaying"));
    }

    void waveformSlot()
    {
        QVERIFY(R::showsFocusSymbol(true, true, true, true, true));
        // Switching off any one of the flags tried here hides the symbol.
        QVERIFY(!R::showsFocusSymbol(false, true, true, true, true));
        QVERIFY(!R::showsFocusSymbol(true, false, true, true, true));
        QVERIFY(!R::showsFocusSymbol(true, true, true, true, false));   // another mode than the chosen one
        QVERIFY(!R::showsFocusSymbol(true, true, true, false, true));

        QCOMPARE(R::focusSymbolOffset(screen(true), false), 0.0);
        // A plain display shifts the symbol by half a point, unless a notch is simulated on it.
        QCOMPARE(R::focusSymbolOffset(screen(false), false), -0.5);
        QCOMPARE(R::focusSymbolOffset(screen(false), true), 0.0);
        // Without a screen the simulated notch has no effect, and the shift stays.
        QCOMPARE(R::focusSymbolOffset(std::nullopt, true), -0.5);

        // The slot is dimmed only when there is no title and the second flag is off; either one
        // brings it back to full opacity.
        QCOMPARE(R::waveformSlotOpacity(QString(), false), 0.5);
        QCOMPARE(R::waveformSlotOpacity(QString(), true), 1.0);
        QCOMPARE(R::waveformSlotOpacity(QStringLiteral("Song"), false), 1.0);

        const QList<QColor> palette{QColor(Qt::red), QColor(Qt::blue)};
        // The first palette colour is used; an empty palette falls back to a colour at 0.8
        // opacity.
        QCOMPARE(R::waveformColor(false, palette), QColor(Qt::red));
        QCOMPARE(R::waveformColor(false, {}).alphaF(), 0.8f);
        QCOMPARE(R::waveformColor(true, palette).alphaF(), 0.65f);
        QCOMPARE(R::focusTint(false, {}).alphaF(), 0.65f);
        QCOMPARE(R::focusTint(true, palette).alphaF(), 0.65f);

        QCOMPARE(R::focusSymbolCacheKey(QStringLiteral("moon.fill")), QStringLiteral("moon.fill|16.0|600.0|2|true"));
        QCOMPARE(R::outputSymbolCacheKey(QStringLiteral("airpods"), false), QStringLiteral("airpods|18.0|500.0|2|true"));
        // The second part of the key changes with the flag, 18.0 to 14.0, so the two variants of
        // one symbol are cached separately.
        QCOMPARE(R::outputSymbolCacheKey(QStringLiteral("airpods"), true), QStringLiteral("airpods|14.0|500.0|2|true"));
    }

    void stripPadding_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("kind");   // 0 none, 1 housing, 2 plain
        QTest::addColumn<bool>("forced");
        QTest::addColumn<double>("padding");
        // Compact keeps the padding of 3 even where the housing alone would bring it to 0.
        QTest::newRow("compact, housing") << true << 1 << false << 3.0;
        QTest::newRow("housing") << false << 1 << false << 0.0;
        QTest::newRow("plain display") << false << 2 << false << 3.0;
        QTest::newRow("plain display, simulated notch") << false << 2 << true << 0.0;
        // Simulating a notch removes the padding only when there is a screen to simulate it on.
        QTest::newRow("screen gone") << false << 0 << true << 3.0;
    }
    void stripPadding()
    {
        QFETCH(bool, compact);
        QFETCH(int, kind);
        QFETCH(bool, forced);
        QFETCH(double, padding);
        // Kind 0 stands for a screen that has gone away, passed on as an empty optional.
        const std::optional<ScreenInfo> s = kind == 0 ? std::nullopt : std::optional(screen(kind == 1));
        QCOMPARE(R::stripHorizontalPadding(compact, s, forced), padding);
    }

    void swipes()
    {
        using D = NotchSwipeDirection;
        // A swipe disables only the button on its own side, and only past half: 0.51 does, exactly
        // 0.5 does not.
        QVERIFY(!R::previousEnabled(true, D::right, 0.51));
        QVERIFY(R::previousEnabled(true, D::right, 0.5));
        QVERIFY(R::previousEnabled(true, D::left, 0.9));
        // An unavailable command disables the button without any swipe.
        QVERIFY(!R::previousEnabled(false, D::left, 0));
        QVERIFY(!R::nextEnabled(true, D::left, 0.51));
        QVERIFY(R::nextEnabled(true, D::left, 0.5));
        QVERIFY(!R::nextEnabled(false, D::right, 0));
        QVERIFY(!R::playPauseEnabled(0.51));
        QVERIFY(R::playPauseEnabled(0.5));
        // The nudge grows with progress up to 3.5 and points the way of the swipe. Half of the way
        // gives 3.5 * 0.5 = 1.75 for next.
        QCOMPARE(R::previousNudge(D::left, 1, false), -3.5);
        QCOMPARE(R::previousNudge(D::left, 1, true), 0.0);
        QCOMPARE(R::previousNudge(D::right, 1, false), 0.0);
        QCOMPARE(R::nextNudge(D::right, 0.5, false), 1.75);
    }

    void speedSlot()
    {
        QVERIFY(R::showsSpeedControl(1.0, MusicApp::system, true));
        // A missing rate, another player or a player without speeds is each enough to hide the
        // control.
        QVERIFY(!R::showsSpeedControl(std::nullopt, MusicApp::system, true));
        QVERIFY(!R::showsSpeedControl(1.0, MusicApp::music, true));
        QVERIFY(!R::showsSpeedControl(1.0, MusicApp::system, false));
    }

    void speedCycle_data()
    {
        QTest::addColumn<bool>("v26");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("next");   // NaN: no list entry
        // NaN marks rows where no next rate may be returned, as the column holds a plain double.
        const double unknown = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("26: 0.8") << true << 0.8 << 1.0;
        // The last entry leads back to the first, which is 0.8 on 26 and 0.75 on 15.
        QTest::newRow("26: wraps") << true << 2.0 << 0.8;
        // The rate is compared with a tolerance: 1.3 in single precision is about 1.29999995 and
        // still counts as 1.3.
        QTest::newRow("26: single precision") << true << double(1.3f) << 1.5;
        // Each version knows only its own list, so a rate from the other one has no successor.
        QTest::newRow("26: earlier list's rate") << true << 0.75 << unknown;
        QTest::newRow("26: 1.25") << true << 1.25 << unknown;
        QTest::newRow("15: 1.75") << false << 1.75 << 2.0;
        QTest::newRow("15: wraps") << false << 2.0 << 0.75;
        QTest::newRow("15: another player's rate") << false << 1.1 << unknown;
    }
    void speedCycle()
    {
        QFETCH(bool, v26);
        QFETCH(double, rate);
        QFETCH(double, next);
        const auto got = R::nextPlaybackRate(rate, v26);
        if (std::isnan(next)) QVERIFY(!got);
        else QCOMPARE(got.value_or(-1), next);
    }

    void speedLabel_data()
    {
        QTest::addColumn<bool>("v26");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("label");
        // Before 26 the label is rounded up to the next tenth: 1.75 gives 1.8, and even 1.01 gives
        // 1.1.
        QTest::newRow("15: 1.75") << false << 1.75 << "1.8";
        QTest::newRow("15: 0.75") << false << 0.75 << "0.8";
        QTest::newRow("15: 1.25") << false << 1.25 << "1.3";
        QTest::newRow("15: 1.1 stays") << false << 1.1 << "1.1";
        QTest::newRow("15: 0.7 stays") << false << 0.7 << "0.7";
        QTest::newRow("15: 2.3 stays") << false << 2.3 << "2.3";
        // The product is slightly above 0.7 in binary. Plain rounding up would show 0.8, so tiny
        // arithmetic errors have to be absorbed first.
        QTest::newRow("15: seven tenths summed") << false << 0.1 * 7 << "0.7";
        QTest::newRow("15: the double after 1.1") << false << std::nextafter(1.1, 2.0) << "1.1";
        QTest::newRow("15: the double before 1.1") << false << std::nextafter(1.1, 0.0) << "1.1";
        // The tolerance is narrow: one step of a double beside 1.1 is ignored, but an excess of
        // 0.00000001 already rounds up.
        QTest::newRow("15: just above 1.1") << false << 1.10000001 << "1.2";
        // As a double this is about 1.10000002, beyond the tolerance, so it reads 1.2.
        QTest::newRow("15: 1.1 in single precision") << false << double(1.1f) << "1.2";
        QTest::newRow("15: 1.01") << false << 1.01 << "1.1";
        QTest::newRow("15: 1.19") << false << 1.19 << "1.2";
        // Very large rates, positive or negative, are written out as whole numbers.
        QTest::newRow("15: huge") << false << 1e300 << QString::number(1e300, 'f', 0);
        QTest::newRow("26: huge") << true << -1e300 << QString::number(-1e300, 'f', 0);
        // Whole rates carry no decimal part.
        QTest::newRow("15: 1") << false << 1.0 << "1";
        QTest::newRow("26: 2") << true << 2.0 << "2";
        QTest::newRow("26: 1.5") << true << 1.5 << "1.5";
        QTest::newRow("26: single precision") << true << double(1.3f) << "1.3";
    }
    void speedLabel()
    {
        QFETCH(bool, v26);
        QFETCH(double, rate);
        QFETCH(QString, label);
        QCOMPARE(R::playbackSpeedText(rate, v26), label);
    }

    void extraControl()
    {
        // The favourite: invisible while the player is not usable, deaf without the command.
        auto like = R::extraControlLook(ControlType::like, MusicApp::system, false, false, false, false);
        QCOMPARE(like.opacity, 0.0);
        QVERIFY(!like.hitTesting);
        like = R::extraControlLook(ControlType::like, MusicApp::music, true, true, false, false);
        // Usable and with its command available, the favourite is visible, takes clicks and is
        // enabled.
        QCOMPARE(like.opacity, 1.0);
        QVERIFY(like.hitTesting && like.enabled);
        const auto shuffle = R::extraControlLook(ControlType::shuffle, MusicApp::system, false, false, false, false);
        QCOMPARE(shuffle.opacity, 0.0);
        QVERIFY(!shuffle.enabled);
        QCOMPARE(R::extraControlLook(ControlType::repeating, MusicApp::spotify, true, true, true, false).opacity, 1.0);
        // For copying, the last flag alone makes the difference between these two calls: without
        // it the button is disabled.
        QVERIFY(!R::extraControlLook(ControlType::copyLink, MusicApp::music, true, true, true, false).enabled);
        QVERIFY(R::extraControlLook(ControlType::copyLink, MusicApp::music, true, true, true, true).enabled);
        // Spotify gets a heart and the other two players tried here a star, filled once the track
        // is loved.
        QCOMPARE(R::likeSymbol(MusicApp::spotify, true), QStringLiteral("heart.fill"));
        QCOMPARE(R::likeSymbol(MusicApp::music, false), QStringLiteral("star"));
        QCOMPARE(R::likeSymbol(MusicApp::system, true), QStringLiteral("star.fill"));
    }

    void progress()
    {
        QCOMPARE(R::progressUpperBound(200), 200.0);
        // A length that is zero, negative, infinite or not a number gives an upper bound of 0, so
        // the slider's range stays valid.
        for (double d : {0.0, -5.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
            QCOMPARE(R::progressUpperBound(d), 0.0);

        QCOMPARE(R::relativeLuminance(QColor(Qt::white)), 1.0);
        QCOMPARE(R::relativeLuminance(QColor(Qt::red)), 0.213);   // 0.2126 rounded up
        QCOMPARE(R::relativeLuminance(QColor(Qt::black)), 0.0);

        const QList<QColor> palette{QColor(Qt::white), QColor(Qt::red)};
        // White is first in the palette but too bright for the fill, so the next colour is taken.
        QCOMPARE(R::progressFillColors(ColorStyle::color, false, palette), QList<QColor>{QColor(Qt::red)});
        // A gradient keeps the whole palette, white included.
        QCOMPARE(R::progressFillColors(ColorStyle::gradient, false, palette), palette);
        QVERIFY(R::progressFillColors(ColorStyle::mono, false, palette).isEmpty());
        // With the second flag on, even the gradient style returns no colours.
        QVERIFY(R::progressFillColors(ColorStyle::gradient, true, palette).isEmpty());
        // Just under the line stays: #FCFCFC is 0.973.
        QCOMPARE(R::progressFillColors(ColorStyle::color, false, {QColor(0xFC, 0xFC, 0xFC)}).size(), 1);
    }
};

// Colours work without a GUI application, so the tests run on a core one; a test needing fonts or
// the clipboard could not be added here as it stands.
QTEST_GUILESS_MAIN(MediaPlayerRulesTest)
#include "MediaPlayerRulesTest.moc"
