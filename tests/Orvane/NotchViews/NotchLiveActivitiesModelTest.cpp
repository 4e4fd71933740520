// The live activity's state and handlers over a real controller in virtual time,
// with recording stand-ins for the now-playing model, the haptics, the peek and
// the expansion.
#include "Orvane/Notch/NotchFixture.h"

#include "Orvane/NotchViews/NotchLiveActivitiesModel.h"
#include "Orvane/NotchViews/NotchMediaControls.h"
#include "Orvane/NotchViews/NotchQuickPeekModel.h"

#include <QTest>

using LiveActivity = NotchController::LiveActivity;
using QuickPeek = NotchController::QuickPeek;

namespace {
// Tests write the fields directly, which tells nobody; they have to emit nowPlayingChanged
// themselves before the models see a new track or playing state. The two counters record clicks,
// and the remaining overrides are empty because no test here looks at them.
struct RecordingMedia final : NotchMediaControls {
    bool playing = true;
    bool flipped = false;
    Track track;
    int toggles = 0;
    int opens = 0;
    bool isPlaying() const override { return playing; }
    void syncLovedState() override {}
    void syncShuffleState() override {}
    void syncRepeatState() override {}
    void restartIdleTimer() override {}
    void cancelIdleDebounce() override {}
    void togglePlayPause() override { ++toggles; }
    void openSourceApp() override { ++opens; }
    Track currentTrack() const override { return track; }
    bool isFlipped() const override { return flipped; }
};

// One call to the peek presenter, with the fields in the order of the callback's arguments.
// Equality is exact for the doubles too, which works because the expected values are written with
// the same literals.
struct Peek {
    bool isShowing;
    QuickPeek peek;
    bool bouncy;
    double animationDuration, bounceOffset, duration;
    bool operator==(const Peek&) const = default;
};

// Members are destroyed in reverse order, so the model goes first, then the controller, and the
// media and notch they refer to go last; keep the declarations in this order. The callbacks
// capture this, so a fixture must stay where it was built and not be copied or moved.
struct ActivityFixture {
    NotchFixture notch;
    RecordingMedia media;
    bool locked = false;
    NotchLiveActivitiesModel::FocusReading focus;
    int haptics = 0;
    QList<Peek> peeks;
    QList<QList<bool>> expansions;
    std::unique_ptr<NotchController> controller;
    NotchLiveActivitiesModel model;

    // With housing the only screen is a built-in one with a camera housing; without it, a plain
    // external one.
    explicit ActivityFixture(bool housing = true)
    {
        // The screens are set before the controller is made, because it is tied to one of them by
        // uuid and asked for that screen right after.
        notch.setScreens({housing ? NotchScreens::housing(NotchScreens::builtIn, true, true, 0)
                                  : NotchScreens::plain(NotchScreens::external, true, 0)});
        const QString uuid = housing ? NotchScreens::builtIn : NotchScreens::external;
        controller = std::make_unique<NotchController>(
            uuid, NotchEnvironment{notch.scheduler, notch.screens, notch.settings, notch.neighbours});
        // Sizes are worked out from the screen, and the width checks at the end of this file rely
        // on them.
        if (const auto s = controller->screen()) controller->updateNotchGeometry(*s);
        media.track.title = QStringLiteral("Song");
        media.track.artist = QStringLiteral("Band");
        // The controller is handed over last, so every callback is in place by the time the model
        // starts to follow it.
        model.setMediaControls(&media);
        model.setLockState([this] { return locked; });
        // The reader ignores the identifier it is given and returns the fixture's current value.
        // Changing that value notifies nobody, so a test has to cause a recompute afterwards.
        model.setFocusReader([this](const std::optional<QString>&) { return focus; });
        model.setAudioCaptureAuthorized([] { return false; });
        model.setHapticPerformer([this] { ++haptics; });
        // The presenter and the expander only record their calls. The controller's own peek and
        // expansion state does not change through them, so tests that need it set it directly.
        model.setQuickPeekPresenter([this](bool s, QuickPeek p, bool b, double d, double o, double t) {
            peeks.append({s, p, b, d, o, t});
        });
        model.setExpander([this](bool e, bool q, bool r) { expansions.append({e, q, r}); });
        model.setController(controller.get());
        show(LiveActivity::isPlaying);
    }
    // The controller keeps the activity and the flag for having one separately, so both are set
    // together here; none also clears the flag.
    void show(LiveActivity activity)
    {
        controller->setLiveActivity(activity);
        controller->setHasLiveActivity(activity != LiveActivity::none);
    }
    void run() { notch.scheduler.runUntilIdle(); }
    // Past the hover's yield (a moment, not a turn).
    void yield() { notch.scheduler.advance(0.001); }
    // Asks the model for its map on each call, so a value read after a change is not taken from an
    // older copy.
    QVariant np(const char* key) const { return model.nowPlayingMap().value(QLatin1String(key)); }
};
}

