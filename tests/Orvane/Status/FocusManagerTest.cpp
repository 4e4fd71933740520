// The Focus model over the simulated Focus daemon's log and the simulated
// do-not-disturb switch, presenting on real notch controllers in virtual time.
#include "Orvane/App/StringCatalogue.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Notch/StateMachineFixture.h"
#include "Orvane/Status/FocusManager.h"
#include "Orvane/Status/FocusSimulator.h"
#include "Platform/DoNotDisturb/DoNotDisturb.h"
#include "Platform/Log/LogSource.h"
#include "Platform/Processes/Processes.h"

#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using Notification = NotchController::Notification;
using Kind = FocusManager::ParsedActiveModeUpdate::Kind;

namespace {
// These go into the simulated screens below and come back through displayUUID(), by which record()
// tells the two notches apart.
const QString builtIn = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
const QString external = QStringLiteral("5E8F1A20-4B3C-4D2E-9F10-AA11BB22CC33");

// The two openings are how the model tells the kinds of message apart. They differ in effect: a
// mode it does not know can be learned from a state update but not from an active mode update.
QString state(const QString& rest) { return QStringLiteral("Delivering state update: ") + rest; }
QString activeUpdate(const QString& rest) { return QStringLiteral("Delivering active mode update: ") + rest; }
// "(null)" is how a line says that a value is absent. For the identifier it means that Focus is
// off; for the other fields it means that nothing is given.
QString line(const QString& identifier, const QString& symbol = "(null)", const QString& tint = "(null)",
             const QString& name = "(null)")
{
    return state(QStringLiteral("activeModeIdentifier: %1; symbolImageName: %2; tintColorName: %3; name: %4")
                     .arg(identifier, symbol, tint, name));
}

// Puts a FocusManager on simulated log, processes and switch, with a real NotchCoordinator whose
// controllers' notifications are gathered in "shown". The model is not made by the constructor but
// by start(), so a test can first write stored lines, turn the switch on or remove the daemon.
// After that, write() appends a line and settles.
struct FocusFixture {
    explicit FocusFixture(bool daemonRuns = true)
    {
        // The platform, the main scheduler and the main clock are replaced first, before anything
        // that might use them is built.
        Platform::reset(Platform::Mode::simulated);
        Scheduler::setMain(&scheduler);
        Clock::setMain(&clock);
        settings = std::make_unique<SettingsStore>(dir.filePath("com.pruvelkaston.Orvane.json"));
        SettingsStore::setShared(settings.get());
        // The main screen is 1512 wide with 662 free on both sides, which leaves 188 for the
        // notch. The external screen has none.
        auto parsed = SimulatedScreens::parse(QStringLiteral(
            R"([{"uuid":"%1","frame":[0,0,1512,982],"builtIn":true,"main":true,
                 "notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}},
                {"uuid":"%2","frame":[1512,0,1920,1080],"main":false}])").arg(builtIn, external).toUtf8());
        screens.setScreens(*parsed);
        coordinator = std::make_unique<NotchCoordinator>(scheduler, screens, *settings, neighbours);
        // Connected before the displays are loaded, so that controllers made then, or later when a
        // test switches to all displays, are followed as well.
        QObject::connect(coordinator.get(), &NotchCoordinator::controllersChanged, coordinator.get(), [this] { record(); });
        coordinator->reloadDisplays(false);
        scheduler.advance(5);
        record();
        // The simulated processes include the daemon from the start, so its absence has to be made
        // by removing it.
        if (!daemonRuns) processes.remove(processes.pidOf(FocusManager::daemonProcess));
    }
    // The order counts. The model goes first because its services reach the coordinator; then the
    // pool is waited for, as its tasks may still use the log; last the global pointers are
    // cleared, since they point to members about to be destroyed.
    ~FocusFixture()
    {
        focus.reset();
        coordinator.reset();
        QThreadPool::globalInstance()->waitForDone();
        SettingsStore::setShared(nullptr);
        Clock::setMain(nullptr);
        Scheduler::setMain(nullptr);
    }
    void record()
    {
        for (NotchController* c : coordinator->controllersByDisplayUUID()) {
            // A second connection to the same controller would write each notification twice, so
            // controllers already followed are skipped. That makes it harmless to call record()
            // repeatedly.
            if (recorded.contains(c)) continue;
            recorded.insert(c);
            QObject::connect(c, &NotchController::notificationIntentChanged, c, [this, c] {
                // The return to none is left out, so the list holds the notifications that appear
                // and not their ends.
                if (c->notificationIntent() == Notification::none) return;
                shown.append(QStringLiteral("%1@%2").arg(QLatin1String(NotchController::caseName(c->notificationIntent())),
                                                         c->displayUUID() == builtIn ? "builtIn" : "external"));
            });
        }
    }
    // Builds the model and lets its first work finish, the query of the stored log included. The
    // coordinator and the lock state are passed as functions, so the model sees their value at the
    // time it asks.
    void start()
    {
        focus = std::make_unique<FocusManager>(FocusManager::Services{
            *settings, processes, log, dnd, scheduler, [this] { return coordinator.get(); }, [this] { return locked; },
            FocusManager::AlertSounds{[this](const QString& name, const QString&) { loaded.append(name); },
                                      [this](const QString& name) { shown.append("sound:" + name); }}});
        settle();
    }
    // Lets the readers' threads and deliveries and the scheduled tasks run out.
    void settle()
    {
        // One round is not enough: a scheduled task can start work on the pool, its result comes
        // back through the event loop, and handling that can schedule another task. Each round
        // follows this path once, in this order.
        for (int i = 0; i < 4; ++i) {
            scheduler.runUntilIdle();
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
        // Half a second more, for work that is scheduled with a short delay and so is not run by
        // the idle rounds.
        scheduler.advance(0.5);
    }
    // Appends a line as if the daemon had written it. The date comes from the virtual clock, so a
    // test that needs a line to be later than the model's start has to advance the clock first.
    void write(const QString& message, const char* process = FocusManager::daemonProcess)
    {
        LogEntry entry;
        entry.message = message;
        entry.date = clock.now();
        entry.process = QString::fromLatin1(process);
        // Gives the process id and brings the process into being if it is not running, so writing
        // a line also makes a removed daemon present again.
        entry.processID = processes.ensure(entry.process);
        log.append(entry);
        settle();
    }
    QString mode() const { return focus->focusMode() ? focus->focusMode()->identifier : QStringLiteral("none"); }

    // Members are destroyed from the last to the first, so the directory outlives the settings
    // stored in it, and the scheduler and screens outlive the coordinator that was given
    // references to them.
    QTemporaryDir dir;
    ManualScheduler scheduler;
    SettableClock clock;
    std::unique_ptr<SettingsStore> settings;
    SimulatedScreens screens;
    FakeNotchNeighbours neighbours;
    std::unique_ptr<NotchCoordinator> coordinator;
    SimulatedProcesses processes;
    SimulatedLogSource log;
    SimulatedDoNotDisturb dnd;
    // Read by the function passed in start() at each question, so a test may change it while the
    // model runs.
    bool locked = false;
    std::unique_ptr<FocusManager> focus;
    QSet<NotchController*> recorded;
    QStringList loaded;
    // Holds notifications and played sounds in one list, so a comparison also checks which of them
    // came first.
    QStringList shown;
};
}

// Each test and data row builds its own FocusFixture, so modes learned in one are unknown in the
// next. The tests begin with reading one message, go on to what a sequence of messages does to
// model and notch, and end with the sources of the state: stored log, live log and the desktop's
// do-not-disturb switch.
class FocusManagerTest : public QObject {
    Q_OBJECT
private slots:
    void parsing_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("isStateUpdate");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("identifier");
        // symbol|tint|rawName|nameKey of the built mode, "" for none
        QTest::addColumn<QString>("mode");

