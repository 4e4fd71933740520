/*
 * Exercises the player model as its view would: a press, drag or tap goes in, and the effect is
 * read from the strip, title and artwork maps, from helper requests, or from recorded haptics and
 * commands. Each test builds its own scene, in which the player model sits on a real media model
 * and both run on virtual time. Commands set on the model replace the route to the players; where
 * none is set for the playback rate, the press reaches the helper. Time-based steps are checked
 * just before and just after they are due. Requests to the helper are counted only after the scene
 * has settled.
 */
#include "Orvane/Notch/NotchFixture.h"
#include "Orvane/NowPlaying/NowPlayingScene.h"

#include "Orvane/Effects/HapticFeedback.h"
#include "Orvane/Hardware/SoundManager.h"
#include "Orvane/Hardware/VolumeManager.h"
#include "Orvane/NowPlayingViews/MediaPlayerModel.h"
#include "Orvane/Settings/Palette.h"
#include "Platform/AudioOutput/AudioOutput.h"
#include "Platform/Haptics/HapticPerformer.h"
#include "Platform/SoundOutput/SoundOutput.h"
#include "Platform/SystemVersion/SystemVersion.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

// One player model over the real now-playing model (with the stand-in helper),
// virtual time, recorded haptics and recorded commands where the players would
// be needed.
struct PlayerScene : NowPlayingScene {
    // Haptic output ends here as a list, which taps() counts.
    RecordingHapticPerformer performer;
    HapticFeedback haptics{performer, scheduler};
    std::unique_ptr<MediaPlayerModel> model;
    // Filled by the command the volume test installs.
    QList<float> volumeWrites;
    // Rates asked for through the replaced command in the speed test, including ones reported as
    // not sent.
    QList<double> sentRates;
    bool helperAlive = true;

    PlayerScene()
    {
        // The shared feedback object is pointed at this scene's recorder, so presses made through
        // the model are counted here.
        HapticFeedback::setShared(&haptics);
        start();
        model = std::make_unique<MediaPlayerModel>();
        model->setScheduler(&scheduler);
        // Only the media model and the helper connection are supplied; the volume test sets the
        // services again with a volume manager added.
        model->setServices({media.get(), nullptr, nullptr, nullptr, nullptr, &xpc});
        MediaManager* m = media.get();
        MediaPlayerModel::Commands commands;
        // The players' own toggles publish their new state at once, as the model's do.
        commands.toggleLoved = [m] { m->setIsLoved(!m->isLoved()); };
        commands.toggleShuffle = [m] { m->setIsShuffled(!m->isShuffled()); };
        commands.toggleRepeat = [m] { m->setIsRepeating(!m->isRepeating()); };
        model->setCommands(commands);
        // The favourite and shuffle tests run with this player chosen. Tests that count helper
        // requests switch to the system player first.
        settings->set(SettingsKeys::musicApp, MusicApp::music);
    }
    // The model goes while the shared feedback is still valid. The shared pointer is then cleared,
    // because the haptics member is destroyed right after this body and the pointer would dangle.
    ~PlayerScene()
    {
        model.reset();
        HapticFeedback::setShared(nullptr);
    }
    int taps() const { return int(performer.performances.size()); }
    void choose(ControlType choice) { settings->set(SettingsKeys::controlChoice, choice); }
};

class MediaPlayerModelTest : public QObject {
    Q_OBJECT
private slots:
    // The confirmation is due 0.25 s after the press: no tap at 0.24 s, one at 0.26 s.
    void shuffleOnConfirmsAfterAQuarterSecond()
    {
        PlayerScene s;
        s.choose(ControlType::shuffle);
        s.model->pressExtraControl();
        s.advance(0.24);
        QCOMPARE(s.taps(), 0);
        s.advance(0.02);
        QCOMPARE(s.taps(), 1);
        // Turning it off confirms nothing.
        s.model->pressExtraControl();
        s.advance(1);
        // Still the one tap from turning it on, after a full second.
        QCOMPARE(s.taps(), 1);
    }