class NotchLiveActivitiesModelTest : public QObject {
    Q_OBJECT
private slots:
    // The hover goes through three stages: dispatching only queues a task, the task sets the flag
    // and gives the haptic, and the peek follows after a short yield. The clock is moved one stage
    // at a time to keep them apart.
    void leadingHoverShowsTheTrackPeekAfterAYield()
    {
        ActivityFixture f;
        f.model.dispatchHover(true, true);
        // Everything happens in a task of its own.
        QCOMPARE(f.haptics, 0);
        QVERIFY(!f.controller->isMouseInsideLeftContent());
        f.notch.scheduler.advance(0);
        QCOMPARE(f.haptics, 1);
        QVERIFY(f.controller->isMouseInsideLeftContent());
        // Looks up the animation under which the flag was changed, which the flag's value alone
        // would not reveal.
        QCOMPARE(Transaction::animationFor(f.controller.get(), "isMouseInsideLeftContent"),
                 Animation::springWithDuration(0.4, 0.3));
        QVERIFY(f.peeks.isEmpty());
        f.yield();
        // Comparing the whole list also proves that the peek was asked for exactly once.
        QCOMPARE(f.peeks, (QList<Peek>{{true, QuickPeek::isPlaying, true, 0.4, -0.3, 0}}));

        // Leaving ends the peek the same way, without a haptic.
        f.model.dispatchHover(true, false);
        f.yield();
        // The count is still the 1 from entering, so leaving gave no second haptic.
        QCOMPARE(f.haptics, 1);
        QVERIFY(!f.controller->isMouseInsideLeftContent());
        QCOMPARE(f.peeks.last(), (Peek{false, QuickPeek::isPlaying, true, 0.4, -0.3, 0}));
    }

    // Each row breaks one condition and leaves the rest as the fixture sets them, so a failing row
    // points to the check that was lost.
    void leadingHoverNeedsATitleANotchAndTheActivity_data()
    {
        QTest::addColumn<bool>("housing");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("expandOnHover");
        QTest::addColumn<int>("activity");
        QTest::newRow("empty title") << true << "" << false << int(LiveActivity::isPlaying);
        QTest::newRow("pill") << false << "Song" << false << int(LiveActivity::isPlaying);
        QTest::newRow("expands on hover") << true << "Song" << true << int(LiveActivity::isPlaying);
        QTest::newRow("other activity") << true << "Song" << false << int(LiveActivity::isLocked);
    }
    void leadingHoverNeedsATitleANotchAndTheActivity()
    {
        QFETCH(bool, housing);
        QFETCH(QString, title);
        QFETCH(bool, expandOnHover);
        QFETCH(int, activity);
        ActivityFixture f(housing);
        f.media.track.title = title;
        f.notch.settings.set(SettingsKeys::expandNotchOnHover, expandOnHover);
        f.show(LiveActivity(activity));
        f.model.dispatchHover(true, true);
        // One yield is enough to carry a hover from its dispatch to the peek, as leaving does in
        // the test above, so the empty results are not just a matter of stopping too early.
        f.yield();
        QCOMPARE(f.haptics, 0);
        QVERIFY(f.peeks.isEmpty());
        QVERIFY(!f.controller->isMouseInsideLeftContent());
        // Neither side reacts while the notch opens on hover or another activity shows.
        if (expandOnHover || LiveActivity(activity) != LiveActivity::isPlaying) {
            // The trailing side reacts within the call and queues nothing, so its results can be
            // read without moving the clock.
            f.model.dispatchHover(false, true);
            QCOMPARE(f.haptics, 0);
            QVERIFY(!f.controller->isMouseInsideRightContent());
        }
    }