        const int active = int(Kind::active), malformed = int(Kind::malformed), inactive = int(Kind::inactive);
        // No mode is built when the message adds nothing to the known row; the identifier alone is
        // enough to look that row up when the update is applied.
        QTest::newRow("known mode without metadata builds none") << line("com.apple.focus.work") << true << active
                                                                 << "com.apple.focus.work" << "";
        QTest::newRow("(null) is off") << line("(null)") << true << inactive << "" << "";
        QTest::newRow("no identifier is off") << state("nothing here") << true << inactive << "" << "";
        QTest::newRow("a text pattern 1 refuses is off") << state("activeModeIdentifier: ;x") << true << inactive << ""
                                                         << "";
        // An equals sign separates as well as a colon does.
        QTest::newRow("equals sign") << state("activeModeIdentifier=com.apple.focus.gaming") << false << active
                                     << "com.apple.focus.gaming" << "";
        // An identifier needs at least two parts joined by dots, and none may be empty. "default"
        // has one part, "com..work" an empty one in the middle, and "com.work." an empty one at
        // the end.
        QTest::newRow("one part is malformed") << line("default") << true << malformed << "default" << "";
        QTest::newRow("two dots in a row") << line("com..work") << true << malformed << "com..work" << "";
        QTest::newRow("trailing dot") << state("activeModeIdentifier: com.work.") << true << malformed << "com.work."
                                      << "";
        // A mode the model does not know is built when symbol, tint and name are all there. The
        // mint tint becomes OrvaneTealColor, and the name is kept as plain text with no key.
        QTest::newRow("unknown mode, state update, all given")
            << line("com.example.focus.study", "book.fill", "systemMintColor", "Study") << true << active
            << "com.example.focus.study" << "book.fill|OrvaneTealColor|Study|";
        QTest::newRow("unknown tint name falls back to indigo")
            << line("com.example.focus.study", "book.fill", "systemChartreuseColor", "Study") << true << active
            << "com.example.focus.study" << "book.fill|OrvaneIndigoColor|Study|";
        // Complete as the fields are, an active mode update does not teach a new mode; the same
        // fields in a state update do.
        QTest::newRow("unknown mode as an active-mode update builds none")
            << activeUpdate("activeModeIdentifier: com.example.focus.study; symbolImageName: book.fill; "
                            "tintColorName: systemMintColor; name: Study")
            << false << active << "com.example.focus.study" << "";
        QTest::newRow("unknown mode missing its name builds none")
            << line("com.example.focus.study", "book.fill", "systemMintColor") << true << active
            << "com.example.focus.study" << "";
        // Symbol, tint and name are all given here and all ignored: this mode keeps its own row
        // whatever the message says.
        QTest::newRow("reduce interruptions keeps its own look")
            << line("com.apple.focus.reduce-interruptions", "star", "systemRedColor", "Quiet") << true << active
            << "com.apple.focus.reduce-interruptions" << "apple.intelligence|OrvanePurpleColor||focus.reduceInterruptions";
        // A mode has either a plain name or a key. "Office" replaces the key, while the symbol and
        // tint come from the known row.
        QTest::newRow("known mode with a name keeps symbol and tint, drops the key")
            << line("com.apple.focus.work", "(null)", "(null)", "Office") << true << active << "com.apple.focus.work"
            << "person.lanyardcard.fill|OrvaneTealColor|Office|";
        QTest::newRow("known mode with a symbol keeps its key")
            << line("com.apple.focus.work", "briefcase.fill", "systemBlueColor") << true << active
            << "com.apple.focus.work" << "briefcase.fill|OrvaneSkyColor||focus.work";
        // For a known mode the fallback is the row's own teal, not the indigo that an unknown mode
        // gets.
        QTest::newRow("a known tint row's unknown tint name keeps the row's tint")
            << line("com.apple.focus.work", "briefcase.fill", "plaid") << true << active << "com.apple.focus.work"
            << "briefcase.fill|OrvaneTealColor||focus.work";
    }
    void parsing()
    {
        QFETCH(QString, message);
        QFETCH(bool, isStateUpdate);
        QFETCH(int, kind);
        QFETCH(QString, identifier);
        QFETCH(QString, mode);
        FocusFixture f;
        f.start();
        const auto parsed = f.focus->parseActiveModeUpdate(message, isStateUpdate);
        QCOMPARE(int(parsed.kind), kind);
        QCOMPARE(parsed.identifier, identifier);
        QString built;
        if (parsed.mode) {
            // Absent fields are joined as empty texts. A built mode still gives at least the three
            // bars, so it cannot be mistaken for "", which stands for no mode.
            built = QStringList{parsed.mode->symbol, parsed.mode->tintColor, parsed.mode->rawName.value_or(""),
                                parsed.mode->nameKey.value_or("")}
                        .join('|');
        }
        QCOMPARE(built, mode);
    }

