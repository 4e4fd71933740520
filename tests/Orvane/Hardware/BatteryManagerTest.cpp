// The battery model driven through the simulated power sources in virtual
// time, presenting on real notch controllers.
#include "Orvane/Hardware/BatteryManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Notch/StateMachineFixture.h"
#include "Platform/PowerSources/PowerSources.h"

#include <QGuiApplication>
#include <QTest>

using Notification = NotchController::Notification;

namespace {
const QString builtIn = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
const QString external = QStringLiteral("5E8F1A20-4B3C-4D2E-9F10-AA11BB22CC33");

// Owns all that the battery model works with, on virtual time, and logs what comes out:
// notifications and sounds in shown, the times of the notifications in shownAt, and the alert
// sounds loaded and played.
struct BatteryFixture {
    BatteryFixture()
    {
        // The simulated platform and the virtual main scheduler are in place before anything below
        // is built, so no object starts out on the native services or on real time.
        Platform::reset(Platform::Mode::simulated);
        Scheduler::setMain(&scheduler);
        // The store lies in this fixture's own temporary directory, so settings changed by one
        // case do not reach the next.
        settings = std::make_unique<SettingsStore>(dir.filePath("com.pruvelkaston.Orvane.json"));
        SettingsStore::setShared(settings.get());
        // The built-in display has a notch 188 wide (1512 less 662 on either side); the external
        // one, without a notch, adjoins it at x = 1512.
        auto parsed = SimulatedScreens::parse(QStringLiteral(
            R"([{"uuid":"%1","frame":[0,0,1512,982],"builtIn":true,"main":true,
                 "notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}},
                {"uuid":"%2","frame":[1512,0,1920,1080],"main":false}])").arg(builtIn, external).toUtf8());
        screens.setScreens(*parsed);
        coordinator = std::make_unique<NotchCoordinator>(scheduler, screens, *settings, neighbours);
        // Connected before reloadDisplays so that controllers it makes are noticed. The record()
        // at the end of the constructor also catches those present without a signal.
        QObject::connect(coordinator.get(), &NotchCoordinator::controllersChanged, coordinator.get(), [this] { record(); });
        coordinator->reloadDisplays(false);
        scheduler.advance(5);
        record();
    }
    // Records each notification a controller is asked to present.
    void record()
    {
        for (NotchController* c : coordinator->controllersByDisplayUUID()) {
            // A controller connected twice would log each of its notifications twice.
            if (recorded.contains(c)) continue;
            recorded.insert(c);
            QObject::connect(c, &NotchController::notificationIntentChanged, c, [this, c] {
                // A change back to none means a notification ended, and only beginnings are
                // logged.
                if (c->notificationIntent() == Notification::none) return;
                shown.append(QStringLiteral("%1@%2").arg(QLatin1String(NotchController::caseName(c->notificationIntent())),
                                                         c->displayUUID() == builtIn ? "builtIn" : "external"));
                // Sounds add no time, so positions in shownAt match those in shown only while no
                // sound was logged before.
                shownAt.append(scheduler.now());
            });
        }
    }
    // The model goes first, since it refers to the settings and power sources and reaches the
    // coordinator through a callback. The shared pointers are cleared while the objects they point
    // to still exist.
    ~BatteryFixture()
    {
        battery.reset();
        coordinator.reset();
        SettingsStore::setShared(nullptr);
        Scheduler::setMain(nullptr);
    }

    // Creates the model over the power sources as they stand.
    void start(const SimulatedPowerSources::Description& d)
    {
        // The description is set before the model exists, so the model reads it as its starting
        // state and not as a change.
        power.setDescription(d);
        // The first callback logs sounds being loaded, the second sounds being played. A played
        // sound also goes into shown, so a case can check that it comes before its notification.
        battery = std::make_unique<BatteryManager>(
            *settings, power, scheduler, [this] { return coordinator.get(); },
            BatteryManager::AlertSounds{[this](const QString& name, const QString&) { loaded.append(name); },
                                        [this](const QString& name) {
                                            sounds.append(name);
                                            shown.append("sound:" + name);
                                        }});
    }
    // An internal battery that charges exactly when plugged in; a level of nullopt stands for a
    // charge that cannot be read.
    static SimulatedPowerSources::Description source(std::optional<int> level, bool pluggedIn)
    {
        SimulatedPowerSources::Description d;
        d.internal = true;
        d.level = level;
        d.pluggedIn = pluggedIn;
        d.charging = pluggedIn;
        return d;
    }
    void setLowPowerMode(bool on)
    {
        // Starts from the current description, so that only the mode changes and not the charge or
        // the plug.
        auto d = power.description();
        d.lowPowerMode = on;
        power.setDescription(d);
    }