    // A title gone by the time the peek would show shows nothing.
    void titleGoneDuringTheYield()
    {
        ActivityFixture f;
        f.model.dispatchHover(true, true);
        // Runs the hover's first stage while the title is still there. Clearing it afterwards
        // means that only a second check after the yield can hold the peek back.
        f.notch.scheduler.advance(0);
        f.media.track.title.clear();
        f.yield();
        QVERIFY(f.peeks.isEmpty());
    }

    void trailingHoverTapsOnlyOverTheMeter()
    {
        ActivityFixture f;
        f.model.dispatchHover(false, true);
        QCOMPARE(f.haptics, 1);
        QVERIFY(f.controller->isMouseInsideRightContent());
        QCOMPARE(Transaction::animationFor(f.controller.get(), "isMouseInsideRightContent"), Animation::spring(0.2, 1.0));
        // 1.25 is the scale hoverEffect gives with notch metrics, which the default fixture has
        // through its housing.
        QCOMPARE(f.np("hoverScale").toDouble(), 1.25);
        QCOMPARE(f.np("hoverGlyphOpacity").toDouble(), 0.85);
        f.model.dispatchHover(false, false);
        QVERIFY(!f.controller->isMouseInsideRightContent());

        // With the meter disabled and no expansion on hover, the layer becomes play/pause. The
        // hover flag still follows the pointer, but the count stays at the 1 from the first hover
        // and no glyph is offered.
        f.notch.settings.set(SettingsKeys::disableWaveform, true);
        f.model.dispatchHover(false, true);
        QCOMPARE(f.haptics, 1);
        QVERIFY(f.controller->isMouseInsideRightContent());
        QCOMPARE(f.np("layer").toString(), "playPause");
        QCOMPARE(f.np("hasHoverGlyph").toBool(), false);
    }

    void clicksGoToTheirColumn()
    {
        ActivityFixture f;
        f.model.handleTrailingTap();
        // Taps queue their work as tasks, so the scheduler has to run before the counters are
        // read.
        f.run();
        QCOMPARE(f.media.toggles, 1);
        QVERIFY(f.expansions.isEmpty());
        f.model.handleLeadingTap();
        f.run();
        QCOMPARE(f.media.opens, 1);
        QCOMPARE(f.media.toggles, 1);
        QVERIFY(f.expansions.isEmpty());

        // For these two activities a tap on either column expands the notch instead of reaching
        // the media.
        for (LiveActivity activity : {LiveActivity::isLocked, LiveActivity::isAdjusting}) {
            f.show(activity);
            // The list keeps growing over the rounds, so it is cleared for the size of 2 below to
            // count only this activity's two taps.
            f.expansions.clear();
            f.model.handleLeadingTap();
            QVERIFY(f.expansions.isEmpty());   // in a task of its own
            f.run();
            QCOMPARE(f.expansions, (QList<QList<bool>>{{true, false, false}}));
            f.model.handleTrailingTap();
            f.run();
            QCOMPARE(f.expansions.size(), 2);
        }
        // The four taps in the loop must leave both counters where the playing activity put them.
        QCOMPARE(f.media.toggles, 1);
        QCOMPARE(f.media.opens, 1);
    }