    void tintNames()
    {
        // Several system tints share one colour here: mint with teal, and blue with cyan.
        QCOMPARE(FocusManager::tintColor("systemMintColor"), FocusManager::tintColor("systemTealColor"));
        QCOMPARE(FocusManager::tintColor("systemBlueColor"), FocusManager::tintColor("systemCyanColor"));
        QCOMPARE(FocusManager::tintColor("systemYellowColor"), std::optional<QString>("OrvaneAmberBrighterColor"));
        QCOMPARE(FocusManager::tintColor("systemyellowcolor"), std::nullopt);   // exact and case-sensitive
    }

    // Every known mode's name reads as a name, not as its key.
    void knownModesHaveNames()
    {
        // Without the catalogue installed, qtTrId() gives back the key itself. The comparison with
        // the key below relies on this to find a missing text.
        StringCatalogue::install();
        for (const auto& mode : FocusManager::knownFocusModes()) {
            QVERIFY2(mode.nameKey, qPrintable(mode.identifier));
            const QString name = qtTrId(mode.nameKey->toUtf8().constData());
            QVERIFY2(!name.isEmpty() && name != *mode.nameKey, qPrintable(*mode.nameKey));
        }
        QCOMPARE(qtTrId("focus.doNotDisturb"), QStringLiteral("Do Not Disturb"));
    }

