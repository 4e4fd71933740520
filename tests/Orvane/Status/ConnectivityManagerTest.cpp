// Following the output device, the connection notice, the latch, Bluetooth
// access and the headphone battery poll, in virtual time.
#include "Orvane/Status/ConnectivityFixture.h"

#include <QSignalSpy>
#include <QTest>

using CM = ConnectivityManager;
using Case = CM::VirtualDevice::Case;
using State = CM::AirPodsState;
using N = NotchController::Notification;

// Each test drives one ConnectivityManager through the fixture's simulated output, Bluetooth,
// settings and neighbours, and reads the outcome from the model and from the lists the neighbours
// keep. The usual order is to change an input, call settle() so that pending work is done, and
// then compare; advance() moves virtual time in seconds for the latch and the battery poll, so no
// test waits in real time.
class ConnectivityManagerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ConnectivityFixture> f;

    // AirPods Pro 2 at the given levels become the output, with Bluetooth allowed.
    void connectBuds(int left, int right)
    {
        // The levels are set before the output changes, so that the read started by the change
        // finds them; set afterwards, the connection would be judged by the old levels.
        f->setBuds(left, right);
        f->output.setDevice(ConnectivityFixture::airPods());
        f->settle();
    }

private slots:
    // Qt Test calls this before each test and each data row, so the new fixture leaves no
    // settings, shown notices or running poll from the one before.
    void init()
    {
        f = std::make_unique<ConnectivityFixture>();
        f->allowBluetooth();   // before the model: it reads the status once made
        // With the prompt marked as done, the access allowed above does not pass for a first
        // grant, which would switch the low-battery warning on. Tests that need the warning set it
        // themselves.
        f->settings.set(SettingsKeys::hasPromptedBluetoothPermission, true);
        f->make();
    }

    void startsWithTheCurrentOutput()
    {
        // The simulated output starts as the built-in speakers of a laptop.
        QCOMPARE(f->manager->virtualDevice()->kind, Case::macBook);
        // The output found while the model is made is its starting state, not a change, so the
        // latch stays off.
        QVERIFY(!f->manager->hasRecentlyChangedOutputDevice());
        // The warning sound is loaded as soon as the model is made, although nothing is low yet.
        QCOMPARE(f->neighbours.loaded, QStringList{"low-battery"});
        // The output is still the built-in speakers; what differs is the machine passed to make(),
        // and that decides between macBook and iMac.
        f->make(DeviceKind::Case::iMacPro);
        QCOMPARE(f->manager->virtualDevice()->kind, Case::iMac);
    }

    void announcesAirPodsAndHoldsTheLatch()
    {
        // The levels differ on purpose: with 80 and 60 both buds are in use, and the lower one,
        // 60, becomes the battery level of 0.6 checked below.
        connectBuds(80, 60);
        QCOMPARE(*f->manager->virtualDevice(), CM::VirtualDevice::airPodsCase(Case::airPodsPro2, State::both));
        QCOMPARE(f->manager->batteryLevel(), std::optional(0.6));
        QCOMPARE(f->neighbours.shown, QList<N>{N::didConnectAirPods});
        QVERIFY(f->manager->hasRecentlyChangedOutputDevice());
        // The latch holds for half a second after a change: still set at 0.49 s, cleared at 0.51
        // s.
        f->advance(0.49);
        QVERIFY(f->manager->hasRecentlyChangedOutputDevice());
        f->advance(0.02);
        QVERIFY(!f->manager->hasRecentlyChangedOutputDevice());

        // The same device again (a volume change) marks nothing.
        f->output.setDeviceState(0.2f, false);
        f->settle();
        QVERIFY(!f->manager->hasRecentlyChangedOutputDevice());
        // The one entry is the notice of the first connection; a repeated report of the same
        // device must not add a second.
        QCOMPARE(f->neighbours.shown.size(), 1);
    }

    // A sound server describes the device present at start only after start-up, and
    // describes it again when BlueZ's details arrive: both are the starting state.
    void airPodsPresentAtStartAreNoConnection()
    {
        // The wait has to be arranged before make(), because the model must be built while no
        // device has been described. This make() replaces the model that init() built.
        f->output.awaitServer();
        f->make();
        f->setBuds(80, 60);
        AudioOutputDevice undetailed = ConnectivityFixture::airPods();
        // Without a model identifier the device can be recognised merely as headphones. The full
        // description that follows changes the kind to airPodsPro2, yet it is the same device and
        // must not count as a connection.
        undetailed.modelUID.clear();
        f->output.setDevice(undetailed);
        f->settle();
        QCOMPARE(f->manager->virtualDevice()->kind, Case::headphones);
        f->output.setDevice(ConnectivityFixture::airPods());
        f->settle();
        QCOMPARE(f->manager->virtualDevice()->kind, Case::airPodsPro2);
        QVERIFY(f->neighbours.shown.isEmpty());
        QVERIFY(!f->manager->hasRecentlyChangedOutputDevice());
        // Leaving and coming back is a connection, whether another output or none stood between.
        QFETCH(bool, noneBetween);
        // The two rows leave the AirPods in different ways: with no output at all, or with the
        // speakers in between. Both must end the starting state, so that the return is announced.
        if (noneBetween) f->output.setDevice(std::nullopt);
        else f->output.setDevice(SimulatedAudioOutput::builtInSpeakers());
        f->settle();
        f->output.setDevice(ConnectivityFixture::airPods());
        f->settle();
        // Exactly one notice also proves that neither of the two descriptions at start added one.
        QCOMPARE(f->neighbours.shown, QList<N>{N::didConnectAirPods});
    }
    // Qt Test finds this table by its name, the test's name plus "_data", and runs the test once
    // for each row.
    void airPodsPresentAtStartAreNoConnection_data()
    {
        QTest::addColumn<bool>("noneBetween");
        QTest::newRow("another output between") << false;
        QTest::newRow("no output between") << true;
    }

    // The second change restarts the half second instead of letting the first one run out. The
    // first comes at 0 s and the second at 0.3 s, so the latch is still set at 0.6 s, past the
    // first change's end at 0.5 s, and is clear at 0.81 s, past 0.8 s.
    void twoChangesHoldTheLatchFromTheSecond()
    {
        f->output.setDevice(ConnectivityFixture::airPlay());
        f->settle();
        f->advance(0.3);
        AudioOutputDevice usb;
        usb.uid = "usb-1";
        usb.name = "EarPods";
        usb.transport = "usb";
        usb.modelUID = "EarPods:1234";
        f->output.setDevice(usb);
        f->settle();
        QCOMPARE(f->manager->virtualDevice()->kind, Case::earPods);
        f->advance(0.3);
        QVERIFY(f->manager->hasRecentlyChangedOutputDevice());
        f->advance(0.21);
        QVERIFY(!f->manager->hasRecentlyChangedOutputDevice());
    }

    void aRefreshForAnOldOutputIsDropped()
    {
        f->setBuds(80, 60);
        // Reads are held before the output changes, so the refresh for the AirPods is still
        // unanswered when the speakers take over. Its late result must neither bring the AirPods
        // back nor announce them.
        f->bluetooth.holdReads = true;
        f->output.setDevice(ConnectivityFixture::airPods());
        f->settle();
        f->output.setDevice(SimulatedAudioOutput::builtInSpeakers());
        f->settle();
        f->bluetooth.releaseReads();
        f->settle();
        QCOMPARE(f->manager->virtualDevice()->kind, Case::macBook);
        QVERIFY(f->neighbours.shown.isEmpty());
    }

    void connectionNoticeGates()
    {
        // Connectivity off: recognised and latched, but nothing read or shown.
        f->settings.set(SettingsKeys::enableConnectivity, false);
        // Counted before the connection, so that reads made while the model was built do not
        // matter to the comparison.
        const int reads = f->bluetooth.readCount;
        connectBuds(80, 60);
        QCOMPARE(f->manager->virtualDevice()->kind, Case::airPodsPro2);
        QVERIFY(f->manager->hasRecentlyChangedOutputDevice());
        QCOMPARE(f->bluetooth.readCount, reads);
        QVERIFY(f->neighbours.shown.isEmpty());

        // A low-battery warning on screen keeps the connection notice away.
        f->settings.set(SettingsKeys::enableConnectivity, true);
        // The AirPods have to leave first, since the same device set again is no change and would
        // prove nothing about the gate.
        f->output.setDevice(SimulatedAudioOutput::builtInSpeakers());
        f->settle();
        // Set before the AirPods return, because the notice is decided while that change is
        // handled.
        f->neighbours.showing = N::isLowAirPodsBattery;
        f->output.setDevice(ConnectivityFixture::airPods());
        f->settle();
        QVERIFY(f->neighbours.shown.isEmpty());
    }

    // Each refusing row fails on one gate and leaves the others open. In "connectivity off", for
    // instance, there is neither focus nor lock and both allowances are on, so the main switch
    // alone can refuse.
    void shouldShowConnectivityActivity_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<bool>("allowFocused");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("allowLocked");
        QTest::addColumn<bool>("shows");
        QTest::newRow("plain") << true << false << false << false << false << true;
        QTest::newRow("connectivity off") << false << false << true << false << true << false;
        QTest::newRow("focus, not allowed") << true << true << false << false << true << false;
        QTest::newRow("focus, allowed") << true << true << true << false << true << true;
        QTest::newRow("locked, not allowed") << true << false << true << true << false << false;
        QTest::newRow("locked, allowed") << true << false << true << true << true << true;
    }
    void shouldShowConnectivityActivity()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, focus);
        QFETCH(bool, allowFocused);
        QFETCH(bool, locked);
        QFETCH(bool, allowLocked);
        QFETCH(bool, shows);
        f->settings.set(SettingsKeys::enableConnectivity, enabled);
        f->settings.set(SettingsKeys::allowConnectivityWhenFocused, allowFocused);
        f->settings.set(SettingsKeys::allowConnectivityWhenLocked, allowLocked);
        f->neighbours.focus = focus;
        f->neighbours.locked = locked;
        // The answer is worked out from the settings and neighbours at the time of the call, so
        // nothing has to settle first.
        QCOMPARE(f->manager->shouldShowConnectivityActivity(), shows);
    }

    void wakeRereadsWithoutLatchOrNotice()
    {
        connectBuds(80, 60);
        // One second is past the half second of the latch, so a latch seen later could come only
        // from the wake.
        f->advance(1);
        f->neighbours.shown.clear();
        // A level of 0 stands for a bud that is not there: 0 and 60 give rightOnly, not a pair
        // with an empty left bud.
        f->setBuds(0, 60);   // one bud out while asleep
        // Made after the connection, so it records just the changes that the wake brings.
        QSignalSpy device(f->manager.get(), &CM::virtualDeviceChanged);
        f->session.setSleeping(true);
        f->session.setSleeping(false);
        f->settle();
        QCOMPARE(f->manager->virtualDevice()->state, std::optional(State::rightOnly));
        QVERIFY(!device.isEmpty());
        QVERIFY(!f->manager->hasRecentlyChangedOutputDevice());
        QVERIFY(f->neighbours.shown.isEmpty());
        // The screens waking is a second way into the same reread, and it must leave the latch
        // alone as well.
        f->systemEvents.post("screensDidWake");
        f->settle();
        QVERIFY(!f->manager->hasRecentlyChangedOutputDevice());
    }

    // A screen is found in three ways: the built-in speakers lead to the built-in screen, a device
    // name may hold the screen's name, and a device uid may hold the screen's uuid. With none of
    // these there is no screen.
    void screenForOutputDevice()
    {
        ScreenInfo builtIn;
        builtIn.uuid = "B1";
        builtIn.name = "Built-in Retina Display";
        builtIn.frame = QRectF(0, 0, 1512, 982);
        builtIn.builtIn = true;
        builtIn.main = true;
        ScreenInfo studio;
        studio.uuid = "5E8F1A20-4B3C-4D2E-9F10-AA11BB22CC33";
        studio.name = "Studio Display";
        studio.frame = QRectF(1512, 0, 2560, 1440);
        f->screens.setScreens({builtIn, studio});
        QCOMPARE(f->manager->screenForOutputDevice(SimulatedAudioOutput::builtInSpeakers())->uuid, QStringLiteral("B1"));
        AudioOutputDevice d;
        d.uid = "usb-7";
        // The device's name is longer than the screen's, so "Studio Display" has to be found
        // inside it; the uid gives no help here.
        d.name = "Studio Display Speakers";
        QCOMPARE(f->manager->screenForOutputDevice(d)->name, QStringLiteral("Studio Display"));
        d.name = "Desk";
        // Now the name fails and the uuid is found inside the uid, behind a prefix and in lower
        // case although the screen has it in capitals.
        d.uid = "hdmi:5e8f1a20-4b3c-4d2e-9f10-aa11bb22cc33";
        QCOMPARE(f->manager->screenForOutputDevice(d)->name, QStringLiteral("Studio Display"));
        d.uid = "other";
        QVERIFY(!f->manager->screenForOutputDevice(d));
        // A machine without a built-in screen has none for its speakers.
        f->screens.setScreens({studio});
        QVERIFY(!f->manager->screenForOutputDevice(SimulatedAudioOutput::builtInSpeakers()));
    }

    void theFirstGrantSwitchesTheWarningOnOnce()
    {
        // Replaces the fixture from init(), which already has access allowed and the prompt marked
        // as done; a first grant needs neither to be so.
        f = std::make_unique<ConnectivityFixture>();
        f->make();
        QCOMPARE(f->manager->authorizationStatus(), BluetoothAuthorization::notDetermined);
        QVERIFY(!f->settings.get(SettingsKeys::warnOnLowConnectBattery));
        f->manager->requestBluetoothAccess();
        QCOMPARE(f->manager->authorizationStatus(), BluetoothAuthorization::allowedAlways);
        QVERIFY(f->settings.get(SettingsKeys::warnOnLowConnectBattery));
        QVERIFY(f->settings.get(SettingsKeys::playSoundOnLowConnectBattery));
        QVERIFY(f->settings.get(SettingsKeys::hasPromptedBluetoothPermission));
        // Switched off by the user, they stay off through later grants.
        f->settings.set(SettingsKeys::warnOnLowConnectBattery, false);
        // Denying and allowing again makes a real second change to allowedAlways. The prompt is
        // marked as done by then, so the user's choice stands.
        f->bluetooth.setAuthorization(BluetoothAuthorization::denied);
        f->bluetooth.setAuthorization(BluetoothAuthorization::allowedAlways);
        QVERIFY(!f->settings.get(SettingsKeys::warnOnLowConnectBattery));
    }

    // The battery poll

    void pollIntervalFollowsTheThreshold_data()
    {
        // A threshold of 10 polls each second and without a sound; 20 and 30 poll every two
        // seconds with one. The sound setting is on in all rows, so the silence at 10 comes from
        // the threshold.
        QTest::addColumn<double>("threshold");
        QTest::addColumn<double>("interval");
        QTest::addColumn<bool>("sound");
        QTest::newRow("exactly 10") << 10.0 << 1.0 << false;
        QTest::newRow("20") << 20.0 << 2.0 << true;
        QTest::newRow("30") << 30.0 << 2.0 << true;
    }
    void pollIntervalFollowsTheThreshold()
    {
        QFETCH(double, threshold);
        QFETCH(double, interval);
        QFETCH(bool, sound);
        f->settings.set(SettingsKeys::warnOnLowConnectBattery, true);
        f->settings.set(SettingsKeys::playSoundOnLowConnectBattery, true);
        // The threshold is set before connecting, because the poll picks its interval when it
        // starts and keeps it while it runs.
        f->settings.set(SettingsKeys::lowConnectBatteryThreshold, threshold);
        connectBuds(80, 60);
        QVERIFY(f->manager->timer);
        QCOMPARE(f->manager->timerInterval, interval);
        f->advance(6);   // the notice is gone; a poll sees the level above
        QVERIFY(!f->manager->hasPassedThreshold());
        // The lower bud counts: with a threshold of 10 the levels 10 and 60 give 10, which is low
        // because the comparison includes the threshold itself.
        f->setBuds(int(threshold), 60);   // exactly at the threshold is low
        const int readsBefore = f->bluetooth.readCount;
        // One interval must bring exactly one poll, hence one more read, and that single poll
        // already warns.
        f->advance(interval);
        QCOMPARE(f->bluetooth.readCount, readsBefore + 1);
        QCOMPARE(f->neighbours.shown.count(N::isLowAirPodsBattery), 1);
        QCOMPARE(f->neighbours.played, sound ? QStringList{"low-battery"} : QStringList{});
        QVERIFY(f->manager->hasPassedThreshold());
        f->advance(interval * 3);   // one warning per spell
        QCOMPARE(f->neighbours.shown.count(N::isLowAirPodsBattery), 1);
    }

    void aThresholdChangeRestartsThePoll()
    {
        f->settings.set(SettingsKeys::warnOnLowConnectBattery, true);
        connectBuds(80, 60);
        QCOMPARE(f->manager->timerInterval, 2.0);
        f->settings.set(SettingsKeys::lowConnectBatteryThreshold, 10.0);
        // With false, a poll that is already running is left as it is; true stops it and starts it
        // anew, which is how the new threshold gets its 1 s interval.
        f->manager->updateBatteryMonitoring(false);
        QCOMPARE(f->manager->timerInterval, 2.0);   // a running poll keeps its interval
        f->manager->updateBatteryMonitoring(true);
        QCOMPARE(f->manager->timerInterval, 1.0);
        // Access withdrawn: the poll stops at once.
        f->bluetooth.setAuthorization(BluetoothAuthorization::denied);
        QVERIFY(!f->manager->timer);
    }

    void noWarningAtStartUpUntilSeenAbove()
    {
        f->settings.set(SettingsKeys::warnOnLowConnectBattery, true);
        // The order matters: levels and output are in place before make(), so the model meets low
        // AirPods as its starting state and not as a connection.
        f->setBuds(15, 15);
        f->output.setDevice(ConnectivityFixture::airPods());
        f->make();   // starts with the buds already low
        f->advance(10);
        QCOMPARE(f->neighbours.shown.count(N::isLowAirPodsBattery), 0);
        // One poll at 40 shows the level above the threshold. After that the fall to 15 is a
        // crossing, and the next poll warns.
        f->setBuds(40, 40);
        f->advance(2);
        f->setBuds(15, 40);
        f->advance(2);
        QCOMPARE(f->neighbours.shown.count(N::isLowAirPodsBattery), 1);
    }

    void aLowConnectionStandsForTheWarning()
    {
        f->settings.set(SettingsKeys::warnOnLowConnectBattery, true);
        connectBuds(80, 60);
        f->advance(6);
        QVERIFY(!f->manager->hasPassedThreshold());
        // Reconnected already low: the connection notice is the warning.
        f->output.setDevice(SimulatedAudioOutput::builtInSpeakers());
        f->settle();
        // The mark is set by the connection itself, before any virtual time has passed, so the
        // polls in the next ten seconds find the warning already given.
        connectBuds(15, 15);
        QVERIFY(f->manager->hasPassedThreshold());
        f->advance(10);
        QCOMPARE(f->neighbours.shown.count(N::isLowAirPodsBattery), 0);
    }

    void theWarningWaitsForTheConnectionNotice()
    {
        f->settings.set(SettingsKeys::warnOnLowConnectBattery, true);
        connectBuds(80, 60);
        f->advance(2);
        // Stands for a connection notice that is still on screen. The polls meanwhile see 12 but
        // leave the mark unset; if they set it, the warning would be lost once the notice goes.
        f->neighbours.showing = N::didConnectAirPods;
        f->setBuds(12, 60);
        f->advance(4);
        QCOMPARE(f->neighbours.shown.count(N::isLowAirPodsBattery), 0);
        QVERIFY(!f->manager->hasPassedThreshold());
        f->neighbours.showing.reset();
        f->advance(2);
        QCOMPARE(f->neighbours.shown.count(N::isLowAirPodsBattery), 1);
    }

    void theLockScreenKeepsTheLevelWithoutWarning()
    {
        f->settings.set(SettingsKeys::warnOnLowConnectBattery, true);
        // With connectivity off the poll still runs, for the lock screen's sake. The level falls
        // to 0.05 as polls come in, while the low-battery warning stays away.
        f->settings.set(SettingsKeys::enableConnectivity, false);
        connectBuds(80, 60);
        QVERIFY(f->manager->timer);
        f->advance(2);
        f->setBuds(5, 5);
        f->advance(4);
        QCOMPARE(f->manager->batteryLevel(), std::optional(0.05));
        QVERIFY(f->neighbours.shown.isEmpty());
    }

    void aReadingForAnOldOutputIsNotApplied()
    {
        f->settings.set(SettingsKeys::warnOnLowConnectBattery, true);
        connectBuds(80, 60);
        f->advance(2);
        f->bluetooth.holdReads = true;
        // The poll runs every two seconds here, so this step starts one read, which the hold
        // leaves unanswered.
        f->advance(2);   // a tick's read is under way
        f->setBuds(10, 10);
        // Same model under another identifier, so the late answer cannot be told from a fitting
        // one by the kind of device.
        f->output.setDevice(ConnectivityFixture::airPods("11-22-33-44-55-66"));
        f->settle();
        f->bluetooth.releaseReads();
        f->settle();
        QCOMPARE(f->neighbours.shown.count(N::isLowAirPodsBattery), 0);
    }
};

// A core application is enough, as nothing here needs a GUI. The include after it is required
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(ConnectivityManagerTest)
#include "ConnectivityManagerTest.moc"
