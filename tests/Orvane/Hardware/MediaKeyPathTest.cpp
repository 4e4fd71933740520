// The key path's decisions as one table: which events reach the desktop, what
// each one does, and the press records that shape the feedback sound and the
// brightness repeats.
#include "Orvane/Hardware/MediaKeyPath.h"

#include <QTest>

namespace {
struct World {
    bool trusted = true;
    bool volume = true;
    bool brightness = true;
    bool canControlVolume = true;
    bool displayUtility = false;
    bool feedback = false;
    bool canChange = true;
    bool paneKnown = true;
    // Targets whose brightness keys the desktop takes.
    QStringList desktopTakes;
};

struct Ev {
    KeyEvent::Kind kind;
    int code;
    KeyPhase phase;
    const char* mods;
    double t;
    int keyboard = 1;
};

QString target(const DisplayTargetPreference& t)
{
    switch (t.kind) {
    case DisplayTargetPreference::Kind::display: return QStringLiteral("display%1").arg(t.displayID);
    case DisplayTargetPreference::Kind::automatic: return QStringLiteral("automatic");
    case DisplayTargetPreference::Kind::internalDisplay: return QStringLiteral("internal");
    case DisplayTargetPreference::Kind::externalDisplay: return QStringLiteral("external");
    }
    return {};
}

MediaKeyInputs inputsFor(const World& w)
{
    MediaKeyInputs in;
    in.trusted = w.trusted;
    in.enableVolume = w.volume;
    in.enableBrightness = w.brightness;
    in.canControlVolume = w.canControlVolume;
    in.isUsingBetterDisplayBrightness = w.displayUtility;
    in.isSystemVolumeFeedbackEnabled = w.feedback;
    in.canOpenSettingsPane = [w](int) { return w.paneKnown; };
    // Type 1 is the built-in keyboard, 2 an external one, anything else unknown.
    in.keyboards = [](int type) -> QList<KeyboardInfo> {
        if (type == 1) return {{1, "Internal Keyboard", "spi", std::nullopt}};
        if (type == 2) return {{2, "USB Keyboard", "usb", std::nullopt}};
        return {};
    };
    in.activeSpaceDisplayID = [] { return std::optional<quint32>(2); };
    in.canChangeBrightness = [w](const DisplayTargetPreference&) { return w.canChange; };
    if (!w.desktopTakes.isEmpty())
        in.handlesBrightnessKey = [w](const DisplayTargetPreference& t) { return !w.desktopTakes.contains(target(t)); };
    return in;
}

QString describe(const QList<MediaKeyAction>& actions)
{
    QStringList parts;
    for (const auto& a : actions) {
        switch (a.kind) {
        case MediaKeyAction::Kind::stopMonitoring: parts << "stop"; break;
        case MediaKeyAction::Kind::openSettingsPane: parts << QStringLiteral("pane%1").arg(a.keyType); break;
        case MediaKeyAction::Kind::volumeStep:
            parts << QStringLiteral("vol%1%2").arg(double(a.delta)).arg(a.isRepeat ? "r" : "");
            break;
        case MediaKeyAction::Kind::toggleMute: parts << "mute"; break;
        case MediaKeyAction::Kind::brightnessStep:
            parts << QStringLiteral("bri%1%2%3:%4")
                         .arg(a.keyType == KeyTypes::brightnessUp ? "+" : "-")
                         .arg(a.isFine ? "f" : "")
                         .arg(a.isRepeat ? "r" : "")
                         .arg(target(a.target));
            break;
        case MediaKeyAction::Kind::releaseEdge: parts << "release"; break;
        case MediaKeyAction::Kind::playVolumeFeedback: parts << "beep"; break;
        }
    }
    return parts.join(',');
}

constexpr auto aux = KeyEvent::Kind::auxiliary;
constexpr auto code = KeyEvent::Kind::keyCode;
constexpr auto down = KeyPhase::down;
constexpr auto up = KeyPhase::up;
constexpr auto rep = KeyPhase::repeat;
}