    // Each step writes one daemon line (or changes a setting); the columns say
    // what the model and the notch show after all of them.
    void applying_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("isFocus");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("work on shows the known row")
            << QStringList{line("com.apple.focus.work")} << true << "com.apple.focus.work"
            << QStringList{"isFocus@builtIn"};
        // The six seconds let the first notification go before the second comes. The mode stays on
        // Work after Focus has ended, so the notice of the end can still say which one it was.
        QTest::newRow("off keeps the mode and announces the end")
            << QStringList{line("com.apple.focus.work"), "advance 6", line("(null)")} << false << "com.apple.focus.work"
            << QStringList{"isFocus@builtIn", "isFocus@builtIn"};
        QTest::newRow("off while off announces nothing") << QStringList{line("(null)")} << false << "none"
                                                         << QStringList{};
        QTest::newRow("the same mode again announces nothing")
            << QStringList{line("com.apple.focus.work"), "advance 6", line("com.apple.focus.work")} << true
            << "com.apple.focus.work" << QStringList{"isFocus@builtIn"};
        QTest::newRow("another mode announces again")
            << QStringList{line("com.apple.focus.work"), "advance 6", line("com.apple.focus.reading")} << true
            << "com.apple.focus.reading" << QStringList{"isFocus@builtIn", "isFocus@builtIn"};
        // A malformed identifier is not read as off: Focus stays on and the mode stays Work.
        QTest::newRow("malformed changes nothing")
            << QStringList{line("com.apple.focus.work"), "advance 6", line("default")} << true << "com.apple.focus.work"
            << QStringList{"isFocus@builtIn"};
        // The identifier is a good one, but without one of the two "Delivering" texts the line is
        // not taken as an update.
        QTest::newRow("neither message text changes nothing")
            << QStringList{"activeModeIdentifier: com.apple.focus.work"} << false << "none" << QStringList{};
        // Focus is on although its mode cannot be shown, and it is still announced; "none" is the
        // missing mode, not the state.
        QTest::newRow("an unknown mode without a mode shows none")
            << QStringList{activeUpdate("activeModeIdentifier: com.example.x")} << true << "none"
            << QStringList{"isFocus@builtIn"};
        // The 9000 blanks push the identifier past the part that is read. What remains is a state
        // update without an identifier, which means off.
        QTest::newRow("a text longer than the cap is read only up to it")
            << QStringList{state(QString(9000, ' ') + "activeModeIdentifier: com.apple.focus.work")} << false << "none"
            << QStringList{};
        QTest::newRow("with Focus disabled the state changes but nothing shows")
            << QStringList{"set enableFocus false", line("com.apple.focus.work")} << true << "com.apple.focus.work"
            << QStringList{};
        QTest::newRow("all displays: on every notch")
            << QStringList{"set allDisplays", line("com.apple.focus.work")} << true << "com.apple.focus.work"
            << QStringList{"isFocus@builtIn", "isFocus@external"};
        // The sound is played before the notification is shown, which the order in the list
        // proves.
        QTest::newRow("sleep with its sound")
            << QStringList{"set playSoundOnSleepFocus true", line("com.apple.sleep.sleep-mode")} << true
            << "com.apple.sleep.sleep-mode" << QStringList{"sound:sleep", "isFocus@builtIn"};
        QTest::newRow("sleep without the setting plays nothing")
            << QStringList{line("com.apple.sleep.sleep-mode")} << true << "com.apple.sleep.sleep-mode"
            << QStringList{"isFocus@builtIn"};
        // The waveform can show the Focus instead of a notification, if the setting is on and
        // something is playing. That takes away the notification but not the sound.
        QTest::newRow("sleep under the waveform: the sound, no notification")
            << QStringList{"set playSoundOnSleepFocus true", "set replaceWaveformDuringFocus true", "playing",
                           line("com.apple.sleep.sleep-mode")}
            << true << "com.apple.sleep.sleep-mode" << QStringList{"sound:sleep"};
        // The waveform is bound to Work, so it does not stand for Sleep and the notification is
        // needed.
        QTest::newRow("the waveform's mode is another: announced")
            << QStringList{"set replaceWaveformDuringFocus true", "set waveformMode com.apple.focus.work", "playing",
                           line("com.apple.sleep.sleep-mode")}
            << true << "com.apple.sleep.sleep-mode" << QStringList{"isFocus@builtIn"};
        // The waveform setting comes after the first notice, so Work is announced as usual and
        // just its end is held back.
        QTest::newRow("the end under the waveform is not announced")
            << QStringList{line("com.apple.focus.work"), "advance 6", "set replaceWaveformDuringFocus true", "playing",
                           line("(null)")}
            << false << "com.apple.focus.work" << QStringList{"isFocus@builtIn"};
        // The message is applied once for each text it holds. The second time finds the same mode
        // already on and announces nothing, so one notification remains.
        QTest::newRow("both texts in one message apply twice")
            << QStringList{line("com.apple.focus.work") + " Delivering active mode update"} << true
            << "com.apple.focus.work" << QStringList{"isFocus@builtIn"};
    }
    void applying()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, isFocus);
        QFETCH(QString, mode);
        QFETCH(QStringList, shown);
        FocusFixture f;
        f.start();
        for (const QString& step : steps) {
            const QStringList w = step.split(' ');
            // Steps are told apart by their words; whatever is no command is written as a daemon
            // line. The words after the first are looked at only once the first has matched, as a
            // shorter step has none.
            if (w[0] == "advance") f.scheduler.advance(w[1].toDouble());
            else if (step == "set allDisplays") f.settings->set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
            else if (step == "set enableFocus false") f.settings->set(SettingsKeys::enableFocus, false);
            else if (w[0] == "set" && w[1] == "playSoundOnSleepFocus") f.settings->set(SettingsKeys::playSoundOnSleepFocus, true);
            else if (w[0] == "set" && w[1] == "replaceWaveformDuringFocus")
                f.settings->set(SettingsKeys::replaceWaveformDuringFocus, true);
            else if (w[0] == "set" && w[1] == "waveformMode")
                f.settings->set(SettingsKeys::replaceWaveformDuringFocusModeIdentifier, std::optional<QString>(w[2]));
            else if (step == "playing") {
                // Playing has two sides, the neighbour's flag and the live activity on the notch.
                // Both are set, and the comparison below makes sure that the activity has arrived
                // before the next step runs.
                f.neighbours.nowPlaying = true;
                f.coordinator->controller(std::nullopt, true)->setLiveActivity(true, NotchController::LiveActivity::isPlaying,
                                                                               true, {}, {}, {}, 0.35);
                f.settle();
                QCOMPARE(f.coordinator->liveActivity(), NotchController::LiveActivity::isPlaying);
            } else f.write(step);
        }
        f.settle();
        QCOMPARE(f.focus->isFocus(), isFocus);
        QCOMPARE(f.mode(), mode);
        QCOMPARE(f.shown, shown);
        // The sleep sound is loaded once when the model is made, whether or not the row has it
        // switched on.
        QCOMPARE(f.loaded, QStringList{"sleep"});
    }

    void learnedModesAreUpsertedInPlace()
    {
        FocusFixture f;
        f.start();
        // The spies are made after start(), so signals from building the model are not counted.
        QSignalSpy modes(f.focus.get(), &FocusManager::focusModesChanged);
        QSignalSpy mode(f.focus.get(), &FocusManager::focusModeChanged);
        f.write(line("com.example.focus.study", "book.fill", "systemMintColor", "Study"));
        // Ten modes are known at the start, so one learned mode makes eleven, placed at the end.
        QCOMPARE(f.focus->focusModes().size(), 11);
        QCOMPARE(f.focus->focusModes().last().identifier, "com.example.focus.study");
        QCOMPARE(modes.count(), 1);
        // A new look for the same mode replaces it where it stands, quietly.
        f.write(line("com.example.focus.study", "pencil", "systemRedColor", "Study"));
        QCOMPARE(f.focus->focusModes().size(), 11);
        QCOMPARE(f.focus->focusModes().last().symbol, "pencil");
        QCOMPARE(f.focus->focusMode()->symbol, "pencil");
        // A changed look gives neither signal: the list still holds the same modes and the current
        // mode is still the same one, so both counts stay at 1.
        QCOMPARE(modes.count(), 1);
        QCOMPARE(mode.count(), 1);
        // A known mode with a name is replaced at its place, not appended.
        f.write(line("com.apple.focus.work", "(null)", "(null)", "Office"));
        QCOMPARE(f.focus->focusModes().size(), 11);
        // Work stands third among the known modes and stays there, with the given name in place of
        // its key.
        QCOMPARE(f.focus->focusModes().at(2).rawName, std::optional<QString>("Office"));
        QCOMPARE(f.focus->focusModes().at(2).nameKey, std::nullopt);
    }

    void activeModeQueries()
    {
        FocusFixture f;
        f.start();
        QVERIFY(f.focus->isActiveMode(std::optional<QString>()));   // any Focus, even none
        QVERIFY(!f.focus->isActiveMode(std::optional<QString>("com.apple.focus.work")));
        f.write(line("com.apple.focus.work"));
        QVERIFY(f.focus->isActiveMode(std::optional<QString>("com.apple.focus.work")));
        f.write(line("(null)"));
        // Ended, but the mode shown is still Work.
        QVERIFY(f.focus->isActiveMode(std::optional<QString>("com.apple.focus.work")));
        QVERIFY(!f.focus->isActiveMode(std::optional<QString>("com.apple.focus.reading")));
    }

    void lockedScreenGatesTheNotification()
    {
        FocusFixture f;
        f.start();
        f.locked = true;
        // Focus may show on a locked screen unless the setting forbids it, so the lock alone does
        // not close the gate.
        QVERIFY(f.focus->shouldShowFocusActivity());
        f.settings->set(SettingsKeys::allowFocusWhenLocked, false);
        QVERIFY(!f.focus->shouldShowFocusActivity());
        f.locked = false;
        // With the setting still off, unlocking opens the gate again: the setting counts only
        // while the screen is locked.
        QVERIFY(f.focus->shouldShowFocusActivity());
        f.settings->set(SettingsKeys::enableFocus, false);
        QVERIFY(!f.focus->shouldShowFocusActivity());
    }

    void noEnabledNotchNoSleepSound()
    {
        FocusFixture f;
        f.settings->set(SettingsKeys::playSoundOnSleepFocus, true);
        f.start();
        // With all notches disabled there is nowhere to present the mode, and the sound is held
        // back with it although its setting is on.
        f.coordinator->disableAll(true);
        f.settle();
        f.write(line("com.apple.sleep.sleep-mode"));
        QVERIFY(!f.shown.contains("sound:sleep"));
    }

    void monitoringFollowsTheSettings()
    {
        FocusFixture f;
        f.start();
        QVERIFY(f.focus->isReadingLog());
        // Focus off while the lock screen still shows it: still read.
        f.settings->set(SettingsKeys::enableFocus, false);
        f.focus->updateMonitoring();
        f.settle();
        QVERIFY(f.focus->isReadingLog());
        f.settings->set(SettingsKeys::enableFocus, true);
        // The log was read without a break up to here, so this line arrives and sets the mark that
        // switching off is to clear.
        f.write(line("com.apple.focus.work"));
        QVERIFY(f.focus->hasBeenFocused());
        // Switched off: only hasBeenFocused clears.
        f.settings->set(SettingsKeys::enableFocus, false);
        // Reading stops only when both settings are off, since either of them wants the state. The
        // last known state and mode are kept, not reset.
        f.settings->set(SettingsKeys::enableLockScreen, false);
        f.focus->updateMonitoring();
        f.settle();
        QVERIFY(!f.focus->isReadingLog());
        QVERIFY(!f.focus->hasBeenFocused());
        QVERIFY(f.focus->isFocus());
        QCOMPARE(f.mode(), "com.apple.focus.work");
        f.write(line("(null)"));
        QVERIFY(f.focus->isFocus());   // nobody reads
    }

    void theStoredRecordTellsTheStateAtStart()
    {
        FocusFixture f;
        // Written before the model exists, so it can be found only by the query of the stored log.
        f.write(line("com.apple.focus.reading"));
        f.start();
        QVERIFY(f.focus->isFocus());
        QCOMPARE(f.mode(), "com.apple.focus.reading");
        QCOMPARE(f.shown, QStringList{});   // the state, not a change
        QVERIFY(!f.focus->isQueryingHistory());
        // Lines after the start are the live reader's.
        f.clock.advance(1);
        // Stamped a second after the start, so it counts as a change and is announced, unlike the
        // stored line.
        f.write(line("com.apple.focus.work"));
        QCOMPARE(f.mode(), "com.apple.focus.work");
        QCOMPARE(f.shown, QStringList{"isFocus@builtIn"});
    }

    void aStoredRecordAfterALiveOneIsDropped()
    {
        FocusFixture f;
        f.write(line("com.apple.focus.reading"));
        // Hold the pool so the stored query runs only after the live line arrived.
        auto* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // With a single thread, which the task below occupies, the stored query has to wait in
        // line until the gate opens. The old limit is put back at the end because the pool is
        // shared by all tests.
        pool->setMaxThreadCount(1);
        QSemaphore gate;
        pool->start([&gate] { gate.acquire(); });
        // Built here and not by start(), because start() settles and would wait for the pool,
        // whose one thread is blocked by the gate.
        f.focus = std::make_unique<FocusManager>(FocusManager::Services{
            *f.settings, f.processes, f.log, f.dnd, f.scheduler, [&f] { return f.coordinator.get(); },
            [] { return false; }, {}});
        f.scheduler.runUntilIdle();
        QVERIFY(f.focus->isReadingLog());
        f.clock.advance(1);
        // Appended by hand for the same reason: write() settles too and would not return.
        // processEvents() is enough to deliver the live line.
        LogEntry entry;
        entry.message = line("com.apple.focus.work");
        entry.date = f.clock.now();
        entry.process = FocusManager::daemonProcess;
        entry.processID = f.processes.pidOf(FocusManager::daemonProcess);
        f.log.append(entry);
        QCoreApplication::processEvents();
        QCOMPARE(f.mode(), "com.apple.focus.work");
        // The gate must open before settle(), which waits for the pool. The stored query now runs
        // last and finds Reading, which is older than the live Work and must not replace it.
        gate.release();
        f.settle();
        pool->setMaxThreadCount(threads);
        QCOMPARE(f.mode(), "com.apple.focus.work");
    }

    void withoutTheDaemonMonitoringWaitsForASettingsChange()
    {
        FocusFixture f;
        f.processes.remove(f.processes.pidOf(FocusManager::daemonProcess));
        f.start();
        QVERIFY(!f.focus->isReadingLog());
        // The daemon comes; nothing reads it until the settings change.
        f.processes.ensure(FocusManager::daemonProcess);
        // The daemon is there and writes, but the model looked for it at the start and did not
        // find it, so the line goes unread.
        f.write(line("com.apple.focus.work"));
        QVERIFY(!f.focus->isFocus());
        // Looks for the daemon again, as a settings change would, and starts the reader.
        f.focus->updateMonitoring();
        f.settle();
        QVERIFY(f.focus->isReadingLog());
        // Once the daemon's log can be read, the desktop's switch is not followed beside it.
        QVERIFY(!f.focus->isFollowingDoNotDisturb());
        f.write(line("com.apple.focus.work"));
        QVERIFY(f.focus->isFocus());
    }

    void theDesktopsDoNotDisturbStandsInForTheDaemon()
    {
        FocusFixture f(false);
        // Turned on before the start, so that the model meets it as its starting state.
        f.dnd.setOn(true);
        f.start();
        QVERIFY(f.focus->isFollowingDoNotDisturb());
        // The state at start, without an announcement.
        QVERIFY(f.focus->isFocus());
        QCOMPARE(f.mode(), FocusManager::doNotDisturbIdentifier);
        QCOMPARE(f.shown, QStringList{});
        f.dnd.setOn(false);
        f.settle();
        QVERIFY(!f.focus->isFocus());
        // The first entry is the end of do-not-disturb; being on at the start left none.
        QCOMPARE(f.shown, QStringList{"isFocus@builtIn"});
        f.scheduler.advance(6);
        f.dnd.setOn(true);
        f.settle();
        QVERIFY(f.focus->isFocus());
        QCOMPARE(f.shown, (QStringList{"isFocus@builtIn", "isFocus@builtIn"}));
        // Monitoring off: the switch is no longer followed.
        f.settings->set(SettingsKeys::enableFocus, false);
        f.settings->set(SettingsKeys::enableLockScreen, false);
        f.focus->updateMonitoring();
        f.settle();
        QVERIFY(!f.focus->isFollowingDoNotDisturb());
        // The switch goes off, but nobody follows it any more, so the model keeps the last state
        // it knew.
        f.dnd.setOn(false);
        f.settle();
        QVERIFY(f.focus->isFocus());
    }

    // A row gives either a text or an error and leaves the other empty, so the comparison also
    // shows that a refused mode yields no line.
    void simulatorLines_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("all fields") << R"({"identifier":"com.apple.focus.work","symbol":"s","tint":"systemRedColor","name":"Work"})"
                                    << line("com.apple.focus.work", "s", "systemRedColor", "Work") << "";
        // Fields that are left out become "(null)", the form the model reads as absent, so the
        // line is as good as one from the daemon.
        QTest::newRow("only the identifier") << R"({"identifier":"a.b"})" << line("a.b") << "";
        QTest::newRow("null is off") << "null" << line("(null)") << "";
        QTest::newRow("no identifier") << R"({"symbol":"s"})" << "" << "SetFocus: identifier is required";
        // A number is refused and not turned into text.
        QTest::newRow("a number for the name") << R"({"identifier":"a.b","name":3})" << ""
                                               << "SetFocus: name is not a text";
        QTest::newRow("not JSON") << "{" << "" << "SetFocus: the mode is not JSON";
    }
    void simulatorLines()
    {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QFETCH(QString, error);
        // The line is made from the JSON alone, so no fixture or running model is needed.
        const auto made = FocusSimulator::daemonLine(json);
        QCOMPARE(made.text, text);
        QCOMPARE(made.error, error);
    }
};

// Makes a GUI application, unlike the two connectivity tests, which run with a core application.
QTEST_MAIN(FocusManagerTest)
#include "FocusManagerTest.moc"