    // The columns' numbers follow the controller, the dismissed stack included.
    void frameFollowsTheController()
    {
        ActivityFixture f;
        QCOMPARE(f.model.frameMap().value("leadingOpacity").toDouble(), 1.0);
        QCOMPARE(f.model.frameMap().value("hitTesting").toBool(), true);
        QCOMPARE(f.model.activity(), "isPlaying");
        // The neighbour that is playing and the dismissed entry together give the swipe something
        // to restore. They are set before the activity and the gesture change, so the frame read
        // below is worked out with both in place.
        f.notch.neighbours.nowPlaying = true;
        f.controller->dismissedLiveActivityStack.append(LiveActivity::isPlaying);
        f.show(LiveActivity::isLocked);
        f.controller->setGestureVerticalDirection(NotchSwipeDirection::down);
        f.controller->setGestureVerticalProgress(1);
        const QVariantMap frame = f.model.frameMap();
        // With something to restore, a full downward swipe fades the columns to 0.8 and narrows
        // them to 0.875, and the pull stretch stays at 1.
        QVERIFY(qAbs(frame.value("leadingOpacity").toDouble() - 0.8) < 1e-9);
        QVERIFY(qAbs(frame.value("trailingWidthScale").toDouble() - 0.875) < 1e-9);
        QCOMPARE(frame.value("leadingPullScale").toDouble(), 1.0);
        // The gesture is still at 1, but without an activity the columns take the hidden values
        // whatever the swipe says.
        f.show(LiveActivity::none);
        QCOMPARE(f.model.frameMap().value("hitTesting").toBool(), false);
        QCOMPARE(f.model.frameMap().value("leadingBlur").toDouble(), 10.0);
    }

    void artworkAndMeter()
    {
        ActivityFixture f;
        // No artwork: the placeholder at full opacity, never mirrored.
        f.media.flipped = true;
        f.media.playing = false;
        emit f.media.nowPlayingChanged();
        QCOMPARE(f.np("artworkIdentity").toString(), "no-artwork");
        QCOMPARE(f.np("artworkOpacity").toDouble(), 1.0);
        QCOMPARE(f.np("mirrored").toBool(), false);
        QCOMPARE(f.np("holderScale").toDouble(), 0.85);
        // A wide artwork, paused: dimmed, mirrored as the model says, rounded to its short side.
        QImage wide(300, 100, QImage::Format_RGB32);
        wide.fill(Qt::red);
        f.media.track.albumArtBrightened = wide;
        f.media.track.albumArtDataDigest = QStringLiteral("abc");
        emit f.media.nowPlayingChanged();
        // The digest serves as the artwork's identity, so a new image needs a new digest to count
        // as a change.
        QCOMPARE(f.np("artworkIdentity").toString(), "abc");
        QCOMPARE(f.np("artworkOpacity").toDouble(), 0.6);
        QCOMPARE(f.np("mirrored").toBool(), true);
        // The base radius of 5 is scaled by the image's shape: 5 * 100 / 300 = 5 / 3.
        QVERIFY(qAbs(f.np("cornerRadius").toDouble() - 5.0 / 3) < 1e-9);
        // No signal is sent by hand here: a changed setting reaches the model on its own, unlike a
        // changed media field.
        f.notch.settings.set(SettingsKeys::disableAlbumArtFlip, true);
        QCOMPARE(f.np("mirrored").toBool(), false);
        QCOMPARE(f.np("transitionEnabled").toBool(), false);
        // Playing again: full opacity under the artwork's own spring.
        f.media.playing = true;
        emit f.media.nowPlayingChanged();
        QCOMPARE(f.np("artworkOpacity").toDouble(), 1.0);
        QCOMPARE(Transaction::animationFor(&f.model, "nowPlaying"), Animation::springWithDuration(0.6, 0.4));
        // An empty title while paused halves the meter.
        f.media.playing = false;
        f.media.track.title.clear();
        emit f.media.nowPlayingChanged();
        QCOMPARE(f.np("meterOpacity").toDouble(), 0.5);
        f.controller->setIsExpanded(true);
        QCOMPARE(f.np("meterPaused").toBool(), true);
    }

    void focusReplacesTheMeter()
    {
        ActivityFixture f;
        // The reading is set before the setting, because the setting's change is what makes the
        // model read it. In the other order the model would still hold the earlier reading.
        f.focus = {true, true, QStringLiteral("com.apple.focus.work"), QStringLiteral("moon.fill"), true};
        f.notch.settings.set(SettingsKeys::replaceWaveformDuringFocus, true);
        QCOMPARE(f.np("layer").toString(), "focusSymbol");
        QCOMPARE(f.np("focusSymbol").toString(), "moon.fill");
        QCOMPARE(f.np("trailingPadding").toDouble(), 2.0);
        // The change of layer has a spring of its own, different from the 0.6 and 0.4 used when
        // playback resumes.
        QCOMPARE(Transaction::animationFor(&f.model, "nowPlaying"), Animation::springWithDuration(0.5, 0.375));
        // Another mode than the chosen one: the meter stays.
        f.focus.isActiveMode = false;
        // Only a field of the fixture changed, so the model has to be told to read it again.
        f.model.recompute();
        QCOMPARE(f.np("layer").toString(), "waveform");
        f.focus.isActiveMode = true;
        // The focus mode matches again, yet the feature's main switch overrides both it and the
        // replacement setting.
        f.notch.settings.set(SettingsKeys::enableFocus, false);
        QCOMPARE(f.np("layer").toString(), "waveform");
    }