Q_DECLARE_METATYPE(World)
Q_DECLARE_METATYPE(QList<Ev>)

class MediaKeyPathTest : public QObject {
    Q_OBJECT
private slots:
    void decisions_data()
    {
        QTest::addColumn<World>("world");
        QTest::addColumn<QList<Ev>>("events");
        // One letter per event: s swallowed, p passed; then the actions of every event, "|" between events.
        QTest::addColumn<QString>("outcomes");
        QTest::addColumn<QString>("actions");

        const World w;
        World untrusted = w;
        untrusted.trusted = false;
        World volumeOff = w;
        volumeOff.volume = false;
        World noControl = w;
        noControl.canControlVolume = false;
        World brightnessOff = w;
        brightnessOff.brightness = false;
        World utility = w;
        utility.displayUtility = true;
        World cannotChange = w;
        cannotChange.canChange = false;
        World bothOff = w;
        bothOff.volume = bothOff.brightness = false;
        World feedbackOn = w;
        feedbackOn.feedback = true;
        World noPane = w;
        noPane.paneKnown = false;
        World nothingOurs = w;
        nothingOurs.desktopTakes = {"internal", "external", "display2"};
        World monitorNotOurs = w;
        monitorNotOurs.desktopTakes = {"display2"};

        QTest::newRow("untrusted: passed, one stop queued") << untrusted
            << QList<Ev>{{aux, 0, down, "", 0}, {aux, 0, up, "", 0.1}} << "pp" << "stop|";
        QTest::newRow("command passes every key") << w
            << QList<Ev>{{aux, 0, down, "command", 0}, {aux, 2, down, "command", 0}, {code, 113, down, "command", 0}}
            << "ppp" << "||";
        QTest::newRow("play, next, previous and other codes pass") << w
            << QList<Ev>{{aux, 16, down, "", 0}, {aux, 17, down, "", 0}, {aux, 18, down, "", 0}, {code, 50, down, "", 0}}
            << "pppp" << "|||";
        QTest::newRow("volume with enableVolume off") << volumeOff
            << QList<Ev>{{aux, 0, down, "", 0}, {aux, 7, down, "", 0}} << "pp" << "|";
        QTest::newRow("volume without a settable output") << noControl
            << QList<Ev>{{aux, 1, down, "", 0}, {aux, 7, down, "", 0}} << "pp" << "|";
        QTest::newRow("volume down, repeat, up") << w
            << QList<Ev>{{aux, 0, down, "", 0}, {aux, 0, rep, "", 0.4}, {aux, 0, up, "", 0.5}}
            << "sss" << "vol0.0625|vol0.0625r|release";
        QTest::newRow("mute: only the first down toggles") << w
            << QList<Ev>{{aux, 7, down, "", 0}, {aux, 7, rep, "", 0.3}, {aux, 7, up, "", 0.4}, {aux, 7, rep, "", 2}}
            << "ssss" << "mute|||";
        QTest::newRow("brightness with enableBrightness off") << brightnessOff
            << QList<Ev>{{aux, 2, down, "", 0}, {code, 107, down, "", 0}} << "pp" << "|";
        QTest::newRow("brightness while the display utility handles it") << utility
            << QList<Ev>{{aux, 2, down, "", 0}, {aux, 0, down, "", 0.1}} << "ps" << "|vol0.0625";
        QTest::newRow("brightness keys the desktop takes pass, with option or control too") << nothingOurs
            << QList<Ev>{{aux, 2, down, "", 0}, {aux, 3, down, "option", 1}, {code, 113, down, "control", 2},
                         {aux, 0, down, "", 3}}
            << "ppps" << "|||vol0.0625";
        QTest::newRow("the external keyboard's key at a monitor the desktop takes passes") << monitorNotOurs
            << QList<Ev>{{aux, 2, down, "", 0, 2}, {aux, 2, up, "", 0.1, 2}, {aux, 2, down, "", 1, 1}}
            << "pps" << "||bri+:internal";
        QTest::newRow("control brightness at a display that cannot change") << cannotChange
            << QList<Ev>{{aux, 3, down, "control", 0}} << "p" << "";
        QTest::newRow("brightness down, repeat, up from the built-in keyboard") << w
            << QList<Ev>{{aux, 3, down, "", 0}, {aux, 3, rep, "", 0.3}, {aux, 3, up, "", 0.4}}
            << "sss" << "bri-:internal|bri-r:internal|release";
        QTest::newRow("a brightness repeat whose down was not seen") << w
            << QList<Ev>{{aux, 2, rep, "", 0}, {code, 113, rep, "", 0.1}} << "ss" << "|";
        QTest::newRow("control sends the built-in keyboard's key outside") << w
            << QList<Ev>{{aux, 2, down, "control", 0}} << "s" << "bri+:external";
        QTest::newRow("external keyboard: the active space's display; control: internal") << w
            << QList<Ev>{{aux, 2, down, "", 0, 2}, {aux, 2, up, "", 0.1, 2}, {aux, 2, down, "control", 1, 2}}
            << "sss" << "bri+:display2|release|bri+:internal";
        QTest::newRow("unknown keyboard: internal by auxiliary, active space by code") << w
            << QList<Ev>{{aux, 2, down, "", 0, 9}, {code, 113, down, "", 1, 9}}
            << "ss" << "bri+:internal|bri+:display2";
        QTest::newRow("option opens the sound pane, no step") << w
            << QList<Ev>{{aux, 0, down, "option", 0}, {aux, 0, up, "option", 0.1}} << "ss" << "pane0|release";
        QTest::newRow("option with a brightness key opens the displays pane") << w
            << QList<Ev>{{aux, 3, down, "option", 0}, {code, 113, down, "option", 1}} << "ss" << "pane3|pane2";
        QTest::newRow("option with both settings off still opens the pane") << bothOff
            << QList<Ev>{{aux, 7, down, "option", 0}, {aux, 2, down, "option", 1}, {aux, 0, down, "", 2}}
            << "ssp" << "pane7|pane2|";
        QTest::newRow("option without a known settings program acts as a plain key") << noPane
            << QList<Ev>{{aux, 0, down, "option", 0}} << "s" << "vol0.0625";
        QTest::newRow("option and shift: the fine step") << w
            << QList<Ev>{{aux, 1, down, "shift+option", 0}, {aux, 2, down, "shift+option", 1}}
            << "ss" << "vol-0.015625|bri+f:internal";
        QTest::newRow("F15 repeats 0.05 s apart: every other one steps") << w
            << QList<Ev>{{code, 113, down, "", 0}, {code, 113, rep, "", 0.05}, {code, 113, rep, "", 0.10},
                         {code, 113, rep, "", 0.15}, {code, 113, rep, "", 0.20}, {code, 113, up, "", 0.25}}
            << "ssssss" << "bri+:internal||bri+r:internal||bri+r:internal|release";
        QTest::newRow("system brightness repeats are not throttled") << w
            << QList<Ev>{{aux, 2, down, "", 0}, {aux, 2, rep, "", 0.05}, {aux, 2, rep, "", 0.10}}
            << "sss" << "bri+:internal|bri+r:internal|bri+r:internal";
        QTest::newRow("feedback on: a 0.2 s tap beeps") << feedbackOn
            << QList<Ev>{{aux, 0, down, "", 0}, {aux, 0, up, "", 0.2}} << "ss" << "vol0.0625|beep,release";
        QTest::newRow("feedback on: a shift tap is silent") << feedbackOn
            << QList<Ev>{{aux, 0, down, "shift", 0}, {aux, 0, up, "shift", 0.2}} << "ss" << "vol0.0625|release";
        QTest::newRow("feedback off: a shift tap beeps, a plain one does not") << w
            << QList<Ev>{{aux, 1, down, "shift", 0}, {aux, 1, up, "", 0.2}, {aux, 1, down, "", 5}, {aux, 1, up, "", 5.2}}
            << "ssss" << "vol-0.0625|beep,release|vol-0.0625|release";
        QTest::newRow("feedback on: exactly 0.5 s beeps, 0.6 s does not") << feedbackOn
            << QList<Ev>{{aux, 0, down, "", 0}, {aux, 0, up, "", 0.5}, {aux, 0, down, "", 5}, {aux, 0, up, "", 5.6}}
            << "ssss" << "vol0.0625|beep,release|vol0.0625|release";
        QTest::newRow("feedback on: a held key that repeated is silent") << feedbackOn
            << QList<Ev>{{aux, 0, down, "", 0}, {aux, 0, rep, "", 0.1}, {aux, 0, up, "", 0.2}}
            << "sss" << "vol0.0625|vol0.0625r|release";
        QTest::newRow("feedback on: an up without a down is silent") << feedbackOn
            << QList<Ev>{{aux, 0, up, "", 0}} << "s" << "release";
        QTest::newRow("a down more than 1 s after a lost up starts a new press") << feedbackOn
            << QList<Ev>{{aux, 0, down, "", 0}, {aux, 0, down, "", 1.5}, {aux, 0, up, "", 1.7}}
            << "sss" << "vol0.0625|vol0.0625|beep,release";
    }