    void loveThenUnloveConfirmsNothing()
    {
        PlayerScene s;
        s.choose(ControlType::like);
        s.model->pressExtraControl();
        QVERIFY(s.media->isLoved());
        // The second press comes before the favourite's confirmation is due, so it has to withdraw
        // the one already waiting.
        s.advance(0.3);
        s.model->pressExtraControl();
        s.advance(1);
        QCOMPARE(s.taps(), 0);
        s.model->pressExtraControl();
        // Loved again and left alone, the confirmation arrives within 0.45 s. Together with the
        // silence above, that puts it between 0.3 and 0.45 s.
        s.advance(0.45);
        QCOMPARE(s.taps(), 1);
    }

    void phasesStepOnTheirPauses_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("intoSecond");
        QTest::addColumn<double>("intoRest");
        // Times are the length of each phase, not points from the press. The favourite is in phase
        // 1 for 0.4 s, then in phase 2 for 0.45 s, and is back at 0 after 0.85 s.
        QTest::newRow("favourite") << int(ControlType::like) << QStringLiteral("lovePhase") << 0.4 << 0.45;
        QTest::newRow("copy link") << int(ControlType::copyLink) << QStringLiteral("copyLinkPhase") << 0.3 << 0.35;
    }
    void phasesStepOnTheirPauses()
    {
        QFETCH(int, choice);
        QFETCH(QString, key);
        QFETCH(double, intoSecond);
        QFETCH(double, intoRest);
        PlayerScene s;
        s.choose(ControlType(choice));
        // The copy-link row needs a link to copy; the favourite row is given the same one.
        s.media->setShareUrl(QStringLiteral("https://music.example/track/1"));
        // Reads the strip afresh on each call, so every check sees the current phase.
        const auto phase = [&] { return s.model->strip().value(key).toInt(); };
        QCOMPARE(phase(), 0);
        s.model->pressExtraControl();
        QCOMPARE(phase(), 1);
        // Each boundary is bracketed by 0.01 s. For the favourite the checks fall at 0.39, 0.41,
        // 0.84 and 0.86 s after the press.
        s.advance(intoSecond - 0.01);
        QCOMPARE(phase(), 1);
        s.advance(0.02);
        QCOMPARE(phase(), 2);
        s.advance(intoRest - 0.02);
        QCOMPARE(phase(), 2);
        s.advance(0.02);
        QCOMPARE(phase(), 0);
        // A press while the steps run starts them over from the first.
        s.model->pressExtraControl();
        s.advance(intoSecond + 0.01);
        QCOMPARE(phase(), 2);
        s.model->pressExtraControl();
        QCOMPARE(phase(), 1);
        // The full first phase is measured again from the second press, so time already spent in
        // the earlier run does not count.
        s.advance(intoSecond - 0.01);
        QCOMPARE(phase(), 1);
        s.advance(intoRest + 0.02);
        QCOMPARE(phase(), 0);
        // Nothing is left waiting once they are done.
        s.advance(1);
        QCOMPARE(phase(), 0);
    }

    void copyPutsTheLinkOnTheClipboard()
    {
        PlayerScene s;
        s.choose(ControlType::copyLink);
        // The angle brackets make the link look like markup, to show that it is stored as typed
        // and offered as plain text only.
        const QString link = QStringLiteral("https://music.example/track/1?x=<b>");
        s.media->setShareUrl(link);
        // Known old content, so the comparison can't pass on something left on the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        s.model->pressExtraControl();
        QCOMPARE(QGuiApplication::clipboard()->text(), link);
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
        // The copy itself is immediate, while its tap waits 0.5 s: none at 0.49 s, one at 0.51 s.
        s.advance(0.49);
        QCOMPARE(s.taps(), 0);
        s.advance(0.02);
        QCOMPARE(s.taps(), 1);
    }

    void noHapticsWhenSwitchedOffOrWhenTheStripIsGone()
    {
        PlayerScene s;
        s.choose(ControlType::shuffle);
        s.settings->set(SettingsKeys::enableHaptics, false);
        // This press turns shuffle on, which would confirm if haptics were enabled.
        s.model->pressExtraControl();
        s.advance(1);
        QCOMPARE(s.taps(), 0);

        s.settings->set(SettingsKeys::enableHaptics, true);
        s.model->pressExtraControl();   // off
        s.model->pressExtraControl();   // on again: one pending
        QVERIFY(s.model->hasPendingHaptic());
        // Cancelling drops the waiting confirmation but leaves shuffle on, so the next pair of
        // presses again goes off and then on.
        s.model->cancelPendingTasks();
        s.advance(1);
        QCOMPARE(s.taps(), 0);

        s.model->pressExtraControl();
        s.model->pressExtraControl();
        // Destroying the model must withdraw its waiting task too, since the scheduler belongs to
        // the scene and keeps running.
        s.model.reset();   // the strip went away with its view
        s.advance(1);
        QCOMPARE(s.taps(), 0);
    }

    void dragSetsTheFlagAndSeeksOnce()
    {
        PlayerScene s;
        // With the system player chosen, seeks go through the helper, where they can be counted.
        s.settings->set(SettingsKeys::musicApp, MusicApp::system);
        s.play(PlayerScene::player(QStringLiteral("Song"), true));
        QSignalSpy dragging(s.media.get(), &MediaManager::isDraggingSliderChanged);
        s.model->progressEditingChanged(true);
        QVERIFY(s.media->isDraggingSlider());
        s.model->progressValueEdited(30);
        s.model->progressValueEdited(42);
        // Settling here gives any early seek the chance to arrive, so the count of zero means that
        // values during a drag are held back.
        s.settle();
        QCOMPARE(s.helper->requests().count(QStringLiteral("setPlayerPosition")), 0);
        s.model->progressEditingChanged(false);
        QVERIFY(!s.media->isDraggingSlider());
        s.settle();
        QCOMPARE(s.helper->requests().count(QStringLiteral("setPlayerPosition")), 1);
        // Of the two values reported while dragging, only the last one is sent.
        QCOMPARE(s.helper->player()->elapsed, 42.0);
        // One change when the drag begins and one when it ends.
        QCOMPARE(dragging.count(), 2);
    }

    void tapSeeksOnceWithoutDragging()
    {
        PlayerScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::system);
        s.play(PlayerScene::player(QStringLiteral("Song"), true));
        QSignalSpy dragging(s.media.get(), &MediaManager::isDraggingSliderChanged);
        // A tap reports a value and then the end of editing, with no start. The end alone must
        // therefore send the value, without ever raising the dragging flag.
        s.model->progressValueEdited(10);
        s.model->progressEditingChanged(false);
        s.settle();
        QCOMPARE(dragging.count(), 0);
        QCOMPARE(s.helper->requests().count(QStringLiteral("setPlayerPosition")), 1);
        QCOMPARE(s.helper->player()->elapsed, 10.0);
    }

    void swipePastHalfDisablesPreviousAndPlayPause()
    {
        PlayerScene s;
        NotchFixture notch;
        // One built-in screen with a housing, for the controller to work on.
        notch.setScreens({NotchScreens::housing(NotchScreens::builtIn, true, true, 0)});
        NotchController controller(NotchScreens::builtIn,
                                   NotchEnvironment{notch.scheduler, notch.screens, notch.settings, notch.neighbours});
        s.model->setNotchController(&controller);
        controller.setGestureHorizontalDirection(NotchSwipeDirection::right);
        // The limit is strict: at exactly 0.5 the buttons still work, and at 0.51 they are off.
        controller.setGestureHorizontalProgress(0.5);
        QVERIFY(s.model->strip().value("previousEnabled").toBool());
        QVERIFY(s.model->strip().value("playPauseEnabled").toBool());
        controller.setGestureHorizontalProgress(0.51);
        QVERIFY(!s.model->strip().value("previousEnabled").toBool());
        QVERIFY(!s.model->strip().value("playPauseEnabled").toBool());
        // A swipe to the right takes away previous and play/pause, but not next.
        QVERIFY(s.model->strip().value("nextEnabled").toBool());
        // The controller is destroyed before the scene, being declared after it, so the model has
        // to let go of it here.
        s.model->setNotchController(nullptr);
    }

    void volumeWritesWhileDraggingAndOnceAtRelease()
    {
        PlayerScene s;
        // The scene's own sound manager: the shared one would keep the sound output
        // of the first scene's platform, which the next scene replaces.
        SoundManager sounds(s.get<SoundOutput>(), s.scheduler);
        VolumeManager volume(s.get<AudioOutput>(), *s.settings, s.scheduler, sounds);
        volume.refresh();
        s.model->setServices({s.media.get(), &volume, nullptr, nullptr, nullptr, &s.xpc});
        MediaPlayerModel::Commands commands;
        // Records the value and still applies it, so the volume manager behaves as in real use.
        commands.setVolume = [&s, &volume](float v) {
            s.volumeWrites.append(v);
            volume.setVolume(v);
        };
        s.model->setCommands(commands);

        // A drag: every reported value while dragging, then the final one again.
        s.model->volumeEditingChanged(true);
        s.model->volumeValueWritten(0.3);
        s.model->volumeValueChanged(0.3);
        s.model->volumeValueWritten(0.4);
        s.model->volumeValueChanged(0.4);
        s.model->volumeEditingChanged(false);
        // Each written and changed pair causes one write while dragging, and the release repeats
        // the last value: 0.3, 0.4, 0.4.
        QCOMPARE(s.volumeWrites, (QList<float>{0.3f, 0.4f, 0.4f}));
        QVERIFY(!volume.isDraggingSlider());

        // A tap on a speaker: the binding moves, one write at the end.
        s.volumeWrites.clear();
        s.model->volumeValueWritten(0.5);
        s.model->volumeValueChanged(0.5);
        // Without a drag start the value is only remembered, and the release performs the single
        // write.
        QVERIFY(s.volumeWrites.isEmpty());
        s.model->volumeEditingChanged(false);
        QCOMPARE(s.volumeWrites, QList<float>{0.5f});
    }

    void speedPressMovesTheLabelOnlyWhenSent()
    {
        PlayerScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::system);
        // The speed control needs both a player that supports speeds and a known rate.
        s.media->setHasPlaybackSpeed(true);
        s.media->setPlaybackSpeed(1.0);
        QVERIFY(s.model->strip().value("showsSpeed").toBool());

        // Through the stand-in helper: sent, so the model shows the next rate.
        s.model->cyclePlaybackSpeed();
        QCOMPARE(s.media->playbackSpeed().value_or(0), 1.25);
        QCOMPARE(s.helper->requests().count(QStringLiteral("setPlaybackRate")), 1);
        // The label shows tenths rounded up, so 1.25 reads 1.3 while the model keeps the exact
        // rate.
        QCOMPARE(s.model->strip().value("speedLabel").toString(), QStringLiteral("1.3"));

        // No live helper: nothing changes on screen.
        MediaPlayerModel::Commands offline;
        // Returning false reports that the rate was not sent, and the model must then keep the old
        // one.
        offline.setPlaybackRate = [&s](double rate) {
            s.sentRates.append(rate);
            return false;
        };
        s.model->setCommands(offline);
        s.model->cyclePlaybackSpeed();
        // The next rate after 1.25 was asked for, but neither the stored rate nor the label moves.
        QCOMPARE(s.sentRates, QList<double>{1.5});
        QCOMPARE(s.media->playbackSpeed().value_or(0), 1.25);
        QCOMPARE(s.model->strip().value("speedLabel").toString(), QStringLiteral("1.3"));

        // A rate of no list entry asks for normal speed and leaves the model alone.
        MediaPlayerModel::Commands live;
        live.setPlaybackRate = [&s](double rate) {
            s.sentRates.append(rate);
            return true;
        };
        s.model->setCommands(live);
        // 1.1 is not in the list, so there is no next entry. Normal speed is requested, and the
        // stored rate stays 1.1 although the command reports success.
        s.media->setPlaybackSpeed(1.1);
        s.model->cyclePlaybackSpeed();
        QCOMPARE(s.sentRates.last(), 1.0);
        QCOMPARE(s.media->playbackSpeed().value_or(0), 1.1);

        // On 26 the other list and labels apply, and the strip follows the change.
        dynamic_cast<FixedSystemVersion&>(Platform::current().get<SystemVersion>()).setVersion(QVersionNumber(26, 0));
        // 1.3 in single precision is about 1.29999995 as a double. It must still be found in the
        // list, so that the next press gives 1.5.
        s.media->setPlaybackSpeed(double(1.3f));
        QCOMPARE(s.model->strip().value("speedLabel").toString(), QStringLiteral("1.3"));
        s.model->cyclePlaybackSpeed();
        QCOMPARE(s.sentRates.last(), 1.5);
        QCOMPARE(s.media->playbackSpeed().value_or(0), 1.5);
    }

    void playPauseAsksTheModelAndChangesNothing()
    {
        PlayerScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::system);
        s.play(PlayerScene::player(QStringLiteral("Song"), true));
        QCOMPARE(s.model->strip().value("playPauseSymbol").toString(), QStringLiteral("pause.fill"));
        s.model->togglePlayPause();
        // The press only sends a request; the symbol follows the reported state, so it cannot show
        // a pause that never happened.
        QCOMPARE(s.model->strip().value("playPauseSymbol").toString(), QStringLiteral("pause.fill"));
        s.settle();
        QCOMPARE(s.helper->requests().count(QStringLiteral("playPause")), 1);
        // The symbol turns once the model reports the pause.
        auto paused = PlayerScene::player(QStringLiteral("Song"), false);
        s.play(paused);
        s.advance(1);
        QCOMPARE(s.model->strip().value("playPauseSymbol").toString(), QStringLiteral("play.fill"));
    }

    void titlesAndArtworkFollowTheTrack()
    {
        PlayerScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::system);
        QCOMPARE(s.model->titles().value("titleRow").toString(), QStringLiteral("notPlaying"));
        auto p = PlayerScene::player(QStringLiteral("Song"), false);
        // The suffix is there to be stripped from the displayed artist.
        p.artist = QStringLiteral("Band - Topic");
        p.artwork = PlayerScene::png(Qt::red);
        s.play(p);
        s.advance(1);
        const QVariantMap titles = s.model->titles();
        QCOMPARE(titles.value("titleRow").toString(), QStringLiteral("marquee"));
        QCOMPARE(titles.value("displayArtist").toString(), QStringLiteral("Band"));
        // An empty title already measures 3.5 of padding, so more than that means the text itself
        // was measured.
        QVERIFY(s.model->measuredTitleTextWidth() > 3.5);
        // Title and artist share one cycle, taken from the wider of the two, so both rows start
        // their scroll together.
        QCOMPARE(titles.value("cycleTime").toDouble(),
                 std::max(s.model->measuredTitleTextWidth(), s.model->measuredArtistTextWidth()) / 30);
        const QVariantMap art = s.model->artwork();
        QVERIFY(art.value("hasImage").toBool());
        // The track is paused, which is what shrinks and dims its artwork.
        QCOMPARE(art.value("scale").toDouble(), 0.85);
        QCOMPARE(art.value("opacity").toDouble(), 0.6);
        QCOMPARE(art.value("cornerRadius").toDouble(), 12.0);
    }

    // A host that forces a colour scheme (the lock screen's card over a dark or a
    // near-white wallpaper) overrides the system's appearance for the player.
    void forcedColorSchemeOverridesTheAppearance()
    {
        PlayerScene s;
        // The palette is shared by the whole process, so the test sets the appearance it needs and
        // doesn't rely on the current one.
        Palette::shared().setDark(false);
        const QColor light = s.model->primaryColor();
        QVERIFY(!s.model->isDark());
        s.model->setColorScheme(QStringLiteral("dark"));
        QVERIFY(s.model->isDark());
        const QColor dark = s.model->primaryColor();
        QVERIFY(dark != light);
        QCOMPARE(dark, Palette::shared().colorFor(QStringLiteral("OrvanePrimaryColor"), true));
        // The system appearance is now the opposite of the forced scheme, so the light result can
        // only come from the override.
        Palette::shared().setDark(true);
        s.model->setColorScheme(QStringLiteral("light"));
        QVERIFY(!s.model->isDark());
        QCOMPARE(s.model->primaryColor(), light);
        // Clearing the scheme returns the player to the palette's appearance, which is dark by
        // now.
        s.model->setColorScheme(QString());
        QVERIFY(s.model->isDark());
        QCOMPARE(s.model->primaryColor(), dark);
    }
};

// The clipboard needs a GUI application, which this macro provides.
QTEST_MAIN(MediaPlayerModelTest)
#include "MediaPlayerModelTest.moc"