    // The padlock moves as the lock state's own change does (here: at once).
    void padlockFollowsTheLockState()
    {
        ActivityFixture f;
        f.show(LiveActivity::isLocked);
        // The lock callback still returns false, and -13 is the open shackle's offset with notch
        // metrics.
        QCOMPARE(f.model.lockMap().value("shackleOffsetX").toDouble(), -13.0);
        f.locked = true;
        // The recompute runs inside withAnimation so that the change of the lock map is recorded
        // with this spring; the model brings none of its own for it.
        withAnimation(f.notch.scheduler, Animation::spring(0.3, 1.0), [&] { f.model.recompute(); });
        QCOMPARE(f.model.lockMap().value("shackleOffsetX").toDouble(), 0.0);
        QCOMPARE(Transaction::animationFor(&f.model, "lock"), Animation::spring(0.3, 1.0));
    }

    void adjustmentFollowsItsSetting()
    {
        ActivityFixture f(false);
        f.show(LiveActivity::isAdjusting);
        // The adjustment is held to 2 before it becomes text, so 5.9 reads as +2.
        f.notch.settings.set(SettingsKeys::notchAdjustedHeight, 5.9);
        QCOMPARE(f.model.adjustingMap().value("text").toString(), "+2");
        QCOMPARE(f.model.adjustingMap().value("arrowSize").toDouble(), 11.5);
        QCOMPARE(f.model.adjustingMap().value("arrowPadding").toDouble(), 8.5);
    }

    void quickPeekFollowsTrackAndController()
    {
        ActivityFixture f;
        // A second model over the same media and controller. It is declared after the fixture and
        // so is destroyed before the objects it points to.
        NotchQuickPeekModel peek;
        peek.setMediaControls(&f.media);
        peek.setController(f.controller.get());
        f.controller->setQuickPeek(QuickPeek::isPlaying);
        QCOMPARE(peek.peekMap().value("trackText").toString(), "Song \u2219 Band");
        // Choosing a peek is not enough to take the pointer; that waits for isQuickPeeking, set at
        // the end.
        QCOMPARE(peek.peekMap().value("hitTesting").toBool(), false);
        f.media.track.title = QStringLiteral("Next");
        emit f.media.nowPlayingChanged();
        QCOMPARE(peek.peekMap().value("trackText").toString(), "Next \u2219 Band");
        // Worked out from the controller because the notch's width comes from the screen's
        // geometry; the 16 is the same deduction that turns 180 + 74 into 238 in the metrics.
        const double width = f.controller->notchWidth() + f.controller->quickPeekExtraWidth() - 16;
        QCOMPARE(peek.peekMap().value("frameWidth").toDouble(), width);
        // The adjustment's peek is as wide as the notch itself, so the extra width and the 16 drop
        // out.
        f.controller->setQuickPeek(QuickPeek::isAdjusting);
        QCOMPARE(peek.peekMap().value("frameWidth").toDouble(), f.controller->notchWidth());
        // Both flags are needed for the -6, since a press without elevation leaves the peek where
        // it is.
        f.controller->setIsElevated(true);
        f.controller->setIsPressed(true);
        QCOMPARE(peek.peekMap().value("offsetY").toDouble(), -6.0);
        f.controller->setIsQuickPeeking(true);
        QCOMPARE(peek.peekMap().value("hitTesting").toBool(), true);
    }
};

QTEST_MAIN(NotchLiveActivitiesModelTest)
#include "NotchLiveActivitiesModelTest.moc"