    void decisions()
    {
        QFETCH(World, world);
        QFETCH(QList<Ev>, events);
        QFETCH(QString, outcomes);
        QFETCH(QString, actions);

        MediaKeyPath path;
        const MediaKeyInputs in = inputsFor(world);
        QString gotOutcomes;
        QStringList gotActions;
        for (int i = 0; i < events.size(); ++i) {
            const Ev& e = events.at(i);
            KeyEvent event;
            event.kind = e.kind;
            event.code = e.code;
            event.phase = e.phase;
            event.modifiers = *KeyModifiers::parse(QString::fromLatin1(e.mods));
            event.keyboardType = e.keyboard;
            event.timestamp = e.t;
            const auto decision = path.handle(event, in);
            gotOutcomes += decision.swallow ? 's' : 'p';
            gotActions << describe(decision.actions);
            // The grabs follow the same answer for a first key-down.
            if (i == 0 && e.phase == KeyPhase::down && e.keyboard == 1)
                QCOMPARE(MediaKeyPath::wouldSwallowFirstDown(e.kind, e.code, event.modifiers, in), decision.swallow);
        }
        QCOMPARE(gotOutcomes, outcomes);
        QCOMPARE(gotActions.join('|'), actions);
    }

    // A grab holds a key from every keyboard: a brightness combination is held only
    // when no keyboard's key with it is left to the desktop.
    void grabs_data()
    {
        QTest::addColumn<QStringList>("desktopTakes");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("modifiers");
        QTest::addColumn<bool>("grabbed");
        const QStringList nothingOurs{"internal", "external", "display2"};
        QTest::newRow("all ours") << QStringList{} << KeyTypes::brightnessUp << "" << true;
        QTest::newRow("nothing ours") << nothingOurs << KeyTypes::brightnessUp << "" << false;
        QTest::newRow("nothing ours, option") << nothingOurs << KeyTypes::brightnessUp << "option" << false;
        QTest::newRow("nothing ours, volume still") << nothingOurs << KeyTypes::soundUp << "" << true;
        QTest::newRow("an external keyboard aims at a monitor not ours") << QStringList{"display2"}
                                                                         << KeyTypes::brightnessDown << "" << false;
        QTest::newRow("with control both keyboards aim at ours") << QStringList{"display2"} << KeyTypes::brightnessDown
                                                                 << "control" << true;
    }
    void grabs()
    {
        QFETCH(QStringList, desktopTakes);
        QFETCH(int, code);
        QFETCH(QString, modifiers);
        World w;
        w.desktopTakes = desktopTakes;
        QTEST(MediaKeyPath::wouldSwallowFirstDown(KeyEvent::Kind::auxiliary, code, *KeyModifiers::parse(modifiers),
                                                  inputsFor(w)),
              "grabbed");
    }