    // One step of a scenario: "start 12 battery", "battery 11", "plug 10",
    // "battery null", "set warnOnLowBattery false", "advance 0.5".
    void step(const QString& text)
    {
        const QStringList w = text.split(' ');
        const auto level = [&]() -> std::optional<int> {
            return w.value(1) == "null" ? std::nullopt : std::optional<int>(w.value(1).toInt());
        };
        if (w[0] == "start") start(source(level(), w.value(2) == "plugged"));
        else if (w[0] == "battery") power.setDescription(source(level(), false));
        else if (w[0] == "plug") power.setDescription(source(level(), true));
        else if (w[0] == "advance") scheduler.advance(w.value(1).toDouble());
        else if (w[0] == "set" && w[1] == "warnOnLowBattery") settings->set(SettingsKeys::warnOnLowBattery, w[2] == "true");
        else if (w[0] == "set" && w[1] == "enableBattery") settings->set(SettingsKeys::enableBattery, w[2] == "true");
        else QFAIL(qPrintable("unknown step " + text));
        // Each known step ends with one virtual second, longer than the 0.2 s a charging
        // notification waits, so its effect is logged before the next step. "advance 0.5"
        // therefore takes 1.5 s in all.
        scheduler.advance(1.0);
    }

    // Members are destroyed in reverse order, so the directory, scheduler, settings and screens
    // outlive the coordinator and the model built on them.
    QTemporaryDir dir;
    ManualScheduler scheduler;
    std::unique_ptr<SettingsStore> settings;
    SimulatedScreens screens;
    FakeNotchNeighbours neighbours;
    std::unique_ptr<NotchCoordinator> coordinator;
    SimulatedPowerSources power;
    std::unique_ptr<BatteryManager> battery;
    QSet<NotchController*> recorded;
    QStringList loaded;
    QStringList sounds;
    QStringList shown;
    QList<double> shownAt;
};
}

class BatteryManagerTest : public QObject {
    Q_OBJECT
private slots:
    void scenarios_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("latched");

