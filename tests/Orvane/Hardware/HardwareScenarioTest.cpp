// The volume, brightness and sound models on the simulated services, driven by
// key events and by other programs' changes, on a manual clock.
#include "Orvane/Hardware/HardwareFixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using Notification = NotchController::Notification;
using namespace HardwareScreens;

Q_DECLARE_METATYPE(std::optional<float>)

class HardwareScenarioTest : public QObject {
    Q_OBJECT
private slots:
    // Volume

    void setVolumeClampsAndWrites_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<bool>("startMuted");
        QTest::addColumn<float>("shown");
        QTest::addColumn<QString>("writes");
        QTest::newRow("above 1") << 1.7f << false << 1.0f << "volume 1";
        QTest::newRow("below 0 mutes") << -0.1f << false << 0.0f << "mute 1,volume 0";
        QTest::newRow("not a number mutes") << float(NAN) << false << 0.0f << "mute 1,volume 0";
        QTest::newRow("0.2 on a muted device unmutes first") << 0.2f << true << 0.2f << "mute 0,volume 0.2";
    }
    void setVolumeClampsAndWrites()
    {
        QFETCH(float, level);
        QFETCH(bool, startMuted);
        QFETCH(float, shown);
        QFETCH(QString, writes);
        HardwareFixture f;
        f.output.setDeviceState(0.5f, startMuted);
        f.scheduler.runUntilIdle();
        f.output.writes.clear();
        f.volume->setVolume(level);
        QCOMPARE(f.volume->volume(), shown);
        f.scheduler.runUntilIdle();
        QStringList got;
        for (const auto& w : f.output.writes) got << QStringLiteral("%1 %2").arg(w.what).arg(w.value);
        QCOMPARE(got.join(','), writes);
    }

    void quickWritesKeepOnlyTheLast()
    {
        HardwareFixture f;
        f.volume->setVolume(0.3f);
        f.volume->setVolume(0.4f);
        f.scheduler.runUntilIdle();
        QCOMPARE(f.output.writes.size(), 1);
        QCOMPARE(f.output.writes.first().value, 0.4f);
    }

    void keyPressStepsTheDeviceAndShowsTheHudOnTheSpeakersDisplay()
    {
        HardwareFixture f;
        QVERIFY(f.key("volumeUp", KeyPhase::down));
        QCOMPARE(f.volume->volume(), 0.5625f);
        QVERIFY(f.key("volumeUp", KeyPhase::up));
        f.scheduler.advance(0.05);
        QCOMPARE(f.output.defaultDevice()->volume, 0.5625f);
        // Built-in speakers: the built-in display, and no other.
        QCOMPARE(f.shown(builtIn), Notification::didChangeVolume);
        QCOMPARE(f.shown(external), Notification::none);
    }

    // Over the lock screen the player's own volume row shows the change: the HUD
    // stays away while that row is on screen, and only then.
    void lockScreenPlayerTakesTheHud_data()
    {
        QTest::addColumn<bool>("volumeRow");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("playerWhenLocked");
        QTest::addColumn<bool>("playerHidden");
        QTest::addColumn<bool>("hud");
        QTest::newRow("locked, the player shows its volume row") << true << true << true << false << false;
        QTest::newRow("unlocked") << true << false << true << false << true;
        QTest::newRow("locked, the player hidden") << true << true << true << true << true;
        QTest::newRow("locked, the player without a volume row") << false << true << true << false << true;
        QTest::newRow("locked, no player over the lock screen") << true << true << false << false << true;
    }
    void lockScreenPlayerTakesTheHud()
    {
        QFETCH(bool, volumeRow);
        QFETCH(bool, locked);
        QFETCH(bool, playerWhenLocked);
        QFETCH(bool, playerHidden);
        QFETCH(bool, hud);
        HardwareFixture f;
        f.settings.set(SettingsKeys::showVolumeControl, volumeRow);
        f.settings.set(SettingsKeys::allowNowPlayingWidgetWhenLocked, playerWhenLocked);
        f.volume->isLocked = [locked] { return locked; };
        f.volume->isNowPlayingWidgetHidden = [playerHidden] { return playerHidden; };
        f.tap("volumeUp");
        f.scheduler.advance(0.05);
        QCOMPARE(f.output.defaultDevice()->volume, 0.5625f);
        QCOMPARE(f.shown(builtIn), hud ? Notification::didChangeVolume : Notification::none);
    }

    void hudPlacement_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allDisplays");
        QTest::addColumn<QString>("shownOn");
        QTest::newRow("a display's own speakers, by name") << "hdmi" << "Studio" << true << "external";
        QTest::newRow("no display of its own, all displays") << "usb" << "Headset" << true << "builtIn,external";
        QTest::newRow("no display of its own, main screen") << "usb" << "Headset" << false << "builtIn";
    }
    void hudPlacement()
    {
        QFETCH(QString, transport);
        QFETCH(QString, name);
        QFETCH(bool, allDisplays);
        QFETCH(QString, shownOn);
        HardwareFixture f;
        if (!allDisplays) {
            f.settings.set(SettingsKeys::showOnDisplay, DisplayType::mainScreen);
            f.coordinator->reloadDisplays(false);
        }
        AudioOutputDevice d;
        d.uid = "other";
        d.name = name;
        d.transport = transport;
        f.output.setDevice(d);
        f.scheduler.advance(0.6);
        f.tap("volumeDown");
        f.scheduler.advance(0.05);
        QStringList on;
        if (f.shown(builtIn) == Notification::didChangeVolume) on << "builtIn";
        if (f.shown(external) == Notification::didChangeVolume) on << "external";
        QCOMPARE(on.join(','), shownOn);
    }

    void edgeAtTheTopStretchesOnlyWhenContinuing()
    {
        HardwareFixture f;
        f.output.setDeviceState(1.0f, false);
        f.scheduler.runUntilIdle();
        NotchController* n = f.notch(builtIn);
        QVERIFY(n);
        // First press: the HUD appears, no edge.
        f.key("volumeUp", KeyPhase::down);
        f.scheduler.advance(0.05);
        QCOMPARE(f.shown(builtIn), Notification::didChangeVolume);
        QCOMPARE(n->mediaKeyEdgeScroll(), 0.0);
        // A repeat at the top stretches the notch to the right.
        f.key("volumeUp", KeyPhase::repeat);
        f.scheduler.advance(1.0);
        QVERIFY(n->mediaKeyEdgeScroll() > 0);
        QCOMPARE(n->mediaKeyEdgeDirection(), NotchSwipeDirection::right);
        // Releasing returns it to rest after 0.025 s.
        f.key("volumeUp", KeyPhase::up);
        f.scheduler.advance(0.02);
        QVERIFY(n->mediaKeyEdgeScroll() > 0);
        f.scheduler.advance(1.5);
        QCOMPARE(n->mediaKeyEdgeScroll(), 0.0);
    }

    void deviceSwitchLeavesAGapThenRereads()
    {
        HardwareFixture f;
        QVERIFY(f.volume->canControlVolume());
        AudioOutputDevice d;
        d.uid = "usb-1";
        d.name = "Headset";
        d.transport = "usb";
        d.volume = 0.8f;
        f.output.setDevice(d);
        f.scheduler.runUntilIdle();
        QCOMPARE(f.volume->volume(), 0.0f);
        QVERIFY(!f.volume->canControlVolume());
        // A key in the gap goes to the desktop.
        QVERIFY(!f.key("volumeUp", KeyPhase::down));
        f.scheduler.advance(0.16);
        QVERIFY(f.volume->canControlVolume());
        QCOMPARE(f.volume->volume(), 0.8f);
        f.output.setDeviceState(0.3f, false);
        f.scheduler.advance(0.35);
        QCOMPARE(f.volume->volume(), 0.3f);
    }

    void unmutingPlaysTheFeedbackOnlyWithThePreference()
    {
        HardwareFixture f;
        f.output.setDeviceState(0.5f, true);
        f.scheduler.runUntilIdle();
        f.volume->toggleMute();
        f.volume->toggleMute();   // mutes again: never a sound
        QTRY_VERIFY(f.soundOutput.played().isEmpty());
        f.settings.setStoredValue(VolumeManager::volumeFeedbackPreferenceKey, 1);
        f.volume->toggleMute();
        bool done = false;
        f.sounds->afterQueuedWork([&] { done = true; });
        QTRY_VERIFY((f.scheduler.runUntilIdle(), done));
        QCOMPARE(f.soundOutput.played(), (QList<RecordingSoundOutput::Played>{{"volume", 1.0f}}));
    }

    void keysTheDesktopKeepsShowItsChange()
    {
        HardwareFixture f;
        // The desktop holds the key: nothing changes here, but its change within 0.5 s is shown.
        QVERIFY(!f.key("volumeUp", KeyPhase::down, "", false));
        QVERIFY(!f.key("volumeUp", KeyPhase::up, "", false));
        f.scheduler.advance(0.05);
        QCOMPARE(f.output.writes.size(), 0);
        QCOMPARE(f.shown(builtIn), Notification::none);
        f.output.setDeviceState(0.6f, false);
        f.scheduler.advance(0.05);
        QCOMPARE(f.volume->volume(), 0.6f);
        QCOMPARE(f.shown(builtIn), Notification::didChangeVolume);
        f.scheduler.advance(3);
        QCOMPARE(f.shown(builtIn), Notification::none);
        // Long after the key, a change is another program's: no HUD.
        f.output.setDeviceState(0.4f, false);
        f.scheduler.advance(0.05);
        QCOMPARE(f.shown(builtIn), Notification::none);

        // The same for brightness, on the key's display.
        QVERIFY(!f.key("brightnessDown", KeyPhase::down, "", false));
        f.displays.setDisplay(builtIn, 0.3f);
        f.scheduler.advance(0.05);
        QCOMPARE(f.brightness->currentBrightness(), double(0.3f));
        QCOMPARE(f.shown(builtIn), Notification::didChangeBrightness);
    }

    // A key the desktop keeps, pressed and never seen released: its window is bounded,
    // and it closes when monitoring stops (its release can no longer be seen).
    void aHeldObservedKeysWindowEnds_data()
    {
        QTest::addColumn<bool>("stopMonitoring");
        QTest::addColumn<double>("after");
        QTest::addColumn<bool>("shown");
        QTest::newRow("held: the desktop's steps show") << false << 2.0 << true;
        QTest::newRow("held past the limit") << false << MediaKeyManager::observedHoldLimit + 0.5 << false;
        QTest::newRow("monitoring stopped mid-press") << true << 0.1 << false;
    }
    void aHeldObservedKeysWindowEnds()
    {
        QFETCH(bool, stopMonitoring);
        QFETCH(double, after);
        HardwareFixture f;
        QVERIFY(!f.key("volumeDown", KeyPhase::down, "", false));
        if (stopMonitoring) f.keys->stopMonitoring();
        f.scheduler.advance(after);
        f.output.setDeviceState(0.3f, false);
        f.scheduler.advance(0.05);
        QCOMPARE(f.volume->volume(), 0.3f);
        QTEST(f.shown(builtIn) == Notification::didChangeVolume, "shown");
    }

    // Brightness

    void tenPressesTwoMillisecondsApartWriteOnce()
    {
        HardwareFixture f;
        const quint32 id = f.displayID(builtIn);
        for (int i = 0; i < 10; ++i) {
            f.key("brightnessUp", KeyPhase::down);
            f.key("brightnessUp", KeyPhase::up);
            f.scheduler.advance(0.002);
        }
        QCOMPARE(f.brightness->localTarget(id), std::optional<float>(1.0f));
        f.scheduler.advance(0.05);
        QCOMPARE(f.displays.writes.size(), 1);
        QVERIFY(f.displays.writes.first().smooth);
        QCOMPARE(f.displays.brightness(id), 1.0f);
        QVERIFY(!f.brightness->localTarget(id));
        QCOMPARE(f.shown(builtIn), Notification::didChangeBrightness);
    }

    void echoesAreHeldBackForAMoment()
    {
        HardwareFixture f;
        const quint32 id = f.displayID(builtIn);
        f.key("brightnessUp", KeyPhase::down);
        f.key("brightnessUp", KeyPhase::up);
        f.scheduler.advance(0.2);
        QCOMPARE(f.brightness->currentBrightness(), 0.5625);
        f.displays.setDisplay(builtIn, 0.53f);
        f.scheduler.advance(0.001);
        QCOMPARE(f.brightness->actualBrightness(id), std::optional<float>(0.53f));
        QCOMPARE(f.brightness->currentBrightness(), 0.5625);
        f.scheduler.advance(0.4);
        f.displays.setDisplay(builtIn, 0.7f);
        f.scheduler.advance(0.001);
        QCOMPARE(f.brightness->currentBrightness(), double(0.7f));
        // A display that is not followed is ignored entirely.
        f.displays.setDisplay(external, 0.1f, true);
        f.scheduler.advance(0.001);
        QVERIFY(!f.brightness->actualBrightness(f.displayID(external)));
    }

    void resolveTargetDisplay_data()
    {
        QTest::addColumn<QStringList>("screens");
        QTest::addColumn<QStringList>("changeable");
        QTest::addColumn<QString>("automatic");
        QTest::addColumn<QString>("internal");
        QTest::addColumn<QString>("external");
        const QString b = screen(builtIn, "Built-in", true, true, 0);
        const QString e = screen(external, "Studio", false, false, 1512);
        const QString t = screen(third, "Side", false, false, 3024);
        const QString eMain = screen(external, "Studio", false, true, 1512);
        const QString bSide = screen(builtIn, "Built-in", true, false, 0);
        QTest::newRow("one display") << QStringList{b} << QStringList{builtIn} << "b" << "b" << "b";
        QTest::newRow("one external display alone is changeable") << QStringList{b, e} << QStringList{external}
                                                                   << "e" << "e" << "e";
        QTest::newRow("built-in main and two externals") << QStringList{b, e, t} << QStringList{builtIn, external, third}
                                                         << "b" << "b" << "e";
        QTest::newRow("external main") << QStringList{bSide, eMain, t} << QStringList{builtIn, external, third}
                                       << "b" << "b" << "e";
        QTest::newRow("the built-in cannot change") << QStringList{b, e, t} << QStringList{external, third}
                                                    << "e" << "e" << "e";
        QTest::newRow("nothing changeable") << QStringList{b, e} << QStringList{} << "-" << "-" << "-";
    }
    void resolveTargetDisplay()
    {
        QFETCH(QStringList, screens);
        QFETCH(QStringList, changeable);
        QFETCH(QString, automatic);
        QFETCH(QString, internal);
        QFETCH(QString, external);
        HardwareFixture f(screens);
        for (const auto& s : f.screens.screens()) f.displays.setDisplay(s.uuid, 0.5f, changeable.contains(s.uuid));
        auto name = [&](std::optional<quint32> id) -> QString {
            if (!id) return "-";
            for (const auto& s : f.screens.screens())
                if (s.displayID == *id) return s.uuid == builtIn ? "b" : s.uuid == HardwareScreens::external ? "e" : "t";
            return "?";
        };
        QCOMPARE(name(f.brightness->resolveTargetDisplay(DisplayTargetPreference::automatic())), automatic);
        QCOMPARE(name(f.brightness->resolveTargetDisplay(DisplayTargetPreference::internalDisplay())), internal);
        QCOMPARE(name(f.brightness->resolveTargetDisplay(DisplayTargetPreference::externalDisplay())), external);
    }

    void aFailedWriteIsNotRecordedAsTheLevel()
    {
        HardwareFixture f;
        const quint32 id = f.displayID(builtIn);
        f.displays.smoothStatus = 5;
        f.displays.plainStatus = 7;
        f.key("brightnessUp", KeyPhase::down);
        QCOMPARE(f.brightness->currentBrightness(), 0.5625);
        f.scheduler.advance(0.05);
        // Both writes were tried; the display still reads 0.5, and that is what is kept and shown.
        QCOMPARE(f.displays.writes.size(), 2);
        QCOMPARE(f.brightness->actualBrightness(id), std::optional<float>(0.5f));
        QVERIFY(!f.brightness->localTarget(id));
        QCOMPARE(f.brightness->currentBrightness(), 0.5);
        // A fallback that works is recorded.
        f.displays.plainStatus = 0;
        f.key("brightnessUp", KeyPhase::down);
        f.scheduler.advance(0.05);
        QCOMPARE(f.brightness->actualBrightness(id), std::optional<float>(0.5625f));
        QCOMPARE(f.displays.brightness(id), 0.5625f);
    }

    void mediaKeyStep_data()
    {
        QTest::addColumn<std::optional<float>>("increment");
        QTest::addColumn<float>("normal");
        QTest::addColumn<float>("fine");
        QTest::newRow("no system increment") << std::optional<float>() << 0.0625f << 0.015625f;
        QTest::newRow("an increment of 0") << std::optional<float>(0.0f) << 0.0625f << 0.015625f;
        QTest::newRow("an increment above 1") << std::optional<float>(1.5f) << 0.0625f << 0.015625f;
        QTest::newRow("a usable increment") << std::optional<float>(0.1f) << 0.1f << 0.025f;
    }
    void mediaKeyStep()
    {
        QFETCH(std::optional<float>, increment);
        QFETCH(float, normal);
        QFETCH(float, fine);
        HardwareFixture f;
        f.displays.increment = increment;
        QCOMPARE(f.brightness->mediaKeyStep(DisplayTargetPreference::automatic(), false), normal);
        QCOMPARE(f.brightness->mediaKeyStep(DisplayTargetPreference::automatic(), true), fine);
    }

    void withTheSettingOffTheDisplayStillChangesWithoutAHud()
    {
        HardwareFixture f;
        f.settings.set(SettingsKeys::enableBrightness, false);
        QVERIFY(!f.brightness->adjustBrightness(DisplayTargetPreference::internalDisplay(), true, false, 0.25f));
        f.scheduler.advance(0.05);
        QCOMPARE(f.displays.brightness(f.displayID(builtIn)), 0.75f);
        QCOMPARE(f.shown(builtIn), Notification::none);
        // At the top with the edge allowed, the step reports it.
        f.displays.setDisplay(builtIn, 0.9995f);
        f.brightness->refresh(DisplayTargetPreference::automatic());
        QVERIFY(f.brightness->adjustBrightness(DisplayTargetPreference::internalDisplay(), true, true, 0.0625f));
    }

    void aDisplayThatCannotChangeIsNotStepped()
    {
        HardwareFixture f({screen(builtIn, "Built-in", true, true, 0), screen(external, "Studio", false, false, 1512),
                           screen(third, "Side", false, false, 3024)});
        f.displays.setDisplay(external, 0.5f, true);
        f.displays.writes.clear();
        QVERIFY(!f.brightness->adjustBrightness(DisplayTargetPreference::display(f.displayID(third)), true, true, 0.0625f));
        f.scheduler.advance(0.05);
        QVERIFY(f.displays.writes.isEmpty());
        QCOMPARE(f.shown(builtIn), Notification::none);
    }

    void keysAimedAtAnUnchangeableDisplayPass()
    {
        HardwareFixture f;
        f.displays.setDisplay(external, 0.5f, false);
        // Control from the built-in keyboard aims outside, which the built-in display answers only when alone.
        f.displays.setDisplay(builtIn, 0.5f, false);
        QVERIFY(!f.key("brightnessUp", KeyPhase::down, "control"));
        QVERIFY(f.displays.writes.isEmpty());
    }

    // Where the desktop takes the keys of the displays we cannot change (natively: every
    // display but the built-in panel's backlight), a key aimed at one of them goes to the
    // desktop untouched; and as one grab holds the key of every keyboard, whichever display
    // is active, a brightness key is held only when every such key would be ours.
    void keysForDisplaysTheDesktopTakes_data()
    {
        QTest::addColumn<QStringList>("screens");
        QTest::addColumn<bool>("builtInChanges");
        QTest::addColumn<QString>("active");
        QTest::addColumn<int>("keyboardType");
        QTest::addColumn<bool>("swallowed");
        QTest::addColumn<bool>("grabbed");
        const QString b = screen(builtIn, "Built-in", true, true, 0);
        const QString e = screen(external, "Studio", false, false, 1512);
        QTest::newRow("panel alone, built-in keyboard") << QStringList{b} << true << builtIn << 1 << true << true;
        QTest::newRow("panel alone, external keyboard") << QStringList{b} << true << builtIn << 2 << true << true;
        QTest::newRow("with a monitor, built-in keyboard") << QStringList{b, e} << true << external << 1 << true << false;
        QTest::newRow("with a monitor, external keyboard on the panel") << QStringList{b, e} << true << builtIn << 2
                                                                        << true << false;
        QTest::newRow("with a monitor, external keyboard on it") << QStringList{b, e} << true << external << 2 << false
                                                                 << false;
        QTest::newRow("no backlight") << QStringList{b} << false << builtIn << 1 << false << false;
    }
    void keysForDisplaysTheDesktopTakes()
    {
        QFETCH(QStringList, screens);
        QFETCH(bool, builtInChanges);
        QFETCH(QString, active);
        QFETCH(int, keyboardType);
        QFETCH(bool, swallowed);
        QFETCH(bool, grabbed);
        HardwareFixture f(screens);
        auto& spaces = dynamic_cast<SimulatedWindowSpaces&>(Platform::current().get<WindowSpaces>());
        spaces.setActiveDisplay(active);
        f.displays.desktopTakesOtherKeys = true;
        f.displays.setDisplay(builtIn, 0.5f, builtInChanges);
        f.keyboards.setKeyboards({SimulatedKeyboards::defaultKeyboard(), {2, "USB Keyboard", "usb", false}});
        f.keys->updateKeyGrabs();
        bool holdsBrightness = false;
        for (const auto& c : f.keySource.grabs()) holdsBrightness |= c.code == KeyTypes::brightnessUp;
        auto event = KeyNames::event(QStringLiteral("brightnessUp"));
        event->keyboardType = keyboardType;
        event->timestamp = f.scheduler.now();
        const bool sent = f.keySource.send(*event);
        f.scheduler.advance(0.05);
        spaces.setActiveDisplay(QString());
        QCOMPARE(holdsBrightness, grabbed);
        QCOMPARE(sent, swallowed);
        QCOMPARE(f.displays.writes.isEmpty(), !swallowed);
    }

    // Sounds

    void theSixthOneShotStopsTheOldest()
    {
        HardwareFixture f;
        for (int i = 0; i < 5; ++i) f.sounds->playOneShot("haptic", "caf");
        const auto oldest = f.sounds->pooledPlayers("haptic")->first();
        f.sounds->playOneShot("haptic", "caf");
        const auto pool = f.sounds->pooledPlayers("haptic");
        QCOMPARE(pool->size(), 5);
        QVERIFY(!pool->contains(oldest));
        QVERIFY(f.soundOutput.player(oldest)->released);
        QCOMPARE(f.soundOutput.played().size(), 6);
        QCOMPARE(f.soundOutput.played().last().volume, SoundManager::defaultVolume);
        // An ending player leaves the pool; the name stays.
        for (const auto p : *pool) f.soundOutput.finish(p, true);
        f.scheduler.runUntilIdle();
        QCOMPARE(f.sounds->pooledPlayers("haptic"), QList<quint64>{});
    }

    void stopFadesWithoutRemoving()
    {
        HardwareFixture f;
        f.sounds->playOneShot("pad", "m4a");
        f.sounds->stop("pad", 0.6);
        const auto pool = f.sounds->pooledPlayers("pad");
        QCOMPARE(pool->size(), 1);
        QCOMPARE(f.soundOutput.player(pool->first())->fadeSeconds, 0.6);
        QCOMPARE(f.soundOutput.player(pool->first())->volume, 0.0f);
        f.sounds->stop("never-played", 0.6);
        QVERIFY(!f.sounds->pooledPlayers("never-played"));
    }

    void playWithDelayAndMissingSounds()
    {
        HardwareFixture f;
        const auto playback = f.sounds->play("alt-jingle", "m4a", 0.6f, 0.15);
        QVERIFY(playback);
        QVERIFY(playback->startDelay <= 0.15 && playback->startDelay >= 0);
        QTest::ignoreMessage(QtCriticalMsg, "Missing sound: nothing.caf");
        QVERIFY(!f.sounds->play("nothing", "caf"));
        QCOMPARE(f.sounds->pooledPlayers("alt-jingle")->size(), 1);
        // Stopping through the handle after the player ended does nothing.
        f.soundOutput.finish(playback->playerId, true);
        f.scheduler.runUntilIdle();
        f.sounds->stopPlayer(playback->name, playback->playerId);
        QCOMPARE(f.sounds->pooledPlayers("alt-jingle")->size(), 0);
    }

    void alertsLoadOnce()
    {
        HardwareFixture f;
        f.sounds->loadAlertSound("lock", "caf");
        f.sounds->loadAlertSound("lock", "aiff");
        QCOMPARE(f.soundOutput.alertCount(), 1);
        f.sounds->playAlertSound("lock");
        f.sounds->playAlertSound("unlock");   // never loaded: silent
        QCOMPARE(f.soundOutput.played(), (QList<RecordingSoundOutput::Played>{{"lock", 1.0f}}));
        QTest::ignoreMessage(QtCriticalMsg, "Missing alert sound: whistle.caf");
        f.sounds->loadAlertSound("whistle", "caf");
    }

    void reusableSoundIsPrimedSilently()
    {
        HardwareFixture f;
        f.sounds->playReusableSound("volume", "caf", 1.0f);
        bool done = false;
        f.sounds->afterQueuedWork([&] { done = true; });
        QTRY_VERIFY((f.scheduler.runUntilIdle(), done));
        // The volume model preloaded it; the priming play at volume 0 is not heard.
        QCOMPARE(f.soundOutput.played(), (QList<RecordingSoundOutput::Played>{{"volume", 1.0f}}));
    }
};

QTEST_MAIN(HardwareScenarioTest)
#include "HardwareScenarioTest.moc"