    void brightnessRecords()
    {
        MediaKeyPath path;
        const MediaKeyInputs in = inputsFor(World{});
        KeyEvent e;
        e.code = KeyTypes::brightnessUp;
        e.keyboardType = 1;
        e.timestamp = 3;
        path.handle(e, in);
        QCOMPARE(path.activeBrightnessKeys(), std::set<int>{KeyTypes::brightnessUp});
        QVERIFY(path.lastBrightnessKeyPressState());
        QCOMPARE(path.lastBrightnessKeyPressState()->timestamp, 3.0);
        // Starting or stopping the interception forgets the held key: its repeats make no step.
        path.resetBrightnessKeyState();
        e.phase = KeyPhase::repeat;
        const auto decision = path.handle(e, in);
        QVERIFY(decision.swallow);
        QVERIFY(decision.actions.isEmpty());
        QVERIFY(!path.lastBrightnessKeyPressState());
    }

    void keyboardKinds_data()
    {
        QTest::addColumn<QList<KeyboardInfo>>("keyboards");
        QTest::addColumn<QString>("kind");
        auto udev = [](QMap<QString, QString> props, const char* name) { return KeyboardInfo::fromUdev(1, props, name); };
        QTest::newRow("AT keyboard behind i8042") << QList<KeyboardInfo>{udev(
            {{"ID_PATH", "platform-i8042-serio-0"}, {"ID_INPUT_KEYBOARD", "1"}}, "AT Translated Set 2 keyboard")}
                                                  << "internal";
        QTest::newRow("USB keyboard") << QList<KeyboardInfo>{udev(
            {{"ID_BUS", "usb"}, {"ID_PATH", "pci-0000:00:14.0-usb-0:2:1.0"}}, "Logitech USB Keyboard")} << "external";
        QTest::newRow("I2C keyboard") << QList<KeyboardInfo>{udev({{"ID_BUS", "i2c"}}, "ELAN keyboard")} << "internal";
        QTest::newRow("SPI in capitals") << QList<KeyboardInfo>{udev({{"ID_BUS", "SPI"}}, "keyboard")} << "internal";
        QTest::newRow("Bluetooth keyboard, plain name") << QList<KeyboardInfo>{udev({{"ID_BUS", "bluetooth"}}, "Keys")}
                                                        << "external";
        QTest::newRow("product fragment in mixed case") << QList<KeyboardInfo>{udev({{"ID_BUS", "bluetooth"}},
                                                                                    "Karabiner Virtual HID Keyboard")}
                                                        << "internal";
        QTest::newRow("built in said false, transport spi") << QList<KeyboardInfo>{{1, "Keys", "SPI", false}} << "internal";
        QTest::newRow("one of each on one type") << QList<KeyboardInfo>{{1, "a", "spi", {}}, {1, "b", "usb", {}}}
                                                 << "unidentified";
        QTest::newRow("no keyboard") << QList<KeyboardInfo>{} << "unidentified";
    }

    void keyboardKinds()
    {
        QFETCH(QList<KeyboardInfo>, keyboards);
        QFETCH(QString, kind);
        const auto preference = MediaKeyPath::keyboardTargetPreference(keyboards);
        QCOMPARE(preference ? target(*preference) : QStringLiteral("unidentified"), kind);
    }
};

QTEST_GUILESS_MAIN(MediaKeyPathTest)
#include "MediaKeyPathTest.moc"