        QTest::newRow("plug in at half charge") << QStringList{"start 50 battery", "plug 50"}
                                                << QStringList{"isCharging@builtIn"} << 0.5 << false;
        QTest::newRow("plug in when full") << QStringList{"start 100 battery", "plug 100"}
                                           << QStringList{"isCharging@builtIn"} << 1.0 << false;
        QTest::newRow("unplugging shows nothing") << QStringList{"start 50 plugged", "battery 49"} << QStringList{}
                                                  << 0.49 << false;
        // 11 is still above the threshold; 10 reaches it, which plays the sound, shows the warning
        // and sets the latch. The latch then keeps 9 and 8 silent.
        QTest::newRow("11, 10, 9: one warning with its sound")
            << QStringList{"start 12 battery", "battery 11", "battery 10", "battery 9", "battery 8"}
            << QStringList{"sound:low-power", "isLowBattery@builtIn"} << 0.08 << true;
        // Only external power clears the latch: rising to 15 on battery does not, so the second 10
        // stays silent.
        QTest::newRow("a level above the threshold on battery keeps the latch")
            << QStringList{"start 12 battery", "battery 10", "battery 15", "battery 10"}
            << QStringList{"sound:low-power", "isLowBattery@builtIn"} << 0.10 << true;
        // "plug 10" clears the latch and shows charging, so the same level of 10 on battery warns
        // a second time.
        QTest::newRow("plugging in re-arms the warning")
            << QStringList{"start 12 battery", "battery 10", "plug 10", "battery 10"}
            << QStringList{"sound:low-power", "isLowBattery@builtIn", "isCharging@builtIn", "sound:low-power",
                           "isLowBattery@builtIn"}
            << 0.10 << true;
        // The latch is set at 10 while warnings are off, so turning them on again does not make 9
        // warn.
        QTest::newRow("warnOnLowBattery off still latches")
            << QStringList{"start 12 battery", "set warnOnLowBattery false", "battery 10", "set warnOnLowBattery true",
                           "battery 9"}
            << QStringList{} << 0.09 << true;
        // 10 and 9 would normally set the latch. With the feature off only the level moves, ending
        // at 0.09.
        QTest::newRow("enableBattery off: values follow, nothing shown, latch untouched")
            << QStringList{"start 12 battery", "set enableBattery false", "battery 10", "plug 10", "battery 9"}
            << QStringList{} << 0.09 << false;
        // 4 and 3 are below the threshold but stay silent. After "plug 3" the return to battery at
        // the same level warns and latches.
        QTest::newRow("starting on battery at 5 %: no warning until plugged in once")
            << QStringList{"start 5 battery", "battery 4", "battery 3", "plug 3", "battery 3"}
            << QStringList{"isCharging@builtIn", "sound:low-power", "isLowBattery@builtIn"} << 0.03 << true;
        // Read as empty, an unreadable charge would raise a false alarm that stays latched.
        QTest::newRow("an unreadable charge keeps the last level and raises no alarm")
            << QStringList{"start 50 battery", "battery null", "battery null", "battery 40"} << QStringList{} << 0.40
            << false;
        QTest::newRow("an unreadable charge at start keeps the full level")
            << QStringList{"start null battery"} << QStringList{} << 1.0 << false;
        // The plug and the charge are read apart: charging shows although the level stays at the
        // earlier 0.5.
        QTest::newRow("plugging in with an unreadable charge still shows charging")
            << QStringList{"start 50 battery", "plug null"} << QStringList{"isCharging@builtIn"} << 0.5 << false;
    }

    void scenarios()
    {
        QFETCH(QStringList, steps);
        BatteryFixture f;
        for (const QString& s : steps) f.step(s);
        QTEST(f.shown, "shown");
        QTEST(f.battery->batteryLevel(), "level");
        QTEST(f.battery->hasPassedThreshold(), "latched");
        // Holds for each row: the sound is loaded exactly once, however often it plays.
        QCOMPARE(f.loaded, QStringList{"low-power"});
    }

    void chargingShowsAfterTheDelayForItsDuration()
    {
        BatteryFixture f;
        f.settings->set(SettingsKeys::batteryDuration, 3.0);
        f.start(BatteryFixture::source(50, false));
        const double pluggedAt = f.scheduler.now();
        f.power.setDescription(BatteryFixture::source(50, true));
        // Stops just short of the 0.2 s delay; the next 0.02 s pass it, at 0.21 s. The logged time
        // is still exactly 0.2 s after plugging in, because virtual time runs a task at its due
        // moment.
        f.scheduler.advance(0.19);
        QVERIFY(f.shown.isEmpty());
        f.scheduler.advance(0.02);
        QCOMPARE(f.shown, QStringList{"isCharging@builtIn"});
        QCOMPARE(f.shownAt.first(), pluggedAt + 0.2);
        NotchController* c = f.coordinator->controllersByDisplayUUID().value(builtIn);
        // Shown at 0.2 s for 3 s, the notification ends at 3.2 s. This check falls at 2.71 s and
        // the last one at 4.71 s.
        f.scheduler.advance(2.5);
        QVERIFY(c->hasNotification());
        QCOMPARE(c->notification(), Notification::isCharging);
        f.scheduler.advance(2.0);
        QVERIFY(!c->hasNotification());
    }

    void theAlertSoundNeedsAnEnabledNotch()
    {
        BatteryFixture f;
        f.start(BatteryFixture::source(11, false));
        f.coordinator->disableAll(true);
        f.scheduler.advance(5);
        // Going from 11 to 10 crosses the threshold, so the latch is set although the sound is
        // held back.
        f.step("battery 10");
        QVERIFY(f.sounds.isEmpty());
        QVERIFY(f.battery->hasPassedThreshold());
    }

    // With allDisplays every target display shows it, its controller made when missing.
    void placementOnAllDisplays()
    {
        BatteryFixture f;
        // With a single controller at the outset, the later "isCharging@external" proves that a
        // second one was made and that record() picked it up.
        QCOMPARE(f.coordinator->controllers(false).size(), 1);
        f.settings->set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
        f.step("start 50 battery");
        f.step("plug 50");
        QCOMPARE(f.shown, (QStringList{"isCharging@builtIn", "isCharging@external"}));
    }

    // A plug-in while the charging notification still shows goes to the notch
    // that shows it, and its stay starts again.
    void aPlugInWhileChargingShowsRestartsIt()
    {
        BatteryFixture f;
        f.step("start 50 battery");
        const double pluggedAt = f.scheduler.now();
        f.step("plug 50");
        NotchController* c = f.coordinator->controllersByDisplayUUID().value(builtIn);
        QVERIFY(c->hasNotification());
        // Taken before the second plug-in; a higher number afterwards tells a restarted stay from
        // one that merely still runs.
        const quint64 generation = c->notificationCloseGeneration;
        f.step("battery 50");
        f.step("plug 50");
        QVERIFY(c->notificationCloseGeneration > generation);
        // Steps last 1 s each, so the second plug-in came 2 s after the first. This moves to 6.5 s
        // after the first, which lies within the stay counted from the second.
        f.scheduler.advance(pluggedAt + 6.5 - f.scheduler.now());
        QVERIFY(c->hasNotification());
        QCOMPARE(c->notification(), Notification::isCharging);
    }

    void lowPowerMode()
    {
        BatteryFixture f;
        // Starting plugged in is no plug-in event, so no charging notification joins the one
        // expected below.
        f.step("start 50 plugged");
        f.setLowPowerMode(true);
        f.scheduler.advance(1.0);
        QVERIFY(f.battery->isLowPowerModeEnabled());
        QCOMPARE(f.shown, QStringList{"isLowPowerMode@builtIn"});

        f.setLowPowerMode(false);
        f.scheduler.advance(6.0);
        QVERIFY(!f.battery->isLowPowerModeEnabled());
        QCOMPARE(f.shown.size(), 1);

        // With this setting off the model does not follow the mode at all: its own flag stays
        // false while the power source reports it as on.
        f.settings->set(SettingsKeys::notifyOnLowPowerMode, false);
        f.setLowPowerMode(true);
        f.scheduler.advance(1.0);
        QVERIFY(!f.battery->isLowPowerModeEnabled());
        QCOMPARE(f.shown.size(), 1);
    }

    // A mode switched on before the start reads as on, without a notification.
    void lowPowerModeIsReadAtCreation()
    {
        BatteryFixture f;
        auto d = BatteryFixture::source(50, true);
        d.lowPowerMode = true;
        f.start(d);
        f.scheduler.advance(1.0);
        QVERIFY(f.battery->isLowPowerModeEnabled());
        QVERIFY(f.shown.isEmpty());
    }

    void noBattery()
    {
        BatteryFixture f;
        // Unlike source(), this leaves the description at its defaults, without an internal
        // battery.
        SimulatedPowerSources::Description desktop;
        f.start(desktop);
        QVERIFY(!f.battery->batteryHelper());
        // The model looked for a battery at creation, so one that appears later changes nothing:
        // the level stays at 1.0 and does not drop to 0.05.
        f.power.setDescription(BatteryFixture::source(5, false));
        f.scheduler.advance(1.0);
        QCOMPARE(f.battery->batteryLevel(), 1.0);
        QVERIFY(!f.battery->wasOnBattery());
        QVERIFY(!f.battery->remainingTime());
        QVERIFY(f.shown.isEmpty());
    }

    void remainingTime()
    {
        BatteryFixture f;
        auto d = BatteryFixture::source(50, false);
        d.timeToEmpty = 125;
        d.timeToFull = 40;
        f.start(d);
        // On battery the time to empty counts, while charging the time to full, and plugged in
        // without charging neither. The value follows a new description at once, without the
        // scheduler advancing.
        QCOMPARE(f.battery->remainingTime(), std::optional<int>(125));
        d.pluggedIn = true;
        d.charging = true;
        f.power.setDescription(d);
        QCOMPARE(f.battery->remainingTime(), std::optional<int>(40));
        d.charging = false;
        f.power.setDescription(d);
        QCOMPARE(f.battery->remainingTime(), std::nullopt);
        d.pluggedIn = false;
        // 600 minutes is already too long to be reported, so the result is empty even on battery.
        d.timeToEmpty = 600;
        f.power.setDescription(d);
        QCOMPARE(f.battery->remainingTime(), std::nullopt);
    }
};

int main(int argc, char** argv)
{
    // Qt Quick takes its backend from the environment, so this is set before the application and
    // any scene exist; rendering then needs no GPU.
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    BatteryManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BatteryManagerTest.moc"
